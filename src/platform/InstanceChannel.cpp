#include "platform/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <sys/socket.h>

namespace {

// The message's first bytes name the exchange: a start or a program of the
// older exchange (without the "K") is refused rather than misunderstood.
const QByteArray kMagic = QByteArrayLiteral("VOX2");
constexpr qsizetype kHeaderBytes = 8;
const char kTaken = 'Y';
const char kRefused = 'N';
const char kConfirmed = 'K';

// What the program knows of one peer, kept on its socket.
class PeerState : public QObject {
public:
  explicit PeerState(QLocalSocket* peer) : QObject(peer), timer(this) {
    setObjectName(kName);
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the wait is documented.
    timer.setTimerType(Qt::PreciseTimer);
  }
  // Found by name: the class has no meta-object of its own to be told apart by.
  static PeerState* of(QLocalSocket* peer) {
    return static_cast<PeerState*>(peer->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }
  static inline const QString kName = QStringLiteral("voxPeerState");

  QByteArray received;
  QString path;
  bool answered = false;  // "Y" sent: waiting for the "K"
  bool done = false;      // taken, refused or dropped
  bool timedOut = false;
  QTimer timer;
};

}  // namespace

std::optional<QString> InstanceChannel::nameFor(const QString& platform, const QString& display,
                                                const QString& wayland) {
  // These platforms show nothing on a display; each such run is its own.
  if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
    return std::nullopt;
  if (display.isEmpty() && wayland.isEmpty()) return std::nullopt;
  // ":0" and ":0.0" are one display (the screen number is left out).
  QString x = display;
  static const QRegularExpression screenNumber(QStringLiteral("\\.\\d+$"));
  if (x.contains(QLatin1Char(':'))) x.remove(screenNumber);
  QString name = QStringLiteral("voxtrope-") + wayland + QLatin1Char('-') + x;
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  return name.replace(unsafe, QStringLiteral("_"));
}

QString InstanceChannel::defaultFolder() {
  // Qt gives $XDG_RUNTIME_DIR when it is the user's and private (0700),
  // else makes a private folder of the user's; empty when it cannot.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceChannel::InstanceChannel(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent),
      lockPath_(QDir(folder).filePath(name + QStringLiteral(".lock"))),
      socketPath_(QDir(folder).filePath(name + QStringLiteral(".socket"))) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::takePeer);
}

InstanceChannel::~InstanceChannel() {
  if (!server_.isListening()) return;
  // A start that found no program and listens meanwhile must not lose its
  // new socket to this close, which removes the socket's file.
  QLockFile lockFile(lockPath_);
  lock(lockFile);
  server_.close();
}

bool InstanceChannel::lock(QLockFile& lockFile) const {
  if (lockFile.tryLock(0)) return true;
  if (lockBusy) lockBusy();
  return lockFile.tryLock(kLockWaitMs);
}

QByteArray InstanceChannel::message(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  QByteArray message = kMagic;
  char length[4];
  qToBigEndian(quint32(bytes.size()), length);
  message.append(length, 4);
  return message + bytes;
}

bool InstanceChannel::folderUsable() const {
  return !socketPath_.isEmpty() && QFileInfo(QFileInfo(socketPath_).absolutePath()).isDir();
}

InstanceChannel::Start InstanceChannel::handOver(const QString& path) {
  if (!folderUsable()) return Start::NoChannel;
  bool nobodyListens = false;
  return askRunningProgram(path, &nobodyListens);
}

InstanceChannel::Start InstanceChannel::start(const QString& path, const std::function<void()>& beforeListening) {
  if (!folderUsable()) return Start::NoChannel;
  QLockFile lockFile(lockPath_);
  if (!lock(lockFile)) return Start::NoChannel;

  bool nobodyListens = false;
  const Start answer = askRunningProgram(path, &nobodyListens);
  if (!nobodyListens) return answer;
  if (foundNoProgram) foundNoProgram();
  if (beforeListening) beforeListening();
  QLocalServer::removeServer(socketPath_);
  return server_.listen(socketPath_) ? Start::Listening : Start::NoChannel;
}

InstanceChannel::Start InstanceChannel::askRunningProgram(const QString& path, bool* nobodyListens) {
  const QDeadlineTimer deadline(kAnswerWaitMs);
  const auto remaining = [&deadline] { return int(deadline.remainingTime()); };
  QLocalSocket running;
  running.connectToServer(socketPath_);
  if (!running.waitForConnected(remaining())) {
    // No program listens: no socket, or one left by a program that
    // crashed. Anything else (the folder refused us, say) is not ours to
    // replace.
    *nobodyListens = running.error() == QLocalSocket::ServerNotFoundError ||
                     running.error() == QLocalSocket::ConnectionRefusedError;
    return Start::NoChannel;
  }
  running.write(message(path));
  while (running.bytesToWrite() > 0 && running.waitForBytesWritten(remaining())) {
  }
  while (running.bytesAvailable() < 1 && running.waitForReadyRead(remaining())) {
  }
  char answer = 0;
  // Given up: the socket closes without the "K", and the program drops
  // the message whenever it comes to it.
  if (!running.getChar(&answer)) return Start::NoAnswer;
  if (answer != kTaken) return Start::Refused;
  if (beforeConfirming) beforeConfirming();
  // Sent straight to the socket, so that its outcome is known here: once
  // the byte is in the program's queue the program takes the file; a
  // program that stopped waiting has shut its side, and the send fails.
  if (::send(int(running.socketDescriptor()), &kConfirmed, 1, MSG_NOSIGNAL) != 1) return Start::NoAnswer;
  return Start::HandedOver;
}

