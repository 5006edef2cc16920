#pragma once
// Which document a worker's result belongs to. Open, Save and Export run on
// workers while the user goes on; by the time one ends, the document it was
// asked for may have been closed and another made in the same window.
// Making, opening or closing a document gives a new identity; a worker
// takes the identity current when it was asked for, and its result changes
// the document only while that identity is still current.
//
// Event-loop thread only.

#include <cstdint>

namespace DocumentIdentity {

using Ticket = std::uint64_t;

// The identity of the document open now (or of "none open").
Ticket current();

// A document was made, an open was asked for, or the document closed: every
// ticket taken before is stale from now on. Returns the new identity.
Ticket renew();

// The one rule every worker's result follows: it may change the document
// only while this is true.
bool isCurrent(Ticket ticket);

}  // namespace DocumentIdentity
