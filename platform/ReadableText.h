#pragma once
// Text another process wrote (a box process's reason, with the X server's
// name and SDL's words in it), made fit for one line on the terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text with its UTF-8 characters kept and every control character (a
// line break, an escape sequence's start) and every byte that is no part of
// a character (one cut short at the end among them) made a '?'.
std::string ReadableText(std::string_view text);

// How much of the text fits in at most limit bytes without cutting a UTF-8
// character in two.
size_t CharacterBoundary(std::string_view text, size_t limit);

}  // namespace platform
