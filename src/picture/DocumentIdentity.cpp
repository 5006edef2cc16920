#include "picture/DocumentIdentity.h"

namespace DocumentIdentity {

namespace {
Ticket identity = 1;
std::uint64_t latestOpen = 0;
// The document that closed to make way for an open, and the identity
// current from that close on.
Ticket madeWayFor = 0, madeWayAs = 0;
}  // namespace

Ticket current() { return identity; }

Ticket renew() { return ++identity; }

bool isCurrent(Ticket ticket) { return ticket == identity; }

OpenTicket askToOpen() { return {identity, ++latestOpen}; }

bool openMayApply(const OpenTicket& ticket) {
  const bool closedForIt = madeWayFor != 0 && ticket.document == madeWayFor && isCurrent(madeWayAs);
  return ticket.open == latestOpen && (isCurrent(ticket.document) || closedForIt);
}

void closedToMakeWay(Ticket closed) {
  madeWayFor = closed;
  madeWayAs = identity;
}

}  // namespace DocumentIdentity
