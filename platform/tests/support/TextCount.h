#pragma once
// How often a piece of text stands in a longer one (a line the terminal
// must show once, say), overlapping places counted.

#include <string_view>

namespace platform {

inline int CountOf(std::string_view text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace platform
