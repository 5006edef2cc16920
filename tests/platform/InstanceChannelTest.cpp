#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/InstanceChannel.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

const QString kName = QStringLiteral("voxtrope-test");
// The documented waits, written out rather than taken from the code.
constexpr int kDocumentedPeerWaitMs = 3000;
constexpr int kDocumentedAnswerWaitMs = 10000;

// A second start, on a thread of its own: its start() (or handOver(),
// what the program does before its application object) waits for the
// answer, which the running channel gives on this (the test's) event loop;
// while the test does not turn its loop, the running program is as good as
// stopped.
struct SecondStart {
  enum Step { Start, HandOverOnly };
  std::promise<InstanceChannel::Start> promise;
  std::future<InstanceChannel::Start> future = promise.get_future();
  std::thread thread;
  SecondStart(const QString& folder, const QString& path, Step step = Start) {
    thread = std::thread([this, folder, path, step] {
      InstanceChannel second(folder, kName);
      promise.set_value(step == Start ? second.start(path) : second.handOver(path));
    });
  }
  ~SecondStart() {
    // A start stuck on an answer gets it from the turning loop.
    TestSupport::waitUntil([this] { return ended(); }, 60000);
    if (thread.joinable()) thread.join();
  }
  bool ended() const { return !future.valid() || future.wait_for(0s) == std::future_status::ready; }
  // Its answer, the test's loop turning meanwhile.
  InstanceChannel::Start wait() {
    EXPECT_TRUE(TestSupport::waitUntil([this] { return ended(); }, 30000));
    thread.join();
    return future.get();
  }
};

// A raw peer: sends bytes and reads what the running channel answers.
struct Peer {
  QLocalSocket socket;
  explicit Peer(const QString& path) {
    socket.connectToServer(path);
    EXPECT_TRUE(socket.waitForConnected(5000));
  }
  // The answer byte, or 0 when the channel closed without one; a "Y" is
  // confirmed, as a start does.
  char answerTo(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    TestSupport::waitUntil(
        [this] { return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState; });
    char answer = 0;
    socket.getChar(&answer);
    if (answer == 'Y') {
      socket.putChar('K');
      socket.flush();
    }
    return answer;
  }
};

QByteArray header(quint32 length) {
  char count[4];
  qToBigEndian(length, count);
  return QByteArrayLiteral("VOX2") + QByteArray(count, 4);
}

struct Unhook {
  ~Unhook() {
    InstanceChannel::foundNoProgram = nullptr;
    InstanceChannel::lockBusy = nullptr;
    InstanceChannel::beforeConfirming = nullptr;
    InstanceChannel::peerTaken = nullptr;
    InstanceChannel::peerWaitEnding = nullptr;
  }
};

class Channel : public ::testing::Test {
protected:
  Unhook unhook;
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
  // The start ends once its "K" is sent; the program acts when it reads it.
  EXPECT_TRUE(TestSupport::waitUntil([&] { return shown == 1; }));
  EXPECT_EQ(opened, QStringList{"/home/user/a picture.png"});
  EXPECT_EQ(shown, 1);

