#include "app/SecondStart.h"

#include "platform/DisplayPlatform.h"

namespace SecondStart {

std::optional<QString> channelName(const CommandLine::Request& request, const QString& platform) {
  const QString display = request.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : request.display;
  return InstanceChannel::nameFor(platform, display, qEnvironmentVariable("WAYLAND_DISPLAY"));
}

std::optional<int> handOver(const CommandLine::Request& request) {
  // The platform Qt's application object will take: -platform first.
  const QString platform = request.platform.isEmpty()
                               ? QString::fromLocal8Bit(DisplayPlatform::expected(DisplayPlatform::current()))
                               : request.platform;
  const std::optional<QString> name = channelName(request, platform);
  if (!name) return std::nullopt;
  InstanceChannel channel(InstanceChannel::defaultFolder(), *name);
  const InstanceChannel::Start answer = channel.handOver(request.file);
  if (answer == InstanceChannel::Start::NoChannel) return std::nullopt;
  return endAfter(answer, request.file);
}

int endAfter(InstanceChannel::Start answer, const QString& file) {
  switch (answer) {
    case InstanceChannel::Start::HandedOver:
      return 0;
    case InstanceChannel::Start::Refused:
      qCritical("Voxtrope already runs and refused %s", qPrintable(file));
      return 1;
    default:
      qCritical("Voxtrope already runs but does not answer");
      return 1;
  }
}

}  // namespace SecondStart
