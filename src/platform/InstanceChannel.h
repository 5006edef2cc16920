#pragma once
// InstanceChannel: one running program a user and display. The first start
// listens on a local socket in the user's runtime folder; a later start
// connects, hands over the file it was given (or only asks to be shown)
// and ends.
//
// The socket lies in a folder only the user may enter ($XDG_RUNTIME_DIR,
// else Qt's private runtime folder of the user's) and is itself the user's
// alone. The check for a running program and the listen happen under a
// lock file, so that two starts at the same moment end with one program.
// A socket left by a program that crashed refuses connections: it is
// removed and replaced.
//
// A message is "VOX1", the length of the path as a 32-bit big-endian count
// and the path's bytes (the file system's encoding; an empty path asks only
// to be shown). The running program answers "Y" when it takes the message
// and "N" when it refuses it. It reads each peer as its bytes come, never
// waiting for them: a peer that sends nothing is dropped after
// kPeerTimeoutMs, one that sends anything else than one message, a path
// that is not absolute or longer than kMaxPathBytes is refused at once.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalSocket;

class InstanceChannel : public QObject {
  Q_OBJECT
public:
  // Linux paths are at most PATH_MAX (4096) bytes, the closing NUL included.
  static constexpr qsizetype kMaxPathBytes = 4096;
  static constexpr int kPeerTimeoutMs = 3000;
  // How long a second start waits: for the lock (another start is
  // checking), and for the running program's answer.
  static constexpr int kLockWaitMs = 10000;
  static constexpr int kAnswerWaitMs = 10000;

  // The socket's name for this display: null when there is none to be
  // single on (no display named, or Qt's offscreen or minimal platform).
  // display is X's $DISPLAY (or -display), wayland is $WAYLAND_DISPLAY.
  static std::optional<QString> nameFor(const QString& platform, const QString& display, const QString& wayland);
  // The user's runtime folder; empty when Qt finds none that is private.
  static QString defaultFolder();

  InstanceChannel(const QString& folder, const QString& name, QObject* parent = nullptr);
  // Stops listening (under the lock, so that a start that replaces the
  // socket meanwhile keeps its own).
  ~InstanceChannel() override;

  enum class Start {
    Listening,   // this is the program; messages come as the signals below
    HandedOver,  // a running program took path
    Refused,     // a running program refused the message
    NoAnswer,    // a program is there but did not answer
    NoChannel,   // no channel could be had: run without one
  };
  // Hands path (absolute; empty: only show the running program) to the
  // program running for this name, or else listens.
  Start start(const QString& path);
  // Hands path to the program running for this name, if one listens: what
  // a second start does before it builds its application object. It only
  // connects: it takes no lock and never listens. NoChannel: no program
  // took the message (none listens, or the channel cannot be used), and
  // start() is the next step.
  Start handOver(const QString& path);

  // Tests: when set, start() calls this under the lock once it found no
  // program listening, before it listens itself.
  static inline std::function<void()> foundNoProgram;

  // The message that carries path.
  static QByteArray message(const QString& path);
  QString socketPath() const { return socketPath_; }
  bool isListening() const { return server_.isListening(); }

signals:
  // A second start wants the program shown; with a path, opened too.
  void showAsked();
  void openAsked(const QString& path);
  // A peer's bytes were refused, or it sent nothing in time (for the log).
  void peerRefused(const QString& why);

private:
  bool folderUsable() const;
  // Connects to the program listening on the socket and hands it path;
  // *nobodyListens is set when there is no socket or it refuses
  // connections (left by a program that crashed).
  Start askRunningProgram(const QString& path, bool* nobodyListens);
  void takePeer();
  void readPeer(QLocalSocket* peer);
  void refusePeer(QLocalSocket* peer, const QString& why);

  QString lockPath_;
  QString socketPath_;
  QLocalServer server_;
};
