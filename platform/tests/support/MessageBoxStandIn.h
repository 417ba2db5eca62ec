#pragma once
// A box shown by something else than the box process, for tests: the
// stand-in runs in a forked child of the program, as the box process would,
// and returns what a box process reports (the kBox... values of
// MessageBoxProcess.h); it may also never return, as a box nobody answers.

#include "platform/MessageBox.h"
#include "platform/MessageBoxProcess.h"

namespace platform {

using MessageBoxStandIn = char (*)(MessageBoxButtons buttons);

// Installs the stand-in (null: the box process again); returns the previous one.
MessageBoxStandIn SetMessageBoxStandIn(MessageBoxStandIn standIn);

}  // namespace platform
