#include "platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

namespace {

const QByteArray kMagic = QByteArrayLiteral("VOX1");
constexpr qsizetype kHeaderBytes = 8;
const char kTaken = 'Y';
const char kRefused = 'N';
// What a peer sent so far, kept on its socket.
const char* const kReceived = "voxReceived";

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
  QLockFile lock(lockPath_);
  lock.tryLock(kLockWaitMs);
  server_.close();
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

InstanceChannel::Start InstanceChannel::start(const QString& path) {
  if (!folderUsable()) return Start::NoChannel;
  QLockFile lock(lockPath_);
  if (!lock.tryLock(kLockWaitMs)) return Start::NoChannel;

  bool nobodyListens = false;
  const Start answer = askRunningProgram(path, &nobodyListens);
  if (!nobodyListens) return answer;
  if (foundNoProgram) foundNoProgram();
  QLocalServer::removeServer(socketPath_);
  return server_.listen(socketPath_) ? Start::Listening : Start::NoChannel;
}

InstanceChannel::Start InstanceChannel::askRunningProgram(const QString& path, bool* nobodyListens) {
  QLocalSocket running;
  running.connectToServer(socketPath_);
  if (running.waitForConnected(kAnswerWaitMs)) {
    running.write(message(path));
    running.flush();
    while (running.bytesAvailable() < 1 && running.waitForReadyRead(kAnswerWaitMs)) {
    }
    char answer = 0;
    if (!running.getChar(&answer)) return Start::NoAnswer;
    return answer == kTaken ? Start::HandedOver : Start::Refused;
  }
  // No program listens: no socket, or one left by a program that crashed.
  // Anything else (the folder refused us, say) is not ours to replace.
  *nobodyListens = running.error() == QLocalSocket::ServerNotFoundError ||
                   running.error() == QLocalSocket::ConnectionRefusedError;
  return Start::NoChannel;
}

void InstanceChannel::takePeer() {
  while (QLocalSocket* peer = server_.nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readPeer(peer); });
    // A peer that sends nothing, or too little, is not waited for.
    QTimer::singleShot(kPeerTimeoutMs, peer, [this, peer] { refusePeer(peer, QStringLiteral("sent no message in time")); });
    if (peer->bytesAvailable() > 0) readPeer(peer);
  }
}

void InstanceChannel::readPeer(QLocalSocket* peer) {
  if (peer->state() != QLocalSocket::ConnectedState) return;
  QByteArray received = peer->property(kReceived).toByteArray();
  // Never more than one whole message is taken in.
  received += peer->read(kHeaderBytes + kMaxPathBytes + 1 - received.size());
  peer->setProperty(kReceived, received);
  if (received.size() < kHeaderBytes) return;
  if (!received.startsWith(kMagic)) return refusePeer(peer, QStringLiteral("not a message"));
  const quint32 length = qFromBigEndian<quint32>(received.constData() + 4);
  if (length > quint32(kMaxPathBytes)) return refusePeer(peer, QStringLiteral("the path is too long"));
  const qsizetype whole = kHeaderBytes + qsizetype(length);
  if (received.size() > whole || peer->bytesAvailable() > 0)
    return refusePeer(peer, QStringLiteral("more than one message"));
  if (received.size() < whole) return;
  const QByteArray bytes = received.mid(kHeaderBytes);
  const QString path = QFile::decodeName(bytes);
  if (bytes.contains('\0') || (!path.isEmpty() && !QDir::isAbsolutePath(path)))
    return refusePeer(peer, QStringLiteral("not an absolute path"));
  peer->setProperty(kReceived, QVariant());
  peer->putChar(kTaken);
  peer->flush();
  peer->disconnectFromServer();
  emit showAsked();
  if (!path.isEmpty()) emit openAsked(path);
}

void InstanceChannel::refusePeer(QLocalSocket* peer, const QString& why) {
  if (peer->state() != QLocalSocket::ConnectedState) return;
  peer->putChar(kRefused);
  peer->flush();
  // A peer that does not read its answer keeps nothing waiting.
  peer->abort();
  emit peerRefused(why);
}
