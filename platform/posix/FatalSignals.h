#pragma once
// Last words before a crash: a program that ends by a fatal signal (a fault,
// an abort, an assertion, std::terminate) runs no exit handlers, so what it
// still holds for the terminal would be lost. The flush runs first, and then
// the signal goes on to the handling that was there before (the system's
// default, with its status and core, or a sanitizer's report), so the
// program ends as it would have ended without it.

namespace platform {

// Installs, once in the process, a handler for SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT that calls flush and then hands the signal on; in the
// sanitizer build, flush also runs when a sanitizer's report ends the
// program. The flush runs inside a signal handler: it must be
// async-signal-safe. Later calls change nothing.
void FlushOnFatalSignals(void (*flush)());

}  // namespace platform
