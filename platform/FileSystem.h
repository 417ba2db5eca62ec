#pragma once
// Files and folders: listing, creating, querying. The player's files are
// reached as their saves reach them (see AtomicFile.h): from the folder a
// lock holds, a name at a time, each link under one rule, as the account
// the lock decided on; any other path is resolved first (see Path.h).
// CheckFolder, FileSizeOnDisk and the reads of OpenFileStream ask of the
// path itself, as the process: they are for the game's data.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path a file is worked on by here: a player's, in the user folder or
// the registry store's place, as it is written, its slashes made one (the
// walk to it finds each name ignoring case, as the file's account); any
// other as the resolver finds it on the disk (see Path.h), as the process.
std::string PathOnDisk(std::string_view path);

// One entry of a directory search.
struct DirectoryEntry {
  std::string name;  // bare name, without the folder
  bool isFolder = false;
};

// Lists the entries matching a pattern such as "Profiles/*.profile". The last
// component may hold the wildcards "*" and "?" and matches ignoring case;
// "*.*" matches every name, with or without a dot. Names beginning with "."
// are skipped. Entries come sorted by name so listings are reproducible.
// Returns false when the folder cannot be read.
bool SearchDirectory(std::string_view pattern, std::vector<DirectoryEntry>& outEntries);

// Creates one folder. True when it was created or already exists; false when
// its parent does not exist or it cannot be made. A run that keeps out of
// the user folder makes none there (see UserFolder.h). A run as root works
// in a player's folder as the player: what it makes there is the player's,
// and it makes nothing there the player could not.
bool MakeFolder(std::string_view path);

// Creates every folder a file path names before its last component; true
// when they all exist afterwards. Otherwise false, with outReason (when
// given) naming what stood in the way, as every line does ("cannot make the
// folder <folder>: <why>", "<folder> is a link to …"). In the user folder
// they are made in the folder the check before it found at its path.
bool MakeParentFolders(std::string_view filePath, std::string* outReason = nullptr);

// What a look into a folder found.
enum class FolderRead { Readable, Missing, Unreadable };

// Whether a folder can be listed and the files in it reached. Missing when
// nothing of that name exists or it is no folder; Unreadable, with the
// system's reason, when a folder is there but cannot be read or entered
// (its permissions, an error of the disk).
FolderRead CheckFolder(std::string_view path, std::string& outReason);

// Size in bytes of a file from the file system, without opening it; false
// when it cannot be read.
bool FileSizeOnDisk(std::string_view path, uint64_t& outBytes);

// What a read of a whole file found.
enum class FileRead { Read, Missing, Unreadable };

// Reads at most maxBytes of a regular file into outBytes. Missing only when
// nothing stands at the name, nor can (a folder of the path missing, no
// folder, looping, or the path too long); whatever else stops the read (a
// link that leads nowhere, a folder, a FIFO or a device, which are never
// waited on, or an error of the system) is Unreadable, with the reason in
// outReason. This is the reader of the player's own files: it reaches them
// as their saves do (see AtomicFile.h), and what it finds unreadable is
// remembered (see WasFoundUnreadable), so game data never goes through it.
// outSeen, when given, tells whether anything was seen at the file's name:
// where something on its way stopped the read, nothing was.
FileRead ReadFileBytes(std::string_view path, size_t maxBytes, std::string& outBytes, std::string& outReason,
                       bool* outSeen = nullptr);

// How an open of a file as a stream went.
enum class FileOpen { Opened, Missing, Refused };

// Opens a regular file as a C stream with an fopen mode ("r", "rb", "w",
// "a+b", ...). Never waits: a FIFO, a socket or a device is refused at once
// ("not a regular file"), as is a folder. Missing only when no file of that
// name exists; every other failure is Refused, with the system's reason in
// outReason, as is a mode that writes in the user folder of a run that keeps
// out of it. outStream is null unless the file opened. outOnDisk, when
// given, receives the path this open used: each folder and the file spelled
// as they are on the disk, where they were found (as written where not), so
// a line about a file that was there can name it as the player sees it.
FileOpen OpenFileStream(std::string_view path, const char* mode, std::FILE*& outStream, std::string& outReason,
                        std::string* outOnDisk = nullptr);

// True when the last read of the path in this run by ReadFileBytes found it
// there but could not read it (outReason, when given, says why): the
// player's file in a state the program cannot see into, which no save may
// replace until a read succeeds.
bool WasFoundUnreadable(std::string_view path, std::string* outReason = nullptr);

// How a failure beside the file a link leads to is told, so the line that
// names the link names that file too: "the file it leads to, <file>: <reason>".
std::string BesideTheFileItLeadsTo(std::string_view file, std::string_view reason);

// Keeps the bytes of a regular file aside under the path followed by the
// suffix, or by the suffix and ".1", ".2", ... when that name is taken: never
// over another file (a name that holds this very file already, left by an
// earlier move, or a file of the same bytes, serves). The new name is a
// second name of the file; where the file can have no second name (a file
// system without hard links, FAT say), its bytes are copied to it, with its
// owner and permissions; a copy cut short is removed. The file stays at its
// name for the save that replaces it, which takes whom it let in and never
// touches the name aside; for a link, the link stays too, and the new name
// is made beside the file it leads to. The new path, or empty (and the
// reason) when nothing was kept aside: nothing there, a link that leads
// nowhere, no regular file, a folder that cannot be written (named with
// the file a link leads to), or a run that keeps out of the user folder.
std::string MoveAside(std::string_view path, std::string_view suffix, std::string& outReason);

// Removes a file; true on success. Never one in the user folder of a run
// that keeps out of it.
bool RemoveFile(std::string_view path);

// The working directory (empty when it cannot be read).
std::string CurrentDirectory();

}  // namespace platform
