#pragma once
// A start of the program while it already runs for this user and display.
// Such a start hands its file over (or only asks the running program to
// show itself) and ends. It does so before it builds its application
// object: that would map the window system and take most of the start's
// time for nothing.

#include <QString>
#include <optional>

#include "app/CommandLine.h"
#include "platform/InstanceChannel.h"

namespace SecondStart {

// The name of the channel to the program running on the display and window
// system this start would run on (platform: as Qt's application object
// will choose it, empty for its default); null when there is none.
std::optional<QString> channelName(const CommandLine::Request& request, const QString& platform);

// Before the application object: when the program already runs, hands it
// request's file and returns this start's exit status (endAfter()); null
// when no running program took the request and this start goes on.
std::optional<int> handOver(const CommandLine::Request& request);

// The exit status of a start that a running program answered: 0 when it
// took the request, 1 with a message on standard error when not.
int endAfter(InstanceChannel::Start answer, const QString& file);

}  // namespace SecondStart
