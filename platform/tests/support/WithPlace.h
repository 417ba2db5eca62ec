#pragma once
// Expected lines written once for every scratch place: "@" in the text
// stands for the place a row or case made its files in.

#include <string>

namespace platform {

// The text with every "@" in it replaced by the place.
inline std::string WithPlace(std::string text, const std::string& place) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + place.size()))
    text.replace(at, 1, place);
  return text;
}

}  // namespace platform
