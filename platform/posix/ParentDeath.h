#pragma once
// A child that must not outlive what started it (a message box, say), even
// when that ends by SIGKILL and can kill nothing itself: the kernel kills
// the child then.

#include <sys/types.h>

namespace platform {

// Called in a child just after fork(), with the pid of the process that
// forked it, read before the fork: from then on the kernel sends the child
// SIGKILL when the thread that forked it ends (as it does when its process
// ends, however), and a parent that already ended before the call kills
// the child at once. So the forking thread must outlive the child's use.
// The order stays through an exec of a program that gains no privileges.
// Async-signal-safe.
void EndWithParent(pid_t parent);

}  // namespace platform
