#pragma once
// The program's own descriptors keep off the numbers of the standard streams
// (0 to 2): a stream the program was started without (">&-") lends its
// number to the next descriptor opened, and what is then written to the
// stream (the terminal's lines, a library's messages) would go into it.

namespace platform {

// The same open file under a number above the standard streams', kept from
// programs the process starts (fd itself when it stands there already, and
// -1 when it is -1); -1 when no such number is free. The old number is closed.
int MoveAboveStandardStreams(int fd);

}  // namespace platform
