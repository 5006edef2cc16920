#pragma once
// The document's file writes off the interface thread. A 4000 x 3000
// picture takes tens of milliseconds to encode and sync, and seconds as
// PNG; the palette hands each write its own (shared, copy-on-write) picture
// and goes on answering the user. Writes run one after another in the
// order they were asked for, so a later Save of the same file always lands
// last; queued writes take one worker thread, never more.

#include <QObject>
#include <QString>
#include <functional>

namespace DocumentWrites {

// Runs write on a worker once every earlier write has ended, then
// done(ok, error) on the event-loop thread, unless context is gone by then.
// write returns false and sets *error (the message the user sees) when it
// fails; it must not touch a widget.
void start(QObject* context, std::function<bool(QString* error)> write,
           std::function<void(bool ok, const QString& error)> done);

// True from start until its done has run (or been dropped), for any write.
bool busy();

// Blocks until every write has ended, then runs the done of each that has
// not run yet, in order: afterwards every write asked for so far has been
// written and reported. For the paths that must not go on while a write is
// outstanding: a synchronous save, which must land last, and closing the
// document, whose prompt must know what was saved. Event-loop thread only.
void waitForWrites();

}  // namespace DocumentWrites
