#include "platform/console/child_terminal_offer.h"

namespace {
const ChildTerminalOffer* offered = nullptr;
}  // namespace

const ChildTerminalOffer* ChildTerminalOffered() {
  return offered;
}

void OfferChildTerminal(const ChildTerminalOffer* offer) {
  offered = offer;
}
