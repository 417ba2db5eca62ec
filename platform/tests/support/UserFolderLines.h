#pragma once
// The lines a run says once on the terminal when the check before a save
// finds a folder it guards changed (the user folder, or the registry
// store's folder), as the tests expect them.

#include <string>

namespace platform {

// How the lines name a guarded folder, what its take did, and what they
// say is lost once the run keeps out of it.
struct FolderLines {
  const char* named;
  const char* taken;
  const char* noMore;
};
inline constexpr FolderLines kUserFolderLines{"The user folder ", "locked", "nothing more will be saved this run"};
inline constexpr FolderLines kStoreFolderLines{"The registry store's folder ", "used",
                                               "the registry store will not be saved this run"};

// Nothing more is saved: `what` says why, as the line says it after the
// folder ("may be in use by another copy (Novaliths.lock was replaced by a file)").
inline std::string SavesEndLine(const std::string& folder, const std::string& what,
                                const FolderLines& lines = kUserFolderLines) {
  return lines.named + folder + " " + what + "; " + lines.noMore + ".\n";
}

// Nothing stood at the folder's path: it was made again, and saves go on.
inline std::string MadeAgainLine(const std::string& folder, const FolderLines& lines = kUserFolderLines) {
  return lines.named + folder + " was removed or moved away; it was made again.\n";
}

// A folder the run held before stood at the folder's path again: saves go
// on in it.
inline std::string PutBackLine(const std::string& folder, const FolderLines& lines = kUserFolderLines) {
  return lines.named + folder + " that was moved away is back in its place; saves go on in it.\n";
}

}  // namespace platform
