#pragma once
#include <string>

// Why a sound or music file gave nothing to play, for the line that tells
// the player.
struct SoundFileFailure {
  // The file as the disk spells it (each folder and the file as they stand
  // there, as asked where nothing does).
  std::string nameOnDisk;
  // The system's words ("No such file or directory", "Is a directory"), the
  // decoder's ("not Ogg Vorbis data") or the loader's; empty: no failure.
  std::string reason;
};
