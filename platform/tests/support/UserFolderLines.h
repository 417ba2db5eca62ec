#pragma once
// The lines a run says once on the terminal when the check before a save
// finds its user folder changed, as the tests expect them.

#include <string>

namespace platform {

// Nothing more is saved: `what` says why, as the line says it after the
// folder ("may be in use by another copy (Novaliths.lock was replaced)").
inline std::string SavesEndLine(const std::string& folder, const std::string& what) {
  return "The user folder " + folder + " " + what + "; nothing more will be saved this run.\n";
}

// Nothing stood at the folder's path: it was made again, and saves go on.
inline std::string MadeAgainLine(const std::string& folder) {
  return "The user folder " + folder + " was removed or moved away; it was made again.\n";
}

// A folder the run held before stood at the folder's path again: saves go
// on in it.
inline std::string PutBackLine(const std::string& folder) {
  return "The user folder " + folder + " that was moved away is back in its place; saves go on in it.\n";
}

}  // namespace platform
