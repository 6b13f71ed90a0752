// Starting a child process that goes on to exec at once. The child borrows
// this process's memory until its exec while the parent waits, so nothing of
// the parent is copied for it and it runs without waiting for the parent to
// give up the processor.
#pragma once

#include <sys/types.h>

using ChildProcessStart = void (*)(void* context);

// Runs `start(context)` in a new process and returns its pid once that
// process has called exec or _exit, or -1 with errno set. The child starts
// with every signal at its default disposition and the caller's signal mask.
// Until its exec it shares this process's memory: `start` makes only
// async-signal-safe calls, writes none of the caller's data (its locals are
// on a stack of its own) and ends in exec or _exit. One thread at a time.
pid_t StartChildProcess(ChildProcessStart start, void* context);
