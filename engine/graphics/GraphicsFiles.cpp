/*
 * Loads whole files into memory for the texture and material code, under fixed size caps, and
 * reaches modification times and file replacement through the platform layer. Texture bytes come
 * either straight off the disk through C streams or through the resource manager's open, size and
 * block read. Both paths fill one TextureFile whose read state, refusal reason and on-disk name
 * all come from that single open. Text reads clear their output on any failure, so callers get all
 * of a file or nothing.
 */
#include "engine/graphics/GraphicsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/File.h"
#include "engine/foundation/ResourceManager.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "platform/Path.h"

// Read stays kMissing until the open succeeds. Only a refused open keeps the on-disk spelling,
// because a missing file has nothing standing under its name.
TextureFile ReadTextureFileFromDisk(const char* path) {
  TextureFile result;
  FILE* file = nullptr;
  std::string reason;
  switch (platform::OpenFileStream(path, "rb", file, reason, &result.nameOnDisk)) {
    case platform::FileOpen::Missing:
      result.nameOnDisk.clear();
      result.refusal = DecodeResult::Failure(reason);
      return result;
    case platform::FileOpen::Refused:
      result.read = TextureFileRead::kRefused;
      result.refusal = DecodeResult::Failure(reason);
      return result;
    case platform::FileOpen::Opened:
      break;
  }
  result.read = TextureFileRead::kRead;
  uint8_t piece[64 * 1024];
  for (;;) {
    const size_t got = std::fread(piece, 1, sizeof piece, file);
    // A zero count with no stream error is the end of the file, so an empty file ends as kRead
    // with no bytes.
    if (got == 0) {
      // The disk failed the read: its reason says more than ours.
      if (std::ferror(file)) {
        result.refusal = DecodeResult::Failure(std::strerror(errno));
        result.bytes.clear();
        result.read = TextureFileRead::kRefused;
      }
      break;
    }
    // The check runs before appending, so bytes never pass the cap. A file of exactly 256 MiB is
    // 4096 full pieces and is kept; one more byte refuses it and drops everything read so far.
    if (result.bytes.size() + got > kMostTextureFileBytes) {
      result.refusal = DecodeResult::Failure("texture file is too large");
      result.bytes.clear();
      result.read = TextureFileRead::kRefused;
      break;
    }
    result.bytes.insert(result.bytes.end(), piece, piece + got);
  }
  std::fclose(file);
  return result;
}

TextureFile ReadPngResource(const char* path) {
  TextureFile result;
  ResourceManager& resources = ResourceManager::Instance();
  LooseFileLookup lookup;
  File* file = resources.Open(path, &lookup);
  // Copied before the null check, so a file that stands on the disk but fails to open is still
  // named in the result.
  result.nameOnDisk = lookup.nameOnDisk.Chars();
  if (file == nullptr) {
    // The open that failed says why: a second look could find the disk
    // changed since and tell of another file than the one refused.
    result.read = lookup.nameOnDisk.IsEmpty() ? TextureFileRead::kMissing : TextureFileRead::kRefused;
    result.refusal =
        DecodeResult::Failure(lookup.failure.IsEmpty() ? "the file cannot be opened" : lookup.failure.Chars());
    return result;
  }
  const int64_t size = resources.ResourceSize(file);
  result.read = TextureFileRead::kRead;
  // A negative size is refused like an oversized one. A zero size gives kRead with no bytes and no
  // read at all.
  if (size < 0 || uint64_t(size) > kMostTextureFileBytes) {
    result.refusal = DecodeResult::Failure("texture file is too large");
    result.read = TextureFileRead::kRefused;
  } else if (size > 0) {
    result.bytes.resize(size_t(size));
    if (file->ReadBlock(result.bytes.data(), 1, result.bytes.size()) != result.bytes.size()) {
      result.refusal = DecodeResult::Failure("PNG file could not be read");
      result.bytes.clear();
      result.read = TextureFileRead::kRefused;
    }
  }
  resources.Close(file);
  return result;
}

bool ReadDiskText(const char* path, std::string& out) {
  // Cleared first and again on any failure, so out holds either the whole file or nothing; an
  // empty file returns true.
  out.clear();
  File file;
  if (!(file.OpenRead(path) & File::kOpen)) return false;
  const int64_t size = file.GetSize();
  bool read = size >= 0 && uint64_t(size) <= kMostTextFileBytes;
  if (read && size > 0) {
    out.resize(size_t(size));
    read = file.ReadBlock(out.data(), 1, out.size()) == out.size();
  }
  file.Close();
  if (!read) out.clear();
  return read;
}

std::string NameForPlayer(const char* path, const LooseFileLookup& lookup) {
  if (!lookup.nameOnDisk.IsEmpty()) return lookup.nameOnDisk.Chars();
  return platform::ResolvePath(path != nullptr ? path : "");
}

// seconds is written only when the platform call succeeds, narrowed from its 64-bit value.
bool FileModificationTime(const char* path, int32_t& seconds) {
  int64_t modified = 0;
  if (!platform::FileModificationTime(path, modified)) return false;
  seconds = int32_t(modified);
  return true;
}

bool WriteTextFile(const char* path, const std::string& text) {
  return platform::ReplaceFileAtomically(platform::ResolvePath(path), text);
}