void InstanceChannel::takePeer() {
  while (QLocalSocket* peer = server_.nextPendingConnection()) {
    auto* state = new PeerState(peer);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readPeer(peer); });
    connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
      // What came before the end is read first: a start may send its "K"
      // and close at once.
      readPeer(peer);
      const PeerState* state = PeerState::of(peer);
      if (!state) return;
      dropPeer(peer, state->timedOut   ? QStringLiteral("the start did not confirm in time")
                     : state->answered ? QStringLiteral("the start ended before it confirmed")
                                       : QStringLiteral("closed before its message was whole"));
      peer->deleteLater();
    });
    // A peer that does not finish its part is not waited for.
    connect(&state->timer, &QTimer::timeout, this, [this, peer] { peerTimedOut(peer); });
    state->timer.start(kPeerTimeoutMs);
    if (peerTaken) peerTaken();
    if (peer->bytesAvailable() > 0) readPeer(peer);
  }
}

void InstanceChannel::readPeer(QLocalSocket* peer) {
  PeerState* state = PeerState::of(peer);
  if (!state || state->done) return;
  if (!state->answered) {
    QByteArray& received = state->received;
    if (received.size() < kHeaderBytes) received += peer->read(kHeaderBytes - received.size());
    if (received.size() < kHeaderBytes) return;
    if (!received.startsWith(kMagic)) return refusePeer(peer, QStringLiteral("not a message"));
    const quint32 length = qFromBigEndian<quint32>(received.constData() + 4);
    if (length > quint32(kMaxPathBytes)) return refusePeer(peer, QStringLiteral("the path is too long"));
    const qsizetype whole = kHeaderBytes + qsizetype(length);
    // Never more than one whole message is taken in.
    received += peer->read(whole - received.size());
    if (received.size() < whole) return;
    // The start sends nothing more before it has the answer.
    if (peer->bytesAvailable() > 0) return refusePeer(peer, QStringLiteral("more than one message"));
    const QByteArray bytes = received.mid(kHeaderBytes);
    const QString path = QFile::decodeName(bytes);
    if (bytes.contains('\0') || (!path.isEmpty() && !QDir::isAbsolutePath(path)))
      return refusePeer(peer, QStringLiteral("not an absolute path"));
    state->path = path;
    state->answered = true;
    state->timer.start(kPeerTimeoutMs);
    const QPointer<QLocalSocket> alive(peer);
    peer->putChar(kTaken);
    peer->flush();
    // A start that is gone makes the write fail, which may end the peer here.
    if (!alive || state->done) return;
  }
  if (peer->bytesAvailable() < 1) return;
  char confirmation = 0;
  peer->getChar(&confirmation);
  if (confirmation != kConfirmed || peer->bytesAvailable() > 0)
    return dropPeer(peer, QStringLiteral("the start sent something else than its confirmation"));
  state->done = true;
  state->timer.stop();
  const QString path = state->path;
  peer->disconnectFromServer();
  emit showAsked();
  if (!path.isEmpty()) emit openAsked(path);
}

void InstanceChannel::peerTimedOut(QLocalSocket* peer) {
  PeerState* state = PeerState::of(peer);
  if (!state || state->done) return;
  const bool answered = state->answered;
  state->timedOut = answered;
  // From here on the start's "K" cannot be sent; one sent before is in the
  // queue, and it holds.
  if (answered) {
    if (peerWaitEnding) peerWaitEnding(false);
    ::shutdown(int(peer->socketDescriptor()), SHUT_RD);
  }
  // What came in time but was not read yet (the program was busy or
  // stopped) is read before the peer is judged.
  while (peer->waitForReadyRead(0)) {
  }
  readPeer(peer);
  if (answered) {
    if (peerWaitEnding) peerWaitEnding(true);
    return dropPeer(peer, QStringLiteral("the start did not confirm in time"));
  }
  if (!state->answered) refusePeer(peer, QStringLiteral("sent no message in time"));
}

void InstanceChannel::refusePeer(QLocalSocket* peer, const QString& why) {
  PeerState* state = PeerState::of(peer);
  if (!state || state->done) return;
  state->done = true;
  state->timer.stop();
  if (peer->state() == QLocalSocket::ConnectedState) {
    peer->putChar(kRefused);
    peer->flush();
  }
  // A peer that does not read its answer keeps nothing waiting.
  peer->abort();
  emit peerRefused(why);
}

void InstanceChannel::dropPeer(QLocalSocket* peer, const QString& why) {
  PeerState* state = PeerState::of(peer);
  if (!state || state->done) return;
  state->done = true;
  state->timer.stop();
  peer->abort();
  emit peerRefused(why);
}
