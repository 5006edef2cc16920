#pragma once
// EndSignals: SIGTERM (what a session sends at logout, and what `kill`
// sends), SIGINT and SIGHUP ask the program to end, on the event loop. The
// handler only writes the signal's number into a pipe, which is all a
// signal handler may safely do; a QSocketNotifier reads it and emits
// endAsked. While an EndSignals lives, these signals no longer end the
// process by themselves; its destructor puts their former handling back.

#include <QObject>
#include <csignal>

class QSocketNotifier;

class EndSignals : public QObject {
  Q_OBJECT
public:
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // False when the pipe could not be made: the signals then end the
  // process as before.
  bool isActive() const { return notifier_ != nullptr; }

signals:
  void endAsked(int signal);

private:
  void readSignals();

  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction former_[std::size(kSignals)] = {};
  QSocketNotifier* notifier_ = nullptr;
};
