// Inside platform/dos: starting the short-lived threads that read and sort
// large directories.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <system_error>

// Runs `start`, which starts threads, with every signal blocked: the threads
// take that mask with them, so a signal still reaches only the program's
// own thread (its handlers are the program's business). A thread the host
// refuses ends `start` early; the caller does that thread's work itself.
template <typename Start>
void StartQuietThreads(Start&& start) {
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    start();
  } catch (const std::system_error&) {
    // No more threads to be had.
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}
