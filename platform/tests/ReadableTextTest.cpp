// Text from another process made fit for one terminal line.

#include <gtest/gtest.h>

#include <string>

#include "platform/ReadableText.h"

namespace {

using platform::CharacterBoundary;
using platform::ReadableText;

TEST(ReadableText, KeepsCharactersAndMarksControlsAndBrokenBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::string readable;
  };
  // The readable text keeps every well-formed printable character byte for byte, multi-byte ones
  // included, and empty input gives empty output.
  const Case cases[] = {
      {"plain words", "no X display answers at \":9\"", "no X display answers at \":9\""},
      {"characters of two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a line break and a tab", "one\ntwo\tthree", "one?two?three"},
      {"an escape sequence", "\x1B[2Jgone", "?[2Jgone"},
      {"a C1 control",
       "a\xC2\x9B"
       "b",
       "a?b"},
      {"delete",
       "a\x7F"
       "b",
       "a?b"},
      {"a character cut short at the end", "caf\xC3", "caf?"},
      {"a four-byte character cut short", "x\xF0\x9F\x98", "x???"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"a form too long", "\xC0\xAF", "??"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"past the last character", "\xF4\x90\x80\x80", "????"},
      {"a byte no character starts with", "\xFF", "?"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableText(c.text), c.readable) << c.name;
}

// CharacterBoundary gives the longest prefix of at most limit bytes that does not split a
// character.
TEST(ReadableText, ACutKeepsWholeCharacters) {
  struct Case {
    const char* name;
    std::string text;
    size_t limit;
    size_t kept;
  };
  const std::string euros = "\xE2\x82\xAC\xE2\x82\xAC";  // two characters of three bytes
  // With euros, a limit of 4 or 5 falls back to 3, and 2 falls back to 0. A run of lone
  // continuation bytes, which has no lead byte to return to, is cut at the limit itself.
  const Case cases[] = {
      {"shorter than the limit", "abc", 8, 3},
      {"at the limit", "abc", 3, 3},
      {"between characters", euros, 3, 3},
      {"after the first byte of a character", euros, 4, 3},
      {"after the second byte of a character", euros, 5, 3},
      {"inside the first character", euros, 2, 0},
      {"plain bytes", "abcdef", 4, 4},
      {"continuation bytes only", "\x80\x80\x80\x80\x80\x80", 5, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterBoundary(c.text, c.limit), c.kept) << c.name;
}

}  // namespace
