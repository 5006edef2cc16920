// A second start of the program handing its file to the one that runs.
// SecondStartWholeRun is what the user waits for: the real program started
// with a file (the dynamic loader, the command line, the channel) until it
// ends, the running program having taken the file. Each run is a new
// process. HandOverRoundTrip is the channel alone: connect, message,
// answer. The running program is a channel on a thread of its own; the
// display named has no X server, which a start that got as far as its
// application object would need.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <latch>

#include "platform/InstanceChannel.h"

namespace {

const QString kDisplay = QStringLiteral(":vox-bench");

QString channelName() { return *InstanceChannel::nameFor(QStringLiteral("xcb"), kDisplay, QString()); }

class RunningProgram : public QThread {
public:
  explicit RunningProgram(const QString& folder) : folder_(folder) {
    start();
    listening_.wait();
  }
  ~RunningProgram() override {
    quit();
    wait();
  }
  int opened() const { return opened_.load(); }
  bool isListening() const { return isListening_; }

protected:
  void run() override {
    InstanceChannel channel(folder_, channelName());
    isListening_ = channel.start(QString()) == InstanceChannel::Start::Listening;
    QObject::connect(&channel, &InstanceChannel::openAsked, [this] { ++opened_; });
    listening_.count_down();
    exec();
  }

private:
  QString folder_;
  std::latch listening_{1};
  bool isListening_ = false;
  std::atomic<int> opened_{0};
};

void SecondStartWholeRun(benchmark::State& state) {
  QTemporaryDir runtime;
  RunningProgram running(runtime.path());
  if (!running.isListening()) return state.SkipWithError("the running program's channel does not listen");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
    environment.remove(QString::fromLatin1(variable));
  environment.insert("DISPLAY", kDisplay);
  environment.insert("XDG_RUNTIME_DIR", runtime.path());
  environment.insert("HOME", runtime.path());
  for (auto _ : state) {
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setProcessChannelMode(QProcess::ForwardedChannels);
    start.start(QStringLiteral(VOX_PROGRAM), {QStringLiteral("/home/user/pictures/photo.png")});
    if (!start.waitForFinished(30000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0)
      return state.SkipWithError("the second start did not hand its file over");
  }
  if (running.opened() != int(state.iterations())) state.SkipWithError("a file was not taken");
}
BENCHMARK(SecondStartWholeRun)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void HandOverRoundTrip(benchmark::State& state) {
  QTemporaryDir runtime;
  RunningProgram running(runtime.path());
  if (!running.isListening()) return state.SkipWithError("the running program's channel does not listen");
  InstanceChannel second(runtime.path(), channelName());
  for (auto _ : state) {
    if (second.handOver(QStringLiteral("/home/user/pictures/photo.png")) != InstanceChannel::Start::HandedOver)
      return state.SkipWithError("the file was not taken");
  }
}
BENCHMARK(HandOverRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
