#pragma once
// The terminal: the debugger output (standard error) and the standard
// output. What the engine and its readers print there was seen by nobody on
// the platform the game was designed for; here the terminal belongs to the
// player. So it shows warnings and errors, and every line only while the
// developer switch ("-dev") is on. The log channels and their files keep
// their lines whatever the terminal shows.

namespace platform {

// How much a line matters to the player, said where the line is written.
enum class Severity : unsigned char { Info, Warning, Error };

// The developer switch: every line (true) or warnings and errors only (false,
// the start).
void SetTerminalShowsEveryLine(bool every);
bool TerminalShowsEveryLine();
// True when a line of this severity reaches the terminal now.
bool TerminalShows(Severity severity);

// Both streams often end in one file, pipe or terminal ("-dev >file 2>&1"):
// every line goes out whole, in one write, when its line end is written, so
// the lines of the two streams come out in the order they were finished and
// never cut into each other, whichever threads write them. (To a pipe or a
// terminal, a write takes at most PIPE_BUF bytes, so that one never waits
// where a quit cannot free it: a line longer than that goes out in several,
// which no other line of the program's comes between.) A piece without
// a line end waits, apart from other threads' pieces, for the rest of its
// line, for FlushTerminal, for the end of its thread, or for the end of the
// process: an exit, an abort or a fatal signal (a crash).
// A terminal that takes nothing (a pager at its prompt, output paused with
// Ctrl+S) holds a write for as long as it likes, as it would any program's,
// until a quit signal has come (see QuitSignals.h): from then on it has a
// short while in all to take what is still written, and what it does not
// take is dropped, so the program ends. A crash waits only a moment for it.
// Any thread may write; a signal handler may not.

// Writes the text as it is (no line end added) to standard error, when the
// terminal shows the severity.
void DebugOutput(const char* text, Severity severity = Severity::Info);
// Writes the text as it is to the standard output, when the terminal shows
// the severity.
void StandardOutput(const char* text, Severity severity = Severity::Info);
// Sends the pieces of unfinished lines, every thread's, as they are: for a
// process about to end without running its exit handlers.
void FlushTerminal();

// Gives each standard stream the program was started without (">&-",
// "2>&-") /dev/null, before the program opens anything: the next descriptor
// it opened for itself (its lock file, its display connection) would
// otherwise take the stream's number and the terminal's lines with it.
// Where /dev/null cannot be opened (an empty /dev), a descriptor that can be
// neither read nor written holds the number, and the stream is never written.
void OpenMissingStandardStreams();

}  // namespace platform
