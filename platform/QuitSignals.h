#pragma once
// The signals that ask the program to end: a closed terminal (SIGHUP),
// Ctrl+C (SIGINT) and kill (SIGTERM). Each only leaves a request behind,
// which the event poll turns into one Quit event, so the program shuts down
// as a quit does, wherever it was: in play, starting up, or waiting for a
// message box. A signal ignored when the program started (a hang-up under
// nohup, Ctrl+C for a job started in the background) stays ignored. Lines
// written to a terminal or pipe that has gone fail quietly instead of ending
// the program (SIGPIPE is ignored).

namespace platform {

// Installs the handling; once per process, later calls do nothing.
void TreatQuitSignalsAsQuit();

// True while a quit signal has come and nobody has taken the request. It
// also empties the wake-up descriptor, so a poll on it sleeps again until
// the next signal.
bool QuitRequested();

// Takes the request: true once for any number of signals since the last take.
bool TakeQuitRequest();

// True once a quit signal has come, for the rest of the process: nobody
// takes it, and asking changes nothing. For a wait that must not outlast
// the program's end (a write to a terminal that takes nothing), wherever
// the request itself has gone.
bool QuitSignalHasCome();

// A descriptor that becomes readable when a quit signal comes, for a wait
// that must end then (poll it, then ask QuitRequested); -1 before the
// handling is installed.
int QuitWakeUpDescriptor();

}  // namespace platform
