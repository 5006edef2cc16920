#include "picture/DocumentIdentity.h"

namespace DocumentIdentity {

namespace {
Ticket identity = 1;
std::uint64_t latestOpen = 0;
}  // namespace

Ticket current() { return identity; }

Ticket renew() { return ++identity; }

bool isCurrent(Ticket ticket) { return ticket == identity; }

OpenTicket askToOpen() { return {identity, ++latestOpen}; }

bool openMayApply(const OpenTicket& ticket) { return ticket.open == latestOpen && isCurrent(ticket.document); }

}  // namespace DocumentIdentity
