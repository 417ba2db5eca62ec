#pragma once
// How the readers and writers of the player's files reach the folder a file
// lies in: from the user folder a lock holds, where the file lies in it.

#include <string>
#include <string_view>

#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// The folder a file of the path lies in, walked as WalkFolders walks, with
// the file's name there (as the folder spells it) in outName. A path in the
// user folder of a run whose saves a lock guards is walked from the folder
// the lock holds, which the caller's check before the write has just found
// at its path (outHeld says so); any other from the root, or from the
// working directory for a relative path. On failure, outReason has "cannot
// make the folder <folder>: <why>" when making, else the stop's reason, and
// errno the stop's error. The caller keeps an ActingScope for as long as it
// works in what the walk reached.
FolderWalk OpenFolderOf(const std::string& onDisk, MissingFolders missing, std::string& outName,
                        std::string* outReason = nullptr, bool* outHeld = nullptr);

}  // namespace platform
