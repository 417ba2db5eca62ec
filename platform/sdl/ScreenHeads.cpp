/*
 * Finds the screen heads a window may sit on, which head it belongs to, and a part of that head no
 * other head covers. WindowManagerHeads reads Xinerama's screens through the window's own X
 * display and falls back to SDL's display bounds. AreaOfWindow ranks the areas by how far each
 * lies from the window's centre. UncoveredPart cuts every other area out of one and returns the
 * largest strip left.
 */
#include "platform/sdl/ScreenHeads.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

// The product is taken in 64 bits so that two large sides cannot overflow int.
int64_t AreaOf(const SDL_Rect& rect) { return static_cast<int64_t>(rect.w) * rect.h; }

// How far the point lies outside the rectangle, squared; 0 inside it.
int64_t DistanceSquared(const SDL_Rect& rect, const SDL_Point& point) {
  const auto outside = [](int at, int start, int length) -> int64_t {
    // The last cell inside is start + length - 1: with start 0 and length 100, at 105 gives 6, at
    // -3 gives 3, and 0 to 99 give 0.
    return at < start ? start - at : at >= start + length ? at - (start + length - 1) : 0;
  };
  const int64_t dx = outside(point.x, rect.x, rect.w);
  const int64_t dy = outside(point.y, rect.y, rect.h);
  return dx * dx + dy * dy;
}

// What is left of the part once the cut is taken away, as the largest
// rectangles beside the cut (above, below, left and right of it; those
// overlap at the corners).
void AddPiecesBeside(const SDL_Rect& part, const SDL_Rect& cut, std::vector<SDL_Rect>& pieces) {
  // A strip whose width or height comes out zero or negative means the cut reaches that edge of
  // the part. The check below drops it: for a part {0,0,100,100} cut by {0,0,50,100}, only the
  // right strip {50,0,50,100} stays.
  const SDL_Rect beside[] = {
      {part.x, part.y, part.w, cut.y - part.y},
      {part.x, cut.y + cut.h, part.w, part.y + part.h - (cut.y + cut.h)},
      {part.x, part.y, cut.x - part.x, part.h},
      {cut.x + cut.w, part.y, part.x + part.w - (cut.x + cut.w), part.h},
  };
  for (const SDL_Rect& piece : beside) {
    if (piece.w > 0 && piece.h > 0) pieces.push_back(piece);
  }
}

}  // namespace

std::vector<SDL_Rect> DisplayBounds() {
  // A negative count (SDL's failure) is clamped to zero, which gives an empty list.
  std::vector<SDL_Rect> bounds(std::max(SDL_GetNumVideoDisplays(), 0));
  for (size_t d = 0; d < bounds.size(); ++d) SDL_GetDisplayBounds(static_cast<int>(d), &bounds[d]);
  return bounds;
}

std::vector<SDL_Rect> WindowManagerHeads(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version filled in here, so this must come first.
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    int firstEvent = 0;
    int firstError = 0;
    if (XineramaQueryExtension(display, &firstEvent, &firstError) == True && XineramaIsActive(display) == True) {
      int count = 0;
      XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
      std::vector<SDL_Rect> heads;
      for (int i = 0; screens != nullptr && i < count; ++i) {
        heads.push_back(SDL_Rect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
      }
      if (screens != nullptr) XFree(screens);
      // An empty Xinerama list falls back to SDL's displays, as a missing extension does.
      if (!heads.empty()) return heads;
    }
  }
  return DisplayBounds();
}

int AreaOfWindow(const std::vector<SDL_Rect>& areas, const SDL_Rect& place) {
  const SDL_Point centre{place.x + place.w / 2, place.y + place.h / 2};
  // The nearest first; of those that hold the centre, the largest.
  const auto rank = [&centre](const SDL_Rect& area) {
    const int64_t distance = DistanceSquared(area, centre);
    // Pairs compare distance first. Among the areas holding the centre, the negated area puts the
    // larger one first, so a 1920x1080 head beats a 1024x768 clone at the same corner. min_element
    // keeps the first of equal ranks.
    return std::pair(distance, distance == 0 ? -AreaOf(area) : 0);
  };
  const auto found = std::ranges::min_element(areas, {}, rank);
  return found == areas.end() ? -1 : static_cast<int>(found - areas.begin());
}

bool UncoveredPart(const std::vector<SDL_Rect>& areas, int index, SDL_Rect* part) {
  if (index < 0 || index >= static_cast<int>(areas.size())) return false;
  std::vector<SDL_Rect> pieces{areas[index]};
  // Each other area splits every piece still left, and the loop stops once nothing remains.
  for (int other = 0; other < static_cast<int>(areas.size()) && !pieces.empty(); ++other) {
    if (other == index) continue;
    std::vector<SDL_Rect> left;
    for (const SDL_Rect& piece : pieces) {
      SDL_Rect cut;
      if (SDL_IntersectRect(&piece, &areas[other], &cut) == SDL_TRUE) {
        AddPiecesBeside(piece, cut, left);
      } else {
        left.push_back(piece);
      }
    }
    pieces = std::move(left);
  }
  if (pieces.empty()) return false;
  *part = *std::ranges::max_element(pieces, {}, AreaOf);
  return true;
}

}  // namespace platform
