#include "picture/DocumentIdentity.h"

namespace DocumentIdentity {

namespace {
Ticket identity = 1;
}  // namespace

Ticket current() { return identity; }

Ticket renew() { return ++identity; }

bool isCurrent(Ticket ticket) { return ticket == identity; }

}  // namespace DocumentIdentity
