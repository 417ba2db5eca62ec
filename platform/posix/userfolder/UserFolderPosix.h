#pragma once
// What the writers of the player's files ask of the user folder through
// descriptors, beside UserFolder.h.

#include <string>
#include <string_view>

#include "platform/posix/Descriptor.h"

namespace platform {

// The folder a run whose saves a lock guards holds, for a path in it: a
// descriptor of its own of that folder, and the path below it in outBelow.
// outInside tells whether the path lies in that folder at all: unopened for
// a path elsewhere, or where no lock guards the saves, and, with outInside
// set and errno, where no descriptor could be had. Asked right after the
// check before a save, which found that folder at its path.
Descriptor HeldFolderFor(std::string_view folderPath, std::string& outBelow, bool& outInside);

}  // namespace platform
