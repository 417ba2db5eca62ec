#include "platform/ReadableText.h"

namespace platform {
namespace {

// The length of the UTF-8 character at the start of the text, its code point
// put in code, or 0 when its bytes are not one (a stray continuation byte, a
// form too long, a surrogate, past U+10FFFF, or cut short).
size_t DecodeCharacter(std::string_view text, unsigned int& code) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  code = lead;
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || text.size() < length) return 0;
  code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // The least code point each length carries: below it, the form is too long.
  constexpr unsigned int kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string ReadableText(std::string_view text) {
  std::string readable;
  readable.reserve(text.size());
  while (!text.empty()) {
    unsigned int code = 0;
    const size_t length = DecodeCharacter(text, code);
    // Every control character: C0, delete and C1 (U+0080..U+009F), which
    // starts escape sequences on some terminals.
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    readable += length == 0 || control ? std::string_view("?") : text.substr(0, length);
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return readable;
}

size_t CharacterBoundary(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t end = limit;
  // Back over the continuation bytes of a character the limit cuts.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 && limit - end < 3) --end;
  return (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 ? limit : end;
}

}  // namespace platform
