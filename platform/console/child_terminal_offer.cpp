/*
 * Keeps the offer and the presenting flag apart, so either may be set first.
 */
#include "platform/console/child_terminal_offer.h"

namespace {
// Borrowed, never freed here; null until an offer is made.
const ChildTerminalOffer* offered = nullptr;
bool presenting = false;
}  // namespace

void OfferChildTerminal(const ChildTerminalOffer* offer) {
  offered = offer;
}

void MarkConsolePresenting(bool on) {
  presenting = on;
}

const ChildTerminalOffer* ChildTerminalOffered() {
  return presenting ? offered : nullptr;
}
