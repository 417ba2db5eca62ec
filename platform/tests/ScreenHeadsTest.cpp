// Which head of the screen a window belongs to, and where a head alone
// holds a window, for heads one beside the other and heads that overlap.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/ScreenHeads.h"

namespace platform {
namespace {

const SDL_Rect kScreen{0, 0, 1024, 768};
const SDL_Rect kCloned{0, 0, 800, 600};         // a smaller head at the same corner
const SDL_Rect kBeside{1024, 0, 1280, 1024};    // a head to the right of kScreen
const SDL_Rect kOverlapping{900, 0, 800, 600};  // a head reaching into kScreen's right edge

TEST(ScreenHeads, AWindowBelongsToTheLargestHeadHoldingItsCentre) {
  struct Case {
    const char* name;
    std::vector<SDL_Rect> heads;
    SDL_Rect window;
    int head;
  };
  const Case cases[] = {
      {"one head", {kScreen}, {0, 0, 1024, 768}, 0},
      {"beside: the centre on the left", {kScreen, kBeside}, {100, 100, 640, 480}, 0},
      {"beside: the centre on the right", {kScreen, kBeside}, {1100, 100, 640, 480}, 1},
      {"beside: across the edge, the centre on the right", {kScreen, kBeside}, {800, 0, 640, 480}, 1},
      {"beside: the centre on the edge belongs to the right", {kScreen, kBeside}, {704, 0, 640, 480}, 1},
      {"cloned: the centre in both, the larger listed first", {kScreen, kCloned}, {0, 0, 1024, 768}, 0},
      {"cloned: the centre in both, the smaller listed first", {kCloned, kScreen}, {0, 0, 1024, 768}, 1},
      {"cloned: the centre in the larger alone", {kCloned, kScreen}, {850, 650, 100, 100}, 1},
      {"overlapping: the centre in the smaller alone", {kScreen, kOverlapping}, {1100, 100, 400, 300}, 1},
      {"the centre on no head: the nearest", {kScreen, kBeside}, {2400, 1100, 200, 200}, 1},
      {"no heads", {}, {0, 0, 640, 480}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaOfWindow(c.heads, c.window), c.head) << c.name;
  }
}

int64_t AreaOf(const SDL_Rect& rect) { return static_cast<int64_t>(rect.w) * rect.h; }

// The part found lies in its head and touches no other; how large it is
// (0: none is found).
TEST(ScreenHeads, TheUncoveredPartOfAHeadTouchesNoOther) {
  struct Case {
    const char* name;
    std::vector<SDL_Rect> heads;
    int head;
    int64_t area;
  };
  const Case cases[] = {
      {"one head: all of it", {kScreen}, 0, 1024 * 768},
      {"beside: all of it", {kScreen, kBeside}, 1, 1280 * 1024},
      {"cloned to a smaller head: the larger strip beside it", {kScreen, kCloned}, 0, 1024 * 168},
      {"the smaller head of a clone: none", {kScreen, kCloned}, 1, 0},
      {"cloned at the same size: none", {kScreen, kScreen}, 0, 0},
      {"overlapping at one edge", {kScreen, kOverlapping}, 0, 900 * 768},
      {"two heads cut into it", {kScreen, kCloned, kOverlapping}, 0, 1024 * 168},
      {"no such head", {kScreen}, 1, 0},
  };
  for (const Case& c : cases) {
    SDL_Rect part{};
    const bool found = UncoveredPart(c.heads, c.head, &part);
    EXPECT_EQ(found, c.area > 0) << c.name;
    if (!found) continue;
    EXPECT_EQ(AreaOf(part), c.area) << c.name;
    SDL_Rect inside;
    ASSERT_EQ(SDL_IntersectRect(&part, &c.heads[c.head], &inside), SDL_TRUE) << c.name;
    EXPECT_EQ(AreaOf(inside), c.area) << c.name << ": within its head";
    for (size_t other = 0; other < c.heads.size(); ++other) {
      if (static_cast<int>(other) == c.head) continue;
      EXPECT_EQ(SDL_HasIntersection(&part, &c.heads[other]), SDL_FALSE) << c.name << ": head " << other;
    }
  }
}

}  // namespace
}  // namespace platform
