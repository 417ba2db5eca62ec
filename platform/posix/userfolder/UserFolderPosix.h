#pragma once
// What the writers of the player's files ask of the user folder through
// descriptors, beside UserFolder.h.

#include <string>
#include <string_view>

#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// The folder a run whose saves a lock guards holds, for a path in it, as
// its walk reached it (a descriptor of its own, and whom the walk acted as
// there), and the path below it in outBelow. outInside tells whether the
// path lies in that folder at all: unopened for a path elsewhere, or where
// no lock guards the saves, and, with outInside set and its error, where no
// descriptor could be had. Asked right after the check before a save, which
// found that folder at its path.
WalkedFolder HeldFolderFor(std::string_view folderPath, std::string& outBelow, bool& outInside);

// Whether the path lies in the user folder (or is the folder): its folders
// are the program's to make, wherever a save finds them missing.
bool LiesInUserFolder(std::string_view path);

}  // namespace platform
