#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/InstanceChannel.h"
#include "support/TestSupport.h"

namespace {

const QString kName = QStringLiteral("voxtrope-test");

// A second start, on a thread of its own: its start() (or handOver(),
// what the program does before its application object) waits for the
// answer, which the running channel gives on this (the test's) event loop.
struct SecondStart {
  enum Step { Start, HandOverOnly };
  std::atomic<bool> done{false};
  InstanceChannel::Start result = InstanceChannel::Start::NoChannel;
  std::thread thread;
  SecondStart(const QString& folder, const QString& path, Step step = Start) {
    thread = std::thread([this, folder, path, step] {
      InstanceChannel second(folder, kName);
      result = step == Start ? second.start(path) : second.handOver(path);
      done = true;
    });
  }
  ~SecondStart() {
    if (thread.joinable()) thread.join();
  }
  InstanceChannel::Start wait() {
    EXPECT_TRUE(TestSupport::waitUntil([this] { return done.load(); }, 30000));
    thread.join();
    return result;
  }
};

// A raw peer: sends bytes and reads what the running channel answers.
struct Peer {
  QLocalSocket socket;
  explicit Peer(const QString& path) {
    socket.connectToServer(path);
    EXPECT_TRUE(socket.waitForConnected(5000));
  }
  // The answer byte, or 0 when the channel closed without one.
  char answerTo(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    TestSupport::waitUntil([this] { return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState; });
    char answer = 0;
    socket.getChar(&answer);
    return answer;
  }
};

QByteArray header(quint32 length) {
  char count[4];
  qToBigEndian(length, count);
  return QByteArrayLiteral("VOX1") + QByteArray(count, 4);
}

class Channel : public ::testing::Test {
protected:
  QTemporaryDir folder;
  InstanceChannel running{folder.path(), kName};
  QStringList opened;
  int shown = 0;
  QStringList refused;
  void SetUp() override {
    ASSERT_EQ(running.start(QString()), InstanceChannel::Start::Listening);
    QObject::connect(&running, &InstanceChannel::openAsked, [this](const QString& path) { opened << path; });
    QObject::connect(&running, &InstanceChannel::showAsked, [this] { ++shown; });
    QObject::connect(&running, &InstanceChannel::peerRefused, [this](const QString& why) { refused << why; });
  }
};

}  // namespace

TEST(InstanceChannelName, PerDisplayAndNoneWithoutOne) {
  EXPECT_EQ(InstanceChannel::nameFor("xcb", ":0", ""), "voxtrope--_0");
  EXPECT_EQ(InstanceChannel::nameFor("xcb", ":0.0", ""), InstanceChannel::nameFor("xcb", ":0", ""));
  EXPECT_NE(InstanceChannel::nameFor("xcb", ":1", ""), InstanceChannel::nameFor("xcb", ":0", ""));
  EXPECT_EQ(InstanceChannel::nameFor("wayland", ":0", "wayland-0"), "voxtrope-wayland-0-_0");
  EXPECT_EQ(InstanceChannel::nameFor("xcb", "host/../x:10.0", ""), "voxtrope--host_.._x_10");
  EXPECT_EQ(InstanceChannel::nameFor("xcb", "", ""), std::nullopt);
  EXPECT_EQ(InstanceChannel::nameFor("offscreen", ":0", ""), std::nullopt);
  EXPECT_EQ(InstanceChannel::nameFor("minimal", ":0", "wayland-0"), std::nullopt);
}

