#pragma once
// Every file name the program opens passes through here: names written for a
// case-insensitive file system with "\" separators find their files on a
// case-sensitive one.
#include <string>
#include <string_view>

namespace platform {

// Turns every "\" into "/".
std::string ToForwardSlashes(std::string_view path);

// Whether two names (or paths, or keys) are the same but for the case of
// their letters, as the design's names are on the disk they were written for.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The on-disk name of a path: "\" becomes "/", a run of "/" one, and every
// component that does not exist under its exact name is matched against its
// folder ignoring case.
// Components that match nothing are kept as written (a file about to be
// created), as is everything after them.
std::string ResolvePath(std::string_view path);

}  // namespace platform
