#include "engine/foundation/ResourceManager.h"

ResourceManager& ResourceManager::Instance() {
  static ResourceManager manager;
  return manager;
}

ResourceManager::ResourceManager() : looseFile_(File::kTerminatedStrings) {}

ResourceManager::~ResourceManager() { UnmountAll(); }

bool ResourceManager::Mount(const char* path) {
  File probe(0);
  probe.OpenRead(path);
  if (!probe.IsOpen()) return false;
  probe.Close();
  CABArchive* archive = new CABArchive();
  if (archive == nullptr) return false;
  archive->SetArchivePath(path);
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
    outLookup->nameOnDisk.ClearText();
    outLookup->failure.ClearText();
  }
  for (PooledListNode* node = archives_.Head(); node != nullptr; node = node->next) {
    CABArchive* archive = static_cast<CABArchive*>(node->data);
    archive->Read();
    int index = archive->Find(name);
    if (index >= 0 && archive->SeekToEntry(index)) return archive;
  }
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
    if (static_cast<File*>(archive) == file) return archive->GetCurrentEntrySize();
  }
  return file->GetSize();
}