TEST_F(Channel, SecondStartHandsOverItsFileAndOnlyTheUserMayConnect) {
  const QFileInfo socket(running.socketPath());
  EXPECT_EQ(socket.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());

  SecondStart withFile(folder.path(), "/home/user/a picture.png");
  EXPECT_EQ(withFile.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/home/user/a picture.png"});
  EXPECT_EQ(shown, 1);

  SecondStart withoutFile(folder.path(), QString());
  EXPECT_EQ(withoutFile.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(refused.isEmpty());
}

TEST_F(Channel, MessagesAreCheckedAndRefusedPastTheSizeLimit) {
  const QByteArray longest = '/' + QByteArray(InstanceChannel::kMaxPathBytes - 1, 'a');
  const struct {
    const char* name;
    QByteArray bytes;
    char answer;
  } cases[] = {
      {"longest_path", header(quint32(longest.size())) + longest, 'Y'},
      {"one_byte_too_long", header(quint32(longest.size() + 1)) + longest + 'a', 'N'},
      {"claims_four_gigabytes", header(0xffffffffu) + "/a", 'N'},
      {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n"), 'N'},
      {"relative_path", header(9) + "photo.png", 'N'},
      {"nul_in_path", header(4) + QByteArray("/a\0b", 4), 'N'},
      {"two_messages", InstanceChannel::message("/a") + InstanceChannel::message("/b"), 'N'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    Peer peer(running.socketPath());
    EXPECT_EQ(peer.answerTo(c.bytes), c.answer);
    if (c.answer == 'Y') {
      EXPECT_EQ(opened, QStringList{QString::fromLatin1(longest)});
    } else {
      EXPECT_TRUE(opened.isEmpty());
    }
  }
  // The running channel still takes a message after all that.
  SecondStart after(folder.path(), "/b.png");
  EXPECT_EQ(after.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/b.png"});
}

TEST_F(Channel, SilentPeerNeitherBlocksNorStays) {
  Peer silent(running.socketPath());
  // Half a header, then nothing.
  silent.socket.write("VOX");
  silent.socket.flush();
  SecondStart meanwhile(folder.path(), "/c.png");
  EXPECT_EQ(meanwhile.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/c.png"});
  EXPECT_EQ(silent.socket.state(), QLocalSocket::ConnectedState);
  // Dropped after its time, with no answer to take.
  EXPECT_TRUE(TestSupport::waitUntil([&] { return silent.socket.state() == QLocalSocket::UnconnectedState; }, 30000));
  EXPECT_EQ(refused, QStringList{"sent no message in time"});
}

namespace {

// What a program that crashed leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString& socketPath) {
  const QByteArray path = QFile::encodeName(socketPath);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(socketPath));
}

}  // namespace

TEST(InstanceChannelStart, StaleSocketOfACrashedProgramIsReplaced) {
  QTemporaryDir folder;
  InstanceChannel channel(folder.path(), kName);
  leaveStaleSocket(channel.socketPath());

  ASSERT_EQ(channel.start(QString()), InstanceChannel::Start::Listening);
  QStringList opened;
  QObject::connect(&channel, &InstanceChannel::openAsked, [&](const QString& file) { opened << file; });
  SecondStart second(folder.path(), "/d.png");
  EXPECT_EQ(second.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/d.png"});
}

TEST(InstanceChannelStart, TwoStartsAtTheSameMomentEndWithOneProgram) {
  QTemporaryDir folder;
  struct Unhook {
    ~Unhook() { InstanceChannel::foundNoProgram = nullptr; }
  } unhook;
  // The first start, between finding no program and listening, lets a
  // second start go and gives it every chance to find no program too.
  std::atomic<int> found{0};
  std::unique_ptr<SecondStart> second;
  InstanceChannel::foundNoProgram = [&] {
    if (++found > 1) return;
    second = std::make_unique<SecondStart>(folder.path(), "/e.png");
    TestSupport::waitUntil([&] { return found.load() > 1; }, 2000);
  };
  InstanceChannel first(folder.path(), kName);
  QStringList opened;
  QObject::connect(&first, &InstanceChannel::openAsked, [&](const QString& file) { opened << file; });
  ASSERT_EQ(first.start(QString()), InstanceChannel::Start::Listening);
  EXPECT_EQ(found.load(), 1) << "the second start looked for a program while the first was starting";
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/e.png"});
}

TEST(InstanceChannelStart, NoChannelWithoutItsFolder) {
  InstanceChannel channel(QStringLiteral("/nonexistent/folder"), kName);
  EXPECT_EQ(channel.start(QString()), InstanceChannel::Start::NoChannel);
}

// Before its application object a start only asks: whatever it finds, it
// neither listens nor touches the socket, which start() then deals with.
TEST(InstanceChannelHandOver, OnlyAsksTheRunningProgram) {
  QTemporaryDir folder;
  InstanceChannel early(folder.path(), kName);
  EXPECT_EQ(early.handOver("/f.png"), InstanceChannel::Start::NoChannel);
  EXPECT_FALSE(early.isListening());
  EXPECT_FALSE(QFileInfo::exists(early.socketPath()));

  leaveStaleSocket(early.socketPath());
  EXPECT_EQ(early.handOver("/f.png"), InstanceChannel::Start::NoChannel);
  EXPECT_FALSE(early.isListening());
  EXPECT_TRUE(QFileInfo::exists(early.socketPath()));

  InstanceChannel running(folder.path(), kName);
  ASSERT_EQ(running.start(QString()), InstanceChannel::Start::Listening);
  QStringList opened;
  QObject::connect(&running, &InstanceChannel::openAsked, [&](const QString& file) { opened << file; });
  SecondStart second(folder.path(), "/f.png", SecondStart::HandOverOnly);
  EXPECT_EQ(second.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_EQ(opened, QStringList{"/f.png"});
}
