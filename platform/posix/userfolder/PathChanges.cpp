#include "platform/posix/userfolder/PathChanges.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/userfolder/FileWrites.h"

namespace platform {
namespace {

// What stands at the name of that place of the path walked again, as that
// walk met it: the folder reached there, or something no folder was
// reached through where the walk stopped; st_mode 0 for nothing, nor
// anything below where it stopped.
WalkedFolder StandsAt(const FolderWalk& now, size_t level) {
  if (level < now.folders.size()) return now.folders[level];
  return level == now.folders.size() && now.Named() ? now.at : WalkedFolder();
}

std::string ReplacedByALink(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t level) {
  return "the folder " + walked[level].shown + " of its path was replaced by " + WhatStood(StandsAt(now, level));
}

// Why no folder below the place `start` that went may be made again: one
// of them was a link, or a link stands in one's place; empty where none.
std::string LinkOnTheWay(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t start) {
  const size_t last = walked.size() - 1;
  for (size_t level = start + 1; level < last; ++level) {
    const WalkedFolder& was = walked[level];
    const WalkedFolder is = StandsAt(now, level);
    // A link that leads nowhere now names itself.
    if (is.IsLink() && level == now.folders.size() && now.error == ENOENT) return Told(now);
    if (was.IsLink())
      return "its link " + was.shown +
             (is.atName.st_mode != 0 ? " no longer leads where it did" : " is no longer at its path");
    if (is.IsLink()) return ReplacedByALink(walked, now, level);
  }
  return std::string();
}

// Why a folder below the place `start` that went may not be made again:
// one of them was moved away (with what the player looks for in it), or
// whether it was removed cannot be told; empty where each was removed.
std::string MovedAway(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t start) {
  const size_t last = walked.size() - 1;
  for (size_t level = start + 1; level < last; ++level) {
    const WalkedFolder& was = walked[level];
    const Went went = WhatBecameOf(was.folder.Get());
    if (went == Went::Removed) continue;
    const bool replaced = StandsAt(now, level).atName.st_mode != 0;
    const std::string which =
        level + 1 == last ? "the folder it was in, " + was.shown + "," : "the folder " + was.shown + " of its path";
    return went == Went::MovedAway ? which + " was moved away" + (replaced ? " and another put in its place" : "")
                                   : which + (replaced ? " was replaced" : " is gone") +
                                         ", and whether it was removed or moved away cannot be told";
  }
  return std::string();
}

}  // namespace

Went WhatBecameOf(int folder) {
  struct stat info;
  if (folder < 0 || Examined([&] { return fstat(folder, &info) == 0 ? 0 : errno; }) != 0) return Went::Unknown;
  return info.st_nlink == 0 ? Went::Removed : Went::MovedAway;
}

size_t FirstChanged(const std::vector<WalkedFolder>& walked, const FolderWalk& now) {
  return static_cast<size_t>(std::ranges::mismatch(now.folders, walked, SameAsWalked).in1 - now.folders.begin());
}

bool DiskLeftItsPath(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t changed) {
  bool throughALink = false;  // what stands below a link put in a folder's place lies where the link leads
  for (size_t level = std::max<size_t>(changed, 1); level < walked.size(); ++level) {
    // A disk's own folder that went: what was below it is never made on
    // the disk beneath.
    if (!OnOneDisk(walked[level], walked[level - 1])) return true;
    if (level >= now.folders.size() || SameAsWalked(now.folders[level], walked[level])) continue;
    throughALink = throughALink || now.folders[level].IsLink();
    if (!throughALink && !OnOneDisk(now.folders[level], walked[level])) return true;
  }
  return false;
}

std::string LinkInAFoldersPlace(const std::vector<WalkedFolder>& walked, const FolderWalk& now) {
  // The folders of the path above the last: what stands at the last's own
  // name is told as what replaced it.
  const size_t end = std::min(walked.size() - 1, now.folders.size() + 1);
  for (size_t level = FirstChanged(walked, now); level < end; ++level) {
    if (StandsAt(now, level).IsLink() && !walked[level].IsLink()) return ReplacedByALink(walked, now, level);
  }
  return std::string();
}

bool WhereToMakeAgain(const std::vector<WalkedFolder>& walked, const FolderWalk& now, size_t& outStart,
                      std::string& outBelow, std::string& outReason) {
  const size_t last = walked.size() - 1;
  // The path was a link to the folder held: that folder may stand where it
  // stood, and one made at the path would pass it over at every start.
  if (walked[last].IsLink()) {
    outReason = "its link is no longer at its path";
    return false;
  }
  // The nearest folder of the path that still stands where it stood: the
  // folders below it went, and are made again in it, unless what stands in
  // the place of one tells that it went with its link, or its disk, or was
  // moved away.
  const size_t start = FirstChanged(walked, now) - 1;
  outReason = LinkOnTheWay(walked, now, start);
  if (outReason.empty() && DiskLeftItsPath(walked, now, start + 1)) outReason = kDiskLeft;
  if (outReason.empty()) outReason = MovedAway(walked, now, start);
  if (!outReason.empty()) return false;
  outStart = start;
  outBelow.clear();
  for (size_t level = start + 1; level <= last; ++level) outBelow = JoinedName(outBelow, walked[level].name);
  return true;
}

}  // namespace platform
