#pragma once
// Watches the X connection SDL's video driver opened, and the program's
// window on it, which it also maps (nothing to do under another driver).

struct SDL_Window;

namespace platform {

// When SDL's video runs on X11, makes the loss of the X server end the
// program through EndAfterDisplayLoss instead of Xlib's exit(), whose static
// destructors would call into the dead connection.
void WatchForDisplayLoss();

// Makes an X error about the window end the program as a lost display does,
// instead of through Xlib's default report and exit(): as the window's
// destruction (by another program) when the error means it is gone, as a
// refused request, named, otherwise. Null, or a window about to be closed by
// the program itself: no window is watched.
void WatchWindowForDestruction(SDL_Window* window);

// Maps the watched window and waits, a while at most, for the map (SDL's
// own show waits with no end): false, told, when it has not come by then.
// Not asked to wait, false unless the window is mapped at once.
bool MapWatchedWindow(bool wait);

}  // namespace platform
