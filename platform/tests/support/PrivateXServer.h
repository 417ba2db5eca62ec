#pragma once
// A private X server (Xvfb) for a test that needs a real display to lose:
// started on a display number it picks itself, so it never meets another
// test's or another engineer's, and ended with the test however it ends.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/support/TempFolder.h"

namespace platform {

// What a test says when SDL's message box never came up on its private X
// server: SDL's X11 box draws with the server's core fonts, and a server
// that went takes the box with it.
inline constexpr char kNoBoxCameUp[] =
    "no box came up on the private X server: check that the X server's core fonts are installed (Debian's "
    "xfonts-base, which scripts/install-deps.sh installs) and that Xvfb starts and keeps running\n";

class PrivateXServer {
 public:
  // Starts Xvfb with one screen of that size ("WIDTHxHEIGHTxDEPTH") and
  // waits until it accepts clients (for a bounded time: see WhyNotStarted).
  explicit PrivateXServer(const char* screen = "1024x768x24");
  // The same, with the fonts of this font path only: "built-ins" leaves the
  // server the few built into it, as on a machine without the core fonts
  // (SDL's box then cannot be drawn).
  PrivateXServer(const char* screen, const char* fontPath);
  // Starts Xvfb with a screen of each size, joined by Xinerama into one
  // screen of as many heads (and the fonts of the font path when given).
  // Xvfb puts every head at the corner: the heads overlap, as a display
  // cloned to a smaller one does.
  explicit PrivateXServer(const std::vector<std::string>& heads, const char* fontPath = nullptr);
  ~PrivateXServer();
  // The desktop a device test plays on: a server of these heads (and the
  // fonts of the font path when given) whose windows a window manager
  // frames, every later start of SDL's video pointed at it. Null, with the
  // reason, when the server or its window manager could not start.
  static std::unique_ptr<PrivateXServer> StartDesktop(const std::vector<std::string>& heads, const char* fontPath,
                                                      std::string* whyNot);
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool Started() const { return pid_ > 0; }
  // Why the server did not start, or did not say in time that it had.
  const std::string& WhyNotStarted() const { return whyNotStarted_; }
  // Starts a window manager on the server (Debian's openbox, which
  // scripts/install-deps.sh installs), as every desktop has one: it frames
  // the windows that open. Waits until it serves requests, so that a window
  // mapped afterwards is framed and mapped at once; false, with why, when it
  // could not start or did not serve in time. It ends with the server.
  bool StartWindowManager(std::string* whyNot);
  // The display's name (":N").
  const std::string& Name() const { return name_; }
  // Points every later start of SDL's video at this server (the x11
  // driver, no Wayland).
  void PointVideoHere() const;
  // Ends the server, as a session's end does, and waits for its end: every
  // client's connection breaks. A window manager ends first.
  void Kill();
  // The window helpers below each use a connection of their own, and touch
  // nothing of the process's (Xlib's error handler, say, which a game
  // running in the same process relies on), so any thread may call them.
  // A window that goes while they look at it (a box closing) is no error.
  // A top-level window is a program's own: the root's child, or where a
  // window manager framed it, the window in the frame.

  // Destroys every top-level window with this title, as another program
  // closing it does (xdotool windowclose); the number destroyed.
  int DestroyWindowsTitled(const char* title) const;
  // Kills the X client of every top-level window with this title, as
  // another program does (xdotool windowkill): the client's connection
  // breaks. The number of windows whose client was killed.
  int KillClientsOfWindowsTitled(const char* title) const;
  // The number of top-level windows with this title.
  int CountWindowsTitled(const char* title) const;
  // Waits until exactly count top-level windows have this title (a box up,
  // or gone with 0); false when the time ran out first.
  bool WaitForWindowsTitled(const char* title, int count, std::chrono::milliseconds timeout) const;
  // Presses and releases the key (an X key symbol, XK_Return say) in every
  // top-level window with this title, as a player would; the number of
  // windows pressed in.
  int PressKeyInWindowsTitled(const char* title, unsigned long keySymbol) const;

  // Where a window with this title shows on the screen, with all a window
  // manager put around it: the top-level window that holds it (its frame),
  // or the window itself where nobody framed it. False when none shows (a
  // window made but not mapped, or none).
  struct Outline {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  bool OutlineOfWindowTitled(const char* title, Outline* outline) const;

 private:
  // Ends the window manager, if one runs, and waits for its end (killing it
  // when it does not end in time).
  void EndWindowManager();

  pid_t pid_ = -1;
  std::string name_;
  std::string whyNotStarted_;
  pid_t windowManager_ = -1;
  // The window manager's own files (its log), gone with the server.
  std::unique_ptr<ScopedTempFolder> windowManagerHome_;
};

}  // namespace platform
