#pragma once
// Which document a worker's result belongs to. Open, Save and Export run on
// workers while the user goes on; by the time one ends, the document it was
// asked for may have been closed and another made in the same window.
// Making a document (also by an open that succeeded) or closing one gives a
// new identity; a worker takes the identity current when it was asked for,
// and its result changes the document only while that identity is still
// current.
//
// Event-loop thread only.

#include <cstdint>

namespace DocumentIdentity {

using Ticket = std::uint64_t;

// The identity of the document open now (or of "none open").
Ticket current();

// A document was made or the document closed: every ticket taken before is
// stale from now on. Returns the new identity.
Ticket renew();

// The one rule every worker's result follows: it may change the document
// only while this is true.
bool isCurrent(Ticket ticket);

// An open asked for. Until its picture is read the document shown stays
// the document (an open that fails leaves it as it was), so asking does
// not renew the identity; the open carries it and its own place among the
// opens asked for.
struct OpenTicket {
  Ticket document;
  std::uint64_t open;
};
OpenTicket askToOpen();

// The picture read by the open of ticket may become the document: no later
// open was asked for (the latest open wins, whether or not it succeeds)
// and no document was made or closed since it was asked for, but for the
// close that made way for an open (closedToMakeWay).
bool openMayApply(const OpenTicket& ticket);

// The document closed had the identity closed, and it closed to make way
// for an open's picture (the user was asked about unsaved changes then).
// Until a document is made, the opens asked for it may still apply: they
// were asked to replace it, and the latest of them wins.
void closedToMakeWay(Ticket closed);

}  // namespace DocumentIdentity
