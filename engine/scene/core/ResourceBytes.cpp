/*
 * Moves whole files between disk and memory for the scene code. ReadResourceBytes goes through the
 * resource manager with a cap of 16 × 1024 × 1024 bytes. ReadRemainingBytes drains an already open
 * File from its current position. WriteResourceBytes hands the buffer to an atomic replace at the
 * resolved path.
 */
#include "engine/scene/core/ResourceBytes.h"

#include <string>

#include "engine/foundation/File.h"
#include "engine/foundation/ResourceManager.h"
#include "engine/scene/core/SceneLog.h"
#include "platform/AtomicFile.h"
#include "platform/Path.h"

namespace {

// No model or list file comes near this; a larger one is refused rather than
// read into memory.
constexpr int64_t kMaxResourceBytes = 16LL * 1024 * 1024;

}  // namespace

bool ReadResourceBytes(const char* name, std::vector<uint8_t>& bytes, LooseFileLookup* outLookup) {
  bytes.clear();
  LooseFileLookup lookup;
  // Without a caller's record, the lookup lands in a local one, so the refusal reason is still
  // there for the log below.
  LooseFileLookup& told = outLookup != nullptr ? *outLookup : lookup;
  const ResourceRead result = ResourceManager::Instance().ReadWhole(name, kMaxResourceBytes, bytes, &told);
  // Only a kRefused result is logged here, with the reason the lookup recorded; other failures are
  // left to the file layer.
  if (result == ResourceRead::kRefused) Log3ME("ReadResourceBytes - ERROR : %s : %s", name, told.failure.Chars());
  return result == ResourceRead::kRead;
}

bool ReadRemainingBytes(File& file, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const char* name = file.GetName().Chars();
  // Tell is only asked of an open file; -1 marks a closed one so the check below rejects it.
  const int64_t position = file.IsOpen() ? file.Tell() : -1;
  const int64_t size = file.GetSize();
  // GetSize closes a file whose stream cannot seek.
  if (!file.IsOpen() || position < 0 || size < position) {
    Log3ME("ReadRemainingBytes - ERROR : %s : the file is not open for reading", name);
    return false;
  }
  const int64_t remaining = size - position;
  if (remaining > kMaxResourceBytes) {
    Log3ME("ReadRemainingBytes - ERROR : %s : %lld bytes is too large", name, static_cast<long long>(remaining));
    return false;
  }
  // Reading nothing would mark the file as failed.
  if (remaining == 0) return true;
  bytes.resize(size_t(remaining));
  // Shrinks to what ReadBlock returned, since a text-mode read can deliver fewer bytes than the
  // size difference: 100 remaining bytes holding 4 CR-LF pairs give 96.
  bytes.resize(file.ReadBlock(bytes.data(), 1, bytes.size()));
  if (bytes.empty()) Log3ME("ReadRemainingBytes - ERROR : %s : the file cannot be read", name);
  return !bytes.empty();
}

bool WriteResourceBytes(const char* name, const std::vector<uint8_t>& bytes) {
  // The name goes through the path resolver before the whole buffer is handed to the atomic
  // replace.
  return platform::ReplaceFileAtomically(platform::ResolvePath(name),
                                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
