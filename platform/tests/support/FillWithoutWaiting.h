#pragma once
// Fills a pipe, socket or terminal side until it takes no more bytes, for a
// test that needs a stream whose next blocking write would wait: the fill
// itself must never wait, or the test would hang before it starts.

#include <fcntl.h>
#include <unistd.h>

namespace platform {

// Writes zeros to fd until a write without waiting takes nothing, first in
// whole blocks and then byte by byte so that no room is left over. The
// descriptor blocks again afterwards, as it came. Only for a description
// nobody else shares: its flags change for the moment of the fill. False
// when the flags could not be read, changed or put back.
inline bool FillWithoutWaiting(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const char bytes[4096] = {};
  while (write(fd, bytes, sizeof bytes) > 0 || write(fd, bytes, 1) > 0) {
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace platform
