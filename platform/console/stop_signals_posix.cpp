/*
 * Blocks signals and hands back the mask from before, so holds can nest if released in reverse
 * order.
 */
#include "platform/console/stop_signals_posix.h"

sigset_t HoldSignals(std::initializer_list<int> signals) {
  sigset_t held;
  sigset_t previous;
  sigemptyset(&held);
  for (int signal : signals) {
    sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, &previous);
  return previous;
}

void ReleaseSignals(const sigset_t& previous) {
  // Setting the whole mask keeps blocked what was blocked before the hold.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

sigset_t HoldStopSignals() {
  return HoldSignals({SIGTSTP, SIGCONT});
}

void ReleaseStopSignals(const sigset_t& previous) {
  ReleaseSignals(previous);
}
