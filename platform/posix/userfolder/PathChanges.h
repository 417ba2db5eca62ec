#pragma once
// What became of the folders of a path walked once, read off that walk and
// the path walked again: which still stand where they stood, which went,
// and how. Nothing here looks at the path itself: the first walk holds each
// of its folders open, and the second shows what stands at each name now.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// Why nothing is made nor saved where the path now leads onto another disk.
inline constexpr const char* kDiskLeft = "its disk is no longer at its path";

// What became of a folder held open that is no longer at its path.
enum class Went { Removed, MovedAway, Unknown };

// Removed where no name is left to the folder open at the descriptor. A file
// system that finds it gone (FUSE finds folders by their path, NFS answers
// stale) cannot tell a folder removed from one moved away below it, nor can
// an error of the disk.
Went WhatBecameOf(int folder);

// The place in walked of the first folder that does not stand where it
// stood in the path walked again (now); walked.size() where all do.
size_t FirstChanged(const std::vector<WalkedFolder>& walked, const FolderWalk& now);

// Whether the folders that no longer stand where they stood, from the place
// `changed` down, went with their disk: one was a disk's own folder, or
// another disk (not a link to one) stands in one's place.
bool DiskLeftItsPath(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t changed);

// Where a link stands now in the place of a folder above the last one
// walked (reached, or where the walk again stopped): "the folder <path> of
// its path was replaced by a link to <where it leads>"; empty where none
// does.
std::string LinkInAFoldersPlace(const std::vector<WalkedFolder>& walked, const FolderWalk& now);

// Where the last folder walked, with nothing at its path now (the path
// walked again stopped at ENOENT or ENOTDIR), is made again: the place in
// walked of the nearest folder of the path that still stands where it stood
// (outStart) and the names below it to make (outBelow), each folder of
// which was removed, on that folder's disk. False, with the reason, where
// none may be made: the path was a link, or a folder of it now is one, or
// leads onto another disk, or a folder of it was moved away.
bool WhereToMakeAgain(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t& outStart,
                      std::string& outBelow, std::string& outReason);

}  // namespace platform
