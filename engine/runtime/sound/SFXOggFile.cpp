/*
 * Opens Ogg Vorbis game files for the Vorbis decoder through stdio callbacks, so the decoder
 * reads, seeks and tells on a FILE that it never closes. OpenOggFile opens the file, then starts
 * the decoder on it; either failure fills outFailure and leaves outFile null, and only kOpened
 * hands the open stream to the caller. The two refusal helpers turn decoder codes and channel
 * counts into the reason text that callers store.
 */
#include "engine/runtime/sound/SFXOggFile.h"

#include <string>

#include "platform/FileSystem.h"

namespace {

size_t ReadFile(void* destination, size_t size, size_t count, void* file) {
  return std::fread(destination, size, count, static_cast<FILE*>(file));
}

int SeekFile(void* file, ogg_int64_t offset, int whence) {
  // A null stream reports a failed seek to the decoder instead of reaching fseek.
  if (file == nullptr) return -1;
  return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), whence);
}

long TellFile(void* file) { return std::ftell(static_cast<FILE*>(file)); }

// No close: the stream's owner closes it.
const ov_callbacks kFileCallbacks = {ReadFile, SeekFile, nullptr, TellFile};

// The decoder's refusal of a file's start, in words.
const char* DecoderRefusal(int code) {
  switch (code) {
    case OV_EREAD:
      return "a read of the file failed";
    case OV_ENOTVORBIS:
      return "not Ogg Vorbis data";
    case OV_EVERSION:
      return "a Vorbis version the decoder does not read";
    case OV_EBADHEADER:
      return "its Vorbis headers are damaged";
    default:
      return "the Vorbis decoder refused it";
  }
}

}  // namespace

OggOpen OpenOggFile(const char* name, OggVorbis_File& decoder, FILE*& outFile, SoundFileFailure& outFailure) {
  outFile = nullptr;
  outFailure = SoundFileFailure();
  FILE* file = nullptr;
  if (platform::OpenFileStream(name, "rb", file, outFailure.reason, &outFailure.nameOnDisk) !=
      platform::FileOpen::Opened) {
    return OggOpen::kNoFile;
  }
  // A nonzero result is an OV_E code that DecoderRefusal puts into words; the file is closed here
  // because the caller is told not to clear this decoder.
  const int refused = ov_open_callbacks(file, &decoder, nullptr, 0, kFileCallbacks);
  if (refused != 0) {
    std::fclose(file);
    outFailure.reason = DecoderRefusal(refused);
    return OggOpen::kNotDecoded;
  }
  // Set only on success, so a caller that sees kOpened owns exactly one open stream.
  outFile = file;
  return OggOpen::kOpened;
}

std::string OggChannelRefusal(const vorbis_info* info) {
  if (info == nullptr) return "the decoder tells no channel count";
  return std::to_string(info->channels) + " channels; a sound has 1 or 2";
}
