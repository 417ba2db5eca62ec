#pragma once
// How the texture and material code reaches its files: loose files straight
// from the disk, resources through the resource manager (so they may come
// from an archive), modification times and whole-file replacement.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/DecodedImage.h"

struct LooseFileLookup;

// The largest texture file read into memory.
inline constexpr uint64_t kMostTextureFileBytes = 256ull * 1024 * 1024;
// The largest text file (material library, texture list) read into memory.
inline constexpr uint64_t kMostTextFileBytes = 64ull * 1024 * 1024;
// A font's description or width table is a few kilobytes; a larger file is
// no font, and its lines are not worth splitting out.
inline constexpr uint64_t kMostFontFileBytes = 1024 * 1024;

// Whether a texture file could be opened and, when it could, its bytes.
// A file that is not there (kMissing) or that is there and cannot be read
// (kRefused) leaves the reason in the read's refusal: the system's own words
// ("No such file or directory", "Is a directory") where it gave any.
enum class TextureFileRead { kMissing, kRead, kRefused };

// What one read of a texture file found, all of it from the one open.
struct TextureFile {
  TextureFileRead read = TextureFileRead::kMissing;
  std::vector<uint8_t> bytes;  // the whole file when read
  DecodeResult refusal;        // why it was not read
  // The file's name as the disk spells it (each folder and the file as they
  // stand there) where something stands under the name, read or not; empty
  // where nothing does, and for a file from an archive.
  std::string nameOnDisk;
};

// Reads a whole file straight from the disk (names resolved as every open
// is), without the resource manager's logging: loaders try many names.
TextureFile ReadTextureFileFromDisk(const char* path);

// Reads a whole PNG file through the resource manager; a loose file that
// fails says why as ReadTextureFileFromDisk does.
TextureFile ReadPngResource(const char* path);

// The name a line for the player gives a resource: the file as the disk
// spells it where one was found, else the name as asked with "/" for "\"
// and each folder that stands on the disk spelled as it is there.
std::string NameForPlayer(const char* path, const LooseFileLookup& lookup);
// Reads a text file from the disk with File; false when it cannot be opened.
bool ReadDiskText(const char* path, std::string& out);
// The file's modification time in seconds; false when it cannot be read.
bool FileModificationTime(const char* path, int32_t& seconds);
// Replaces a file with the text (written beside it, then renamed over it).
bool WriteTextFile(const char* path, const std::string& text);
