#pragma once
// InstanceChannel: one running program a user and display. The first start
// listens on a local socket in the user's runtime folder; a later start
// connects, hands over the file it was given (or only asks to be shown)
// and ends.
//
// The socket lies in a folder only the user may enter ($XDG_RUNTIME_DIR,
// else Qt's private runtime folder of the user's) and is itself the user's
// alone. The check for a running program and the listen happen under a
// lock file, so that two starts at the same moment end with one program;
// the program stops listening under the same lock. A socket left by a
// program that crashed refuses connections: it is removed and replaced.
//
// The exchange, in three steps:
//   1. the start sends "VOX2", the length of the path as a 32-bit
//      big-endian count and the path's bytes (the file system's encoding;
//      an empty path asks only to be shown);
//   2. the program answers "Y" when it would take the message, "N" when it
//      refuses it;
//   3. after a "Y" the start sends "K": from then on the file is the
//      program's, and only then does the program show itself or open it.
// A start that gave up waiting (the program is stopped, or too busy)
// closes without the "K", and the program drops the message when it gets
// to it: the start's word ("does not answer") holds. The program that
// waits no longer for the "K" first shuts its side for reading, which
// makes a later "K" fail to send, then looks for one that came before:
// never both, whoever gives up first.
//
// The program reads each peer as its bytes come, never waiting for them: a
// peer that has not finished its part kPeerTimeoutMs after it connected
// (or after the "Y") is dropped; one that sends anything else than one
// message, a path that is not absolute or longer than kMaxPathBytes is
// refused at once.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalSocket;
class QLockFile;

class InstanceChannel : public QObject {
  Q_OBJECT
public:
  // The longest path taken: Linux's PATH_MAX (4096) bytes. A path the
  // system then cannot open gets the open's own message.
  static constexpr qsizetype kMaxPathBytes = 4096;
  static constexpr int kPeerTimeoutMs = 3000;
  // How long a second start waits: for the lock (another start is
  // checking), and for the running program's answer, from the moment it
  // connects.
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
    NoAnswer,    // a program is there but did not answer in time
    NoChannel,   // no channel could be had: run without one
  };
  // Hands path (absolute; empty: only show the running program) to the
  // program running for this name, or else listens. beforeListening runs
  // under the lock once no program was found, before this one listens.
  Start start(const QString& path, const std::function<void()>& beforeListening = {});
  // Hands path to the program running for this name, if one listens: what
  // a second start does before it builds its application object. It only
  // connects: it takes no lock and never listens. NoChannel: no program
  // took the message (none listens, or the channel cannot be used), and
  // start() is the next step.
  Start handOver(const QString& path);

  // Tests. foundNoProgram: start() calls it under the lock once it found no
  // program listening, before it listens itself. lockBusy: start() and the
  // destructor call it when another holds the lock, before they wait for
  // it. beforeConfirming: a start calls it when the program said "Y",
  // before it sends its "K". peerTaken: the program took a connection in
  // and started its wait for it. peerWaitEnding: the program, done waiting
  // for a "K", calls it before it shuts the peer for reading (false), and
  // once it has read what came before, just before it drops the peer, if
  // it is not gone already (true).
  static inline std::function<void()> foundNoProgram;
  static inline std::function<void()> lockBusy;
  static inline std::function<void()> beforeConfirming;
  static inline std::function<void()> peerTaken;
  static inline std::function<void(bool shut)> peerWaitEnding;

  // The message that carries path (step 1).
  static QByteArray message(const QString& path);
  QString socketPath() const { return socketPath_; }
  bool isListening() const { return server_.isListening(); }

signals:
  // A second start wants the program shown; with a path, opened too.
  void showAsked();
  void openAsked(const QString& path);
  // A peer's bytes were refused, or it did not finish in time (for the log).
  void peerRefused(const QString& why);

private:
  bool folderUsable() const;
  bool lock(QLockFile& lockFile) const;
  // Connects to the program listening on the socket and hands it path;
  // *nobodyListens is set when there is no socket or it refuses
  // connections (left by a program that crashed).
  Start askRunningProgram(const QString& path, bool* nobodyListens);
  void takePeer();
  void readPeer(QLocalSocket* peer);
  void peerTimedOut(QLocalSocket* peer);
  void refusePeer(QLocalSocket* peer, const QString& why);
  void dropPeer(QLocalSocket* peer, const QString& why);

  QString lockPath_;
  QString socketPath_;
  QLocalServer server_;
};
