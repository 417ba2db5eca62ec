#include "platform/posix/ParentDeath.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

void EndWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the order was given sends nothing: the child
  // then belongs to another process already.
  if (getppid() != parent) raise(SIGKILL);
}

}  // namespace platform
