/*
 * Looks resources up by name in the mounted archives, in the order they were mounted, and falls
 * back to one reusable loose-file stream. Open returns either an archive itself, positioned at the
 * found entry, or looseFile_. ResourceSize tells the two apart by address, so a caller knows where
 * the resource ends. ReadWhole is built on Open, ResourceSize and Close, and closes the stream
 * before it returns.
 */
#include "engine/foundation/ResourceManager.h"

ResourceManager& ResourceManager::Instance() {
  static ResourceManager manager;
  return manager;
}

// The loose stream starts with the same flags that Open sets again before every loose open.
ResourceManager::ResourceManager() : looseFile_(File::kTerminatedStrings) {}

ResourceManager::~ResourceManager() { UnmountAll(); }

bool ResourceManager::Mount(const char* path) {
  // A throwaway probe only checks that the path opens; the archive's directory is not read here,
  // because Open calls Read before each lookup.
  File probe(0);
  probe.OpenRead(path);
  if (!probe.IsOpen()) return false;
  probe.Close();
  CABArchive* archive = new CABArchive();
  if (archive == nullptr) return false;
  archive->SetArchivePath(path);
  // If the list cannot take the node, the archive is freed here, since nothing else holds it.
  if (!archives_.AddTail(archive)) {
    delete archive;
    return false;
  }
  return true;
}

void ResourceManager::UnmountAll() {
  while (archives_.Count() > 0) delete static_cast<CABArchive*>(archives_.RemoveNode(archives_.Head()));
}

File* ResourceManager::Open(const char* name, LooseFileLookup* outLookup) {
  if (outLookup != nullptr) {
    // Cleared first so that a hit in an archive leaves both fields empty.
    outLookup->nameOnDisk.ClearText();
    outLookup->failure.ClearText();
  }
  for (PooledListNode* node = archives_.Head(); node != nullptr; node = node->next) {
    CABArchive* archive = static_cast<CABArchive*>(node->data);
    archive->Read();
    int index = archive->Find(name);
    // A negative index means the name is absent; a found entry that cannot be sought is skipped,
    // and the next archive is tried.
    if (index >= 0 && archive->SeekToEntry(index)) return archive;
  }
  // Resetting the flags keeps bits from an earlier open, such as the failed-open bit, from
  // carrying over into this one.
  looseFile_.SetFlags(File::kTerminatedStrings);
  looseFile_.OpenRead(name);
  if (outLookup != nullptr) {
    outLookup->nameOnDisk = looseFile_.GetNameOnDisk();
    outLookup->failure = looseFile_.GetOpenFailure();
  }
  return looseFile_.IsOpen() ? &looseFile_ : nullptr;
}

bool ResourceManager::Close(File* file) {
  if (file == nullptr) return false;
  return (file->Close() & File::kClosed) != 0;
}

int64_t ResourceManager::ResourceSize(File* file) {
  if (file == nullptr) return 0;
  for (PooledListNode* node = archives_.Head(); node != nullptr; node = node->next) {
    CABArchive* archive = static_cast<CABArchive*>(node->data);
    // An archive is recognised by its address, because Open hands the archive out as the File.
    if (static_cast<File*>(archive) == file) return archive->GetCurrentEntrySize();
  }
  return file->GetSize();
}

namespace {

// A whole resource into a string or a byte vector alike.
template <typename Bytes>
ResourceRead ReadWholeInto(ResourceManager& manager, const char* name, uint64_t maxBytes, Bytes& out,
                           LooseFileLookup* outLookup) {
  out.clear();
  LooseFileLookup lookup;
  // When the caller passes no lookup, a local one still gives the failure text somewhere to go.
  LooseFileLookup& told = outLookup != nullptr ? *outLookup : lookup;
  File* file = manager.Open(name, &told);
  if (file == nullptr) {
    if (told.failure.IsEmpty()) told.failure = "the file cannot be opened";
    return ResourceRead::kNotOpened;
  }
  // The size is checked before anything is allocated for it.
  const int64_t size = manager.ResourceSize(file);
  std::string refusal;
  if (size < 0) {
    refusal = "the file cannot be read";
  } else if (uint64_t(size) > maxBytes) {
    refusal = "larger than " + std::to_string(maxBytes) + " bytes";
  } else if (size > 0) {
    out.resize(size_t(size));
    if (file->ReadBlock(out.data(), 1, out.size()) != out.size()) refusal = "the file cannot be read";
  }
  manager.Close(file);
  if (refusal.empty()) return ResourceRead::kRead;
  // A short read leaves no partial bytes behind.
  out.clear();
  told.failure = refusal.c_str();
  return ResourceRead::kRefused;
}

}  // namespace

ResourceRead ResourceManager::ReadWhole(const char* name, uint64_t maxBytes, std::string& out,
                                        LooseFileLookup* outLookup) {
  return ReadWholeInto(*this, name, maxBytes, out, outLookup);
}

ResourceRead ResourceManager::ReadWhole(const char* name, uint64_t maxBytes, std::vector<uint8_t>& out,
                                        LooseFileLookup* outLookup) {
  return ReadWholeInto(*this, name, maxBytes, out, outLookup);
}
