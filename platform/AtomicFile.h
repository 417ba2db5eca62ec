#pragma once
// Files the player owns are replaced whole or not at all.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file in the same folder ("<name>.tmpXXXXXX"),
// flushes it to the disk and renames it over the path. False when any step
// fails, with the reason in outReason when given (for a folder of the path
// that cannot be made, or that something else stands in the place of, its
// words naming it); the old file is then left as it was and no temporary
// file of the save's remains. A name that is there but is no regular file
// (a folder, a FIFO, a link that loops) is never replaced, nor is a file in
// the user folder of a run that keeps out of it. A link that leads to a
// regular file stays: the file at the end of its links is replaced, through
// a temporary file beside it (a failure there names that file). A save
// whose temporary was replaced while it was written never takes the file's
// place, and fails.
//
// In the user folder the folders of the path are made where missing, and
// every step works in the folder the check before the save found at its
// path, and in the folders walked to from it, whatever is put at their
// paths meanwhile: the check after the save tells whether they are still
// there. A save that the user folder's going (removed, moved away) cut
// short or left behind is made once more in the folder made again or put
// back, and so is one that a folder below it left (removed, moved away,
// replaced), at its path; one whose user folder was replaced by another
// counts as failed, and the other folder is never written in.
//
// The file replaced keeps whom it let in: its permissions, its access list
// (or none beyond its permissions), and its owner and group where this
// process may give them (a group it cannot keep gets no more than others
// had), all before the first byte is written. A new file gets what the
// umask (or a default ACL of its folder) leaves of 0666, and belongs to
// whom the save works as: a run as root works in a player's files as the
// player (see UserFolderLock::ActsAs), and as itself in any other.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* outReason = nullptr);

// What a save that keeps what its file holds writes: made from the bytes
// the file holds (none where nothing stands there), read up to maxBytes + 1,
// so that more is told; false, with the reason, where nothing is written.
using FileUpdate = std::function<bool(std::string_view held, std::string& outBytes, std::string& outReason)>;

// Saves, as ReplaceFileAtomically does, what `update` makes of the file's
// bytes read in the same step: in the very folder each try writes in, with
// a lock on it from the read to the rename that every other copy's update
// there on this machine waits for (some two seconds, then it fails), unless
// this copy holds that folder locked (the user folder). A file that is
// there but cannot be read, or whose bytes `update` refuses, is kept as it
// is, and the save fails. With maxBytes 0, nothing is read or locked.
bool UpdateFileAtomically(const std::string& path, size_t maxBytes, const FileUpdate& update,
                          std::string* outReason = nullptr);

// Removes the temporary files a save killed between writing and renaming
// left beside the files the pattern matches ("Profiles/*.profile": every
// "<name>.profile.tmpXXXXXX" there). Only names of that exact form, and only
// files, go, and only in a run that holds the user folder; never beside the
// file a link leads to, where another copy may be saving. Returns how many
// were removed.
int RemoveStaleTemporaries(std::string_view filePattern);

}  // namespace platform
