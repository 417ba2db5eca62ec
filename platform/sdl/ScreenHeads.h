#pragma once
// The heads of the screen (its monitors, as the window manager places
// windows on them) and which of them a window belongs to. Heads may
// overlap: a laptop's screen cloned to a smaller projector is two heads at
// the same corner, and SDL and the window manager may each take the
// smaller one for a window both hold.

#include <SDL2/SDL.h>

#include <vector>

namespace platform {

// The bounds of SDL's displays, in its order.
std::vector<SDL_Rect> DisplayBounds();

// The heads the window manager places the window's screen by: on X11 the
// Xinerama screens (which a server with RandR makes of its monitors too),
// elsewhere, or where the server has none, SDL's displays.
std::vector<SDL_Rect> WindowManagerHeads(SDL_Window* window);

// The area a window of this place belongs to: the largest area that holds
// its centre; where none does, the one nearest to the centre. -1 when there
// are no areas.
int AreaOfWindow(const std::vector<SDL_Rect>& areas, const SDL_Rect& place);

// A rectangle of areas[index] that no other area covers any of, the
// largest of those that lie beside the others; false when the others cover
// all of it.
bool UncoveredPart(const std::vector<SDL_Rect>& areas, int index, SDL_Rect* part);

}  // namespace platform
