#pragma once
// Opens resources by name: from the first mounted archive that holds the
// name, else from the disk. There is one stream per archive and one for
// loose files, so a loader closes one resource before opening the next.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CABArchive.h"
#include "engine/foundation/File.h"
#include "engine/foundation/PooledList.h"

// What the disk said of a resource that no archive held.
struct LooseFileLookup {
  // The file's name as the disk spells it (each folder and the file as they
  // stand there), where something stands under the name, whether it opened
  // or not; empty where nothing does, and for a resource from an archive.
  String nameOnDisk;
  // Why it did not open, in the system's words ("No such file or
  // directory", "not a regular file"); empty when it opened.
  String failure;
};

// How a read of a whole resource went: it did not open (nothing there, a
// folder, no regular file), it was read, or it opened and was refused
// (larger than the caller allows, a failed read).
enum class ResourceRead { kNotOpened, kRead, kRefused };

class ResourceManager {
 public:
  // The static manager, built on first use.
  static ResourceManager& Instance();

  ResourceManager();
  // Finishes and deletes every mounted archive.
  virtual ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Adds an archive behind those mounted before; false (after the logged
  // failed open) when the file cannot be opened. Its directory is read on
  // first use.
  bool Mount(const char* path);
  // Removes every mounted archive.
  void UnmountAll();
  // The resource positioned at its first byte, or null. The caller stops at
  // the resource's end itself (see ResourceSize) and closes it. outLookup,
  // when given, receives what the disk said of a loose file, from the open
  // itself; it is emptied for a resource from an archive.
  File* Open(const char* name, LooseFileLookup* outLookup = nullptr);
  // Closes what Open returned; returns the closed bit (false for null).
  bool Close(File* file);
  // Size of the resource Open returned: the entry's for an archive, the
  // file's for a loose file.
  int64_t ResourceSize(File* file);
  // Reads a whole resource, at most maxBytes of it, into out as the bytes it
  // holds (out is empty unless kRead). outLookup, when given, receives what
  // the disk said of a loose file and why the read failed: the system's
  // words ("No such file or directory", "Is a directory"), "larger than N
  // bytes", or "the file cannot be read".
  // The bytes are read once, straight into the container the caller keeps.
  ResourceRead ReadWhole(const char* name, uint64_t maxBytes, std::string& out, LooseFileLookup* outLookup = nullptr);
  ResourceRead ReadWhole(const char* name, uint64_t maxBytes, std::vector<uint8_t>& out,
                         LooseFileLookup* outLookup = nullptr);

 private:
  PooledList archives_{10};
  File looseFile_;
};