  SecondStart withoutFile(folder.path(), QString());
  EXPECT_EQ(withoutFile.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_TRUE(TestSupport::waitUntil([&] { return shown == 2; }));
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(refused.isEmpty());
}

// The limit is Linux's PATH_MAX (4096 bytes), from the system's header,
// not the channel's own constant.
TEST_F(Channel, MessagesAreCheckedAndRefusedPastTheSystemsPathLimit) {
  const QByteArray longest = '/' + QByteArray(PATH_MAX - 1, 'a');
  const QByteArray tooLong = longest + 'f';
  ASSERT_EQ(longest.size(), PATH_MAX);

  const struct {
    const char* name;
    QByteArray bytes;
    char answer;
  } cases[] = {
      {"longest_path", header(quint32(longest.size())) + longest, 'Y'},
      {"one_byte_too_long", header(quint32(tooLong.size())) + tooLong, 'N'},
      {"claims_four_gigabytes", header(0xffffffffu) + "/a", 'N'},
      {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n"), 'N'},
      {"older_exchange", QByteArrayLiteral("VOX1") + header(2).mid(4) + "/a", 'N'},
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
      EXPECT_TRUE(TestSupport::waitUntil([&] { return !opened.isEmpty(); }));
      EXPECT_EQ(opened, QStringList{QFile::decodeName(longest)});
    } else {
      EXPECT_TRUE(opened.isEmpty());
    }
  }
  // The running channel still takes a message after all that.
  SecondStart after(folder.path(), "/b.png");
  EXPECT_EQ(after.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_TRUE(TestSupport::waitUntil([&] { return opened == QStringList{"/b.png"}; }));
}

// When a silent peer is dropped, against the documented 3 s, told by the
// order of timers on the program's own loop rather than by a clock: a
// reference timer of 3 s started before the peer connected must find it
// still there, one started after the program took the peer in must find it
// gone. A busy machine delays all three alike.
TEST_F(Channel, SilentPeerIsDroppedAfterThreeSecondsAndBlocksNobody) {
  QTimer before, after;
  for (QTimer* reference : {&before, &after}) {
    reference->setSingleShot(true);
    reference->setTimerType(Qt::PreciseTimer);
  }
  QStringList refusedBefore, refusedAfter;
  bool afterFired = false;
  QObject::connect(&before, &QTimer::timeout, [&] { refusedBefore = refused; });
  QObject::connect(&after, &QTimer::timeout, [&] {
    refusedAfter = refused;
    afterFired = true;
  });
  InstanceChannel::peerTaken = [&] {
    if (!after.isActive() && !afterFired) after.start(kDocumentedPeerWaitMs);
  };
  before.start(kDocumentedPeerWaitMs);
  Peer silent(running.socketPath());
  // Half a header, then nothing.
  silent.socket.write("VOX");
  silent.socket.flush();
  SecondStart meanwhile(folder.path(), "/c.png");
  EXPECT_EQ(meanwhile.wait(), InstanceChannel::Start::HandedOver);
  EXPECT_TRUE(TestSupport::waitUntil([&] { return opened == QStringList{"/c.png"}; }));
  InstanceChannel::peerTaken = nullptr;

  ASSERT_TRUE(TestSupport::waitUntil([&] { return afterFired; }, 60000));
  EXPECT_EQ(refusedBefore, QStringList()) << "dropped before 3 s";
  EXPECT_EQ(refusedAfter, QStringList{"sent no message in time"}) << "not dropped at 3 s";
  EXPECT_TRUE(TestSupport::waitUntil([&] { return silent.socket.state() == QLocalSocket::UnconnectedState; }));
}

// A start against a program that does not answer (here: its loop does not
// turn) gives up after the documented 10 s; when the program comes to the
// message, the start is gone, and the file does not open.
TEST_F(Channel, StartThatGaveUpIsNotCarriedOut) {
  QElapsedTimer clock;
  clock.start();
  SecondStart gaveUp(folder.path(), "/frozen.png");
  const bool ended = gaveUp.future.wait_for(60s) == std::future_status::ready;
  const qint64 elapsed = clock.elapsed();
  ASSERT_TRUE(ended) << "the start waits for an answer without end";
  EXPECT_EQ(gaveUp.wait(), InstanceChannel::Start::NoAnswer);
  EXPECT_GE(elapsed, kDocumentedAnswerWaitMs);

  ASSERT_TRUE(TestSupport::waitUntil([&] { return !refused.isEmpty(); }));
  EXPECT_EQ(refused, QStringList{"the start ended before it confirmed"});
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(shown, 0);
}

// A start held between the program's "Y" and its own "K" while the
// program's wait for the "K" ends, let go at each step of that end:
//  - before the program shuts its side, the "K" is sent: the start's word
//    holds, and the program, which has not read it yet, must find it;
//  - once the program has read what came and is about to drop the peer, the
//    "K" can no longer be sent: the start says the program did not answer,
//    and nothing opens.
// Neither a clock nor the order of the loop's events decides.
TEST_F(Channel, ConfirmationRacingTheEndOfTheProgramsWaitHasOneOutcome) {
  const struct {
    const char* name;
    bool shut;
    InstanceChannel::Start start;
    QStringList opened;
    QStringList refused;
  } cases[] = {
      {"confirmed_before_the_program_shuts_its_side", false, InstanceChannel::Start::HandedOver, {"/race.png"}, {}},
      {"confirmed_after", true, InstanceChannel::Start::NoAnswer, {}, {"the start did not confirm in time"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    refused.clear();
    shown = 0;
    std::promise<void> go;
    std::shared_future<void> mayConfirm = go.get_future().share();
    InstanceChannel::beforeConfirming = [mayConfirm] { mayConfirm.wait(); };
    auto start = std::make_unique<SecondStart>(folder.path(), "/race.png");
    bool released = false;
    InstanceChannel::peerWaitEnding = [&](bool shut) {
      if (shut != c.shut) return;
      released = true;
      go.set_value();
      // The program stands still while the start confirms, or fails to.
      EXPECT_EQ(start->future.wait_for(30s), std::future_status::ready);
    };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shown > 0 || !refused.isEmpty(); }, 60000));
    if (!released) go.set_value();
    EXPECT_TRUE(released);
    EXPECT_EQ(start->wait(), c.start);
    start.reset();
    InstanceChannel::peerWaitEnding = nullptr;
    InstanceChannel::beforeConfirming = nullptr;
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(shown, c.opened.size());
    EXPECT_EQ(refused, c.refused);
  }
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

// The lock file start() and the destructor take: the socket's name with
// ".lock" for ".socket".
QString lockPathOf(const InstanceChannel& channel) {
  QString path = channel.socketPath();
  return path.replace(QLatin1String(".socket"), QLatin1String(".lock"));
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
  EXPECT_TRUE(TestSupport::waitUntil([&] { return opened == QStringList{"/d.png"}; }));
}

// The first start, between finding no program and listening, lets a second
// start go: the second must stop at the lock (and say so) rather than look
// for a program and find none too. Whichever comes first decides; no clock.
TEST(InstanceChannelStart, TwoStartsAtTheSameMomentEndWithOneProgram) {
  QTemporaryDir folder;
  Unhook unhook;
  enum Seen { WaitedForTheLock = 1, FoundNoProgramToo = 2 };
  std::promise<Seen> seen;
  std::atomic<bool> decided{false};
  const auto decide = [&](Seen what) {
    if (!decided.exchange(true)) seen.set_value(what);
  };
  std::atomic<int> found{0};
  std::unique_ptr<SecondStart> second;
  std::future<Seen> first = seen.get_future();
  Seen outcome = WaitedForTheLock;
  InstanceChannel::lockBusy = [&] { decide(WaitedForTheLock); };
  InstanceChannel::foundNoProgram = [&] {
    if (++found > 1) return decide(FoundNoProgramToo);
    second = std::make_unique<SecondStart>(folder.path(), "/e.png");
    outcome = first.get();
  };
  InstanceChannel listening(folder.path(), kName);
  QStringList opened;
  QObject::connect(&listening, &InstanceChannel::openAsked, [&](const QString& file) { opened << file; });
  ASSERT_EQ(listening.start(QString()), InstanceChannel::Start::Listening);
  EXPECT_EQ(outcome, WaitedForTheLock) << "the second start looked for a program while the first was starting";
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wait(), InstanceChannel::Start::HandedOver);
  EXPECT_TRUE(TestSupport::waitUntil([&] { return opened == QStringList{"/e.png"}; }));
}

// The program stops listening under the lock: while a start holds it (here
// a stand-in thread), the program's close waits, still listening, and says
// so; then its socket goes.
TEST(InstanceChannelStart, ExitWaitsForTheLockAStartHolds) {
  QTemporaryDir folder;
  Unhook unhook;
  auto program = std::make_unique<InstanceChannel>(folder.path(), kName);
  ASSERT_EQ(program->start(QString()), InstanceChannel::Start::Listening);
  const QString socketPath = program->socketPath();

  std::promise<void> held, release;
  std::shared_future<void> released = release.get_future().share();
  std::thread start([&held, released, lockPath = lockPathOf(*program)] {
    QLockFile lock(lockPath);
    EXPECT_TRUE(lock.lock());
    held.set_value();
    released.wait();
  });
  held.get_future().wait();
  bool waited = false, listeningMeanwhile = false;
  bool releasedAlready = false;
  InstanceChannel::lockBusy = [&] {
    waited = true;
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    listeningMeanwhile = probe.waitForConnected(5000);
    releasedAlready = true;
    release.set_value();
  };
  program.reset();
  if (!releasedAlready) release.set_value();
  start.join();
  EXPECT_TRUE(waited) << "the program stopped listening without the lock";
  EXPECT_TRUE(listeningMeanwhile);
  EXPECT_FALSE(QFileInfo::exists(socketPath));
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
  EXPECT_TRUE(TestSupport::waitUntil([&] { return opened == QStringList{"/f.png"}; }));
}
