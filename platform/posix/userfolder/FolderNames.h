#pragma once
// The names an open folder holds: found ignoring case, as the program's
// names were written for a disk that ignores it, and listed by a pattern.

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/posix/Descriptor.h"

namespace platform {

// The open folder open for reading (listed, locked, made to last): a copy
// of a descriptor that reads already, else the folder opened again from one
// that only names it (a walk holds those). Unopened, with errno, where it
// may not be read.
Descriptor OpenForReading(int folder);

// Whether the open folder holds no name at all (it can be read, and lists
// nothing but itself and its parent).
bool HoldsNothing(int folder);

// The name as the open folder holds it: the name itself when anything stands
// there under it (a link included), else the smallest name there that
// matches it ignoring case (so the choice does not depend on the folder's
// order), else the name itself.
std::string NameInFolder(int folder, const std::string& name);

// Lists the names in the open folder that match the pattern as
// SearchDirectory does (wildcards, ignoring case, no names beginning with
// "."), sorted. False when the folder cannot be read.
bool ListFolder(int folder, std::string_view namePattern, std::vector<DirectoryEntry>& outEntries);

}  // namespace platform
