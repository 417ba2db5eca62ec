#pragma once
// Requests about the window of the current GL context, made on the game's
// own X connection (SDL's), as the game's own code would make them: an
// error the server answers goes to the error handler the game installed.

namespace platform {

// Unmaps the window and asks the server to give it the keyboard focus,
// which it refuses for a window nobody sees (BadMatch), then waits for the
// answer. False when the current window is not an X window.
bool FocusTheCurrentWindowUnmapped();

}  // namespace platform
