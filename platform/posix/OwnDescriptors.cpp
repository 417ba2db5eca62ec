/*
 * Moves a descriptor on 0, 1 or 2 up to a close-on-exec number above them.
 */
#include "platform/posix/OwnDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

int MoveAboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace platform
