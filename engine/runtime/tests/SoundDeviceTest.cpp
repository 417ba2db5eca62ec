// The sound service on OpenAL's null driver: a real, silent, mixing device.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/foundation/Log.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/runtime/sound/SFXManager.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/FifoWatch.h"
#include "platform/tests/support/TempFolder.h"
#include "support/OggTone.h"

namespace {

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableTestLogChannels();
    // Stops the test before any file is written when the temporary folder has no path.
    ASSERT_FALSE(folder_.Path().empty());
    // Init must succeed here, so every fixture test runs against an open device. The 24 is the
    // source count the later tests rely on: VolumeClampsAndGetFreeSourceGrowsPastTheBusyPool
    // expects indices 0 to 23 before the pool grows.
    ASSERT_TRUE(sfx_.Init(24)) << "the null driver must open";
    // Drops the lines Init wrote at startup, so the counts and ErrorLines in each test see only
    // that test's own lines.
    ClearLogLines(kLogSFX);
  }
  void TearDown() override { sfx_.Shutdown(); }

  // Writes a generated Ogg tone into the temporary folder and returns its path. A failed write is
  // recorded as a non-fatal failure but the path is still returned, so the test goes on to see how
  // the loader reacts.
  std::string Tone(const char* name, int channels, long rate, long frames) {
    std::string path = folder_ / name;
    EXPECT_TRUE(WriteOggTone(path, channels, rate, frames)) << path;
    return path;
  }
  std::string Junk(const char* name) {
    std::string path = folder_ / name;
    // Starts with the OggS capture pattern but holds no Vorbis stream, so the file passes a
    // signature check yet cannot be decoded.
    std::ofstream(path) << "OggS but not really an Ogg Vorbis file at all";
    return path;
  }
  // Runs frames until the source stops or the time is up.
  bool PlayOut(int source, double seconds) {
    // Returns true as soon as a poll finds the source stopped, false when the time runs out. Each
    // round calls Update before reading the state, so the manager's per-frame work runs first,
    // then sleeps 5 ms.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      sfx_.Update();
      if (!sfx_.IsSourcePlaying(source)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static ALint BufferSize(const CSFXBuffer* buffer) {
    ALint size = 0;
    // Reads AL_SIZE straight from OpenAL, the byte count of the uploaded PCM, independent of
    // anything the manager reports.
    alGetBufferi(buffer->GetALBuffer(), AL_SIZE, &size);
    return size;
  }
  static ALint Queued(const CSFXSource* source) {
    ALint queued = 0;
    // Buffers queued on the source; streamed sources hold a queue, so this shows both priming and
    // emptying.
    alGetSourcei(source->GetALSource(), AL_BUFFERS_QUEUED, &queued);
    return queued;
  }
  int ErrorLines() {
    int count = 0;
    // rfind(prefix, 0) == 0 is a prefix test. Both texts CheckError logs, in the last test, start
    // with "OpenAL", so zero here means no OpenAL error was reported.
    for (const std::string& line : LogLinesOf(kLogSFX)) count += line.rfind("OpenAL", 0) == 0;
    return count;
  }

  // Declared before sfx_, so it is constructed first and destroyed after it.
  platform::ScopedTempFolder folder_{"sound"};
  CSFXManager sfx_;
};

// The first block checks Init's log sequence on the default device. The second asks for a device
// that does not exist and expects every later call to give its empty answer: -1, false, null or 0.
TEST(SoundInit, LogsTheDevicesAndWithoutADeviceEveryOperationIsANoOp) {
  EnableTestLogChannels();
  {
    CSFXManager sfx;
    ASSERT_TRUE(sfx.Init(24));
    EXPECT_EQ(CountLogLines(kLogSFX, "Initialising Manager..."), 1);
    EXPECT_EQ(CountLogLines(kLogSFX, "Enumerating devices..."), 1);
    // Each line must appear exactly once and must match the name and list the manager itself
    // reports, not a fixed string.
    EXPECT_EQ(CountLogLines(kLogSFX, std::string("Default : ") + sfx.GetDefaultDeviceName().Chars()), 1);
    EXPECT_EQ(CountLogLines(kLogSFX, std::string("Devices : ") + sfx.GetDeviceList().Chars()), 1);
    EXPECT_EQ(CountLogLines(kLogSFX, "... success."), 1);
    sfx.Shutdown();
  }
  ClearLogLines(kLogSFX);
  CSFXManager silent;
  EXPECT_FALSE(silent.Init(24, "No Such Device"));
  EXPECT_EQ(CountLogLines(kLogSFX, "... failed."), 1);
  EXPECT_EQ(silent.LoadBuffer("a.ogg"), -1);
  EXPECT_EQ(silent.OpenStream("a.ogg"), -1);
  EXPECT_EQ(silent.GetFreeSource(), -1);
  EXPECT_FALSE(silent.IsSourcePlaying(0));
  EXPECT_EQ(silent.GetSource(0), nullptr);
  silent.Update();
  EXPECT_EQ(silent.GetPending(), 0);
}

TEST_F(Sound, QueuingByNameCountsOncePendingAndRefusesEmptyNames) {
  // Buffers and streams are numbered separately, each from 0. Asking again for a queued name
  // returns the same index and adds no pending entry, so two buffers plus one stream make 3
  // pending.
  EXPECT_EQ(sfx_.LoadBuffer("gem.ogg"), 0);
  EXPECT_EQ(sfx_.LoadBuffer("gem.ogg"), 0);
  EXPECT_EQ(sfx_.LoadBuffer("gem2.ogg"), 1);
  EXPECT_EQ(sfx_.OpenStream("gem.ogg"), 0) << "streams are a collection of their own";
  EXPECT_EQ(sfx_.GetPending(), 3);
  // Empty names get -1 and add nothing, which leaves the buffer count at 2.
  EXPECT_EQ(sfx_.LoadBuffer(""), -1);
  EXPECT_EQ(sfx_.OpenStream(""), -1);
  EXPECT_EQ(sfx_.GetBufferCount(), 2);
  EXPECT_EQ(sfx_.FindBuffer("gem2.ogg"), 1);
  // FindBuffer matches the whole name; a prefix does not count.
  EXPECT_EQ(sfx_.FindBuffer("gem2.og"), -1);
}

TEST_F(Sound, DecodesGeneratedTonesToTheExpectedByteCount) {
  struct Case {
    const char* name;
    int channels;
    long rate;
    long frames;
  };
  const Case cases[] = {
      {"mono.ogg", 1, 22050, 10000},
      {"stereo.ogg", 2, 44100, 5000},
      {"CAPITALS.OGG", 1, 8000, 4000},  // the extension test ignores case
      {"tone.ogg.bin", 1, 8000, 4000},  // and looks anywhere in the name
  };
  // A single Update after each LoadBuffer must leave that buffer decoded and uploaded.
  for (const Case& c : cases) {
    int index = sfx_.LoadBuffer(Tone(c.name, c.channels, c.rate, c.frames).c_str());
    sfx_.Update();
    const CSFXBuffer* buffer = sfx_.GetBuffer(index);
    ASSERT_NE(buffer->GetALBuffer(), 0u) << c.name;
    // 16-bit PCM makes the size frames × channels × 2. For example, 10000 mono frames give 20000
    // bytes, and 5000 stereo frames give 20000 bytes as well.
    EXPECT_EQ(BufferSize(buffer), c.frames * c.channels * 2) << c.name;
    ALint frequency = 0;
    alGetBufferi(buffer->GetALBuffer(), AL_FREQUENCY, &frequency);
    EXPECT_EQ(frequency, c.rate) << c.name;
  }
  EXPECT_EQ(sfx_.GetPending(), 0);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Sound, FilesThatCannotBeDecodedAreTriedOnceAndLogged) {
  struct Case {
    std::string name;
    std::string line;  // empty: nothing logged
  };
  const Case cases[] = {
      {folder_ / "missing.ogg", "Unable to decode " + (folder_ / "missing.ogg")},
      {Junk("junk.ogg"), "Unable to decode " + (folder_ / "junk.ogg")},
      {Tone("three.ogg", 3, 8000, 2000), "Unsupported channel count in " + (folder_ / "three.ogg")},
      {folder_ / "effect.wav", ""},
  };
  // Each file must be tried exactly once. Two Updates run, yet the Loading line appears once, the
  // buffer keeps OpenAL name 0 but is marked attempted, and nothing stays pending. The .wav case
  // gets the Loading line but no decoder message.
  for (const Case& c : cases) {
    ClearLogLines(kLogSFX);
    int index = sfx_.LoadBuffer(c.name.c_str());
    sfx_.Update();
    sfx_.Update();
    EXPECT_EQ(sfx_.GetBuffer(index)->GetALBuffer(), 0u) << c.name;
    EXPECT_TRUE(sfx_.GetBuffer(index)->WasLoadAttempted()) << c.name;
    EXPECT_EQ(CountLogLines(kLogSFX, "Loading buffer... " + c.name), 1) << c.name;
    if (!c.line.empty()) {
      EXPECT_EQ(CountLogLines(kLogSFX, c.line), 1) << c.name;
    }
    EXPECT_EQ(sfx_.GetPending(), 0) << c.name;
  }
}

TEST_F(Sound, LoadLimitOfOneLoadsNewestBuffersFirstThenStreamsAndSkipsFailures) {
  std::string good = Tone("good.ogg", 1, 8000, 800);
  std::string tone2 = Tone("tone2.ogg", 1, 8000, 800);
  std::string music = Tone("music.ogg", 2, 8000, 800);
  sfx_.LoadBuffer(good.c_str());                       // 0
  sfx_.LoadBuffer((folder_ / "missing.ogg").c_str());  // 1: fails
  sfx_.LoadBuffer(tone2.c_str());                      // 2
  sfx_.OpenStream(music.c_str());
  // With a limit of one, each Update loads a single file: buffers from the highest index down,
  // then streams once no buffer is left.
  sfx_.SetLoadLimit(1);
  // Index 2 (tone2) first, then the failing index 1, then index 0, then the stream, one per frame.
  const std::string expected[] = {"Loading buffer... " + tone2, "Loading buffer... " + (folder_ / "missing.ogg"),
                                  "Loading buffer... " + good, "Opening stream... " + music};
  for (int frame = 0; frame < 4; ++frame) {
    ClearLogLines(kLogSFX);
    sfx_.Update();
    EXPECT_EQ(CountLogLines(kLogSFX, expected[frame]), 1) << "frame " << frame;
    if (frame == 0) {
      // Pending files, then the highest buffer index plus the highest stream index.
      EXPECT_EQ(CountLogLines(kLogSFX, "4 / 2 resources to load"), 1);
    }
    // Pending drops 3, 2, 1, 0 over the four frames. The failing file counts as this pass's one
    // load and still leaves the queue.
    EXPECT_EQ(sfx_.GetPending(), 3 - frame);
    EXPECT_EQ(sfx_.GetLoadedThisPass(), 1) << "frame " << frame;
  }
  EXPECT_NE(sfx_.GetBuffer(0)->GetALBuffer(), 0u) << "a failed file must not block later ones";
  EXPECT_TRUE(sfx_.GetStream(0)->HasDecoder());
  ClearLogLines(kLogSFX);
  // With the queue empty, Update logs nothing and LoadQueued reports zero loaded.
  sfx_.Update();
  EXPECT_TRUE(LogLinesOf(kLogSFX).empty()) << "nothing is retried";
  sfx_.LoadQueued();
  EXPECT_EQ(sfx_.GetLoadedThisPass(), 0) << "an idle call loads nothing";
}

TEST_F(Sound, PlaysABufferAndReusesFinishedSources) {
  // The click is 2205 frames at 22050 Hz, 0.1 s, so PlayOut's three-second limit is ample.
  int buffer = sfx_.LoadBuffer(Tone("click.ogg", 1, 22050, 2205).c_str());
  sfx_.Update();
  int source = sfx_.GetFreeSource();
  ASSERT_EQ(source, 0);
  // An idle source counts as free and is handed out again. Only playing it makes it busy, so the
  // next request returns 1.
  EXPECT_EQ(sfx_.GetFreeSource(), 0) << "an idle source is handed out again";
  sfx_.BindSourceBuffer(source, buffer);
  sfx_.SetSourceLooping(source, false);
  sfx_.PlaySource(source, 0.5f);
  EXPECT_TRUE(sfx_.IsSourcePlaying(source));
  EXPECT_FLOAT_EQ(sfx_.GetSource(source)->GetGain(), 0.5f);
  EXPECT_EQ(sfx_.GetFreeSource(), 1) << "a playing source is not free";
  EXPECT_TRUE(PlayOut(source, 3.0)) << "a 0.1 s click ends";
  EXPECT_EQ(sfx_.GetFreeSource(), 1);
  EXPECT_EQ(ErrorLines(), 0);
}

// Where a source stands in its buffer, in samples.
ALint SampleOffset(const CSFXSource* source) {
  ALint offset = 0;
  alGetSourcei(source->GetALSource(), AL_SAMPLE_OFFSET, &offset);
  return offset;
}

ALint SourceState(const CSFXSource* source) {
  // Raw AL_SOURCE_STATE, used where IsSourcePlaying's yes or no cannot tell paused from stopped.
  ALint state = 0;
  alGetSourcei(source->GetALSource(), AL_SOURCE_STATE, &state);
  return state;
}

// Waits (at most two seconds) until the source has moved past the offset.
bool MovesOnFrom(const CSFXSource* source, ALint offset) {
  // 400 rounds of 5 ms make the two seconds. The final read decides, so a move during the last
  // sleep still counts.
  for (int i = 0; i < 400 && SampleOffset(source) == offset; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return SampleOffset(source) != offset;
}

// While the window is minimised the sound stands still, by the device's
// pause or, on a device without it, source by source; it plays on from there
// afterwards, and a source its owner had paused stays paused.
TEST_F(Sound, SuspendHoldsEverySoundWhereItStandsAndResumePlaysOn) {
  // One second of mono at 22050 Hz, looped below so it cannot end during the waits.
  const std::string tone = Tone("hum.ogg", 1, 22050, 22050);
  // Both pause paths run against the same manager. StopAllSources at the end of each round stops
  // the two sources before the next round.
  for (const bool devicePause : {true, false}) {
    SCOPED_TRACE(devicePause ? "the device pauses" : "each source pauses");
    sfx_.SetDevicePauseAllowed(devicePause);
    const int buffer = sfx_.LoadBuffer(tone.c_str());
    sfx_.Update();
    const int playing = sfx_.GetFreeSource();
    sfx_.BindSourceBuffer(playing, buffer);
    sfx_.SetSourceLooping(playing, true);
    sfx_.PlaySource(playing, 1.0f);
    const int held = sfx_.GetFreeSource();
    ASSERT_NE(held, playing);
    sfx_.BindSourceBuffer(held, buffer);
    sfx_.SetSourceLooping(held, true);
    sfx_.PlaySource(held, 1.0f);
    // Paused by its owner before the suspension; after Resume its state must still be AL_PAUSED.
    sfx_.PauseSource(held);
    const CSFXSource* music = sfx_.GetSource(playing);
    // Waits until the playing source has actually advanced, so the freeze check below means
    // something.
    ASSERT_TRUE(MovesOnFrom(music, 0));

    sfx_.Suspend();
    EXPECT_TRUE(sfx_.IsSuspended());
    const ALint offset = SampleOffset(music);
    // Had playback continued, 150 ms at 22050 Hz would move the offset by about 3300 samples.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(SampleOffset(music), offset);

    sfx_.Resume();
    EXPECT_FALSE(sfx_.IsSuspended());
    EXPECT_TRUE(MovesOnFrom(music, offset));
    EXPECT_TRUE(sfx_.IsSourcePlaying(playing));
    EXPECT_EQ(SourceState(sfx_.GetSource(held)), AL_PAUSED);
    sfx_.StopAllSources();
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST(SoundInit, AVolumeSetBeforeInitIsTheMasterVolumeAfterIt) {
  // The game sets its volume in its constructor, before the run opens the device.
  for (auto [set, expected] : {std::pair{0.5f, 0.5f}, std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}}) {
    CSFXManager sfx;
    sfx.SetVolume(set);
    ASSERT_TRUE(sfx.Init(24));
    EXPECT_EQ(sfx.GetVolume(), expected) << set;
    sfx.Shutdown();
  }
}

TEST_F(Sound, VolumeClampsAndGetFreeSourceGrowsPastTheBusyPool) {
  sfx_.SetVolume(1.5f);
  EXPECT_EQ(sfx_.GetVolume(), 1.0f);
  sfx_.SetVolume(-0.2f);
  EXPECT_EQ(sfx_.GetVolume(), 0.0f);

  // Reserving marks a source taken even though nothing plays on it, so Init's 24 sources come out
  // as 0 to 23. The 25th request adds a source at index 24 instead of failing.
  for (int i = 0; i < 24; ++i) {
    int source = sfx_.GetFreeSource();
    ASSERT_EQ(source, i);
    sfx_.SetSourceReserved(source, true);
  }
  EXPECT_EQ(sfx_.GetFreeSource(), 24);
}

TEST_F(Sound, StopsAppendingWhenOpenALRefusesSources) {
  int last = -1;
  // Reserves until GetFreeSource returns -1; the cap of 1000 only bounds the loop. The null device
  // must refuse before then, and the pool must keep exactly the sources OpenAL gave, last + 1.
  for (int i = 0; i < 1000; ++i) {
    int source = sfx_.GetFreeSource();
    if (source < 0) break;
    sfx_.SetSourceReserved(source, true);
    last = source;
  }
  ASSERT_GT(last, 0);
  ASSERT_LT(last, 999) << "the null device has a source limit";
  EXPECT_EQ(sfx_.GetFreeSource(), -1);
  EXPECT_EQ(sfx_.GetSourceCount(), last + 1) << "no dead sources are kept";
  EXPECT_GE(CountLogLines(kLogSFX, "Starving for sources!"), 1);
}

TEST_F(Sound, StreamPlaysToItsEndStaysStoppedAndReplays) {
  // 0.8 s of stereo at 44.1 kHz is a little over two chunks: two primed, one refill.
  std::string path = Tone("music.ogg", 2, 44100, 35280);
  int stream = sfx_.OpenStream(path.c_str());
  sfx_.Update();
  EXPECT_EQ(CountLogLines(kLogSFX, "Stream " + path + " open and ready"), 1);
  EXPECT_NEAR(sfx_.GetStream(stream)->GetTotalTime(), 0.8, 0.01);
  EXPECT_EQ(sfx_.GetStream(stream)->Seek(0.8), 0u) << "a time at the end is not sought";

  int source = sfx_.GetFreeSource();
  // Reserved, so GetFreeSource does not hand this source out while the stream runs.
  sfx_.SetSourceReserved(source, true);
  sfx_.AttachStream(source, stream);
  sfx_.PlaySource(source, 1.0f);
  const CSFXSource* playing = sfx_.GetSource(source);
  // PlaySource primes both queue buffers itself, before any Update has run.
  EXPECT_EQ(Queued(playing), 2) << "both queue buffers primed";
  EXPECT_EQ(CountLogLines(kLogSFX, "SFX Play stream source (" + std::to_string(playing->GetALSource()) + ")"), 1);
  EXPECT_TRUE(sfx_.IsSourcePlaying(source));

  // Frames as the game runs them until the stream has played to its end: on
  // a machine too busy to feed it in time it starves and stops early, and
  // the update starts it again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loop waits on IsFinished rather than the playing state, because a starved stream stops and
  // is restarted by Update. Ten seconds bounds the wait.
  while (!playing->IsFinished() && std::chrono::steady_clock::now() < deadline) {
    sfx_.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(playing->IsFinished());
  EXPECT_FALSE(sfx_.IsSourcePlaying(source));
  EXPECT_EQ(Queued(playing), 0) << "the queue is emptied at the end";
  // Ten more frames must not revive a finished stream.
  for (int frame = 0; frame < 10; ++frame) sfx_.Update();
  EXPECT_FALSE(sfx_.IsSourcePlaying(source)) << "an ended stream is not restarted";

  // Playing a finished stream again starts it over with two freshly queued buffers, and StopSource
  // unqueues both.
  sfx_.PlaySource(source, 1.0f);
  EXPECT_TRUE(sfx_.IsSourcePlaying(source)) << "playing again rewinds";
  EXPECT_FALSE(playing->IsFinished());
  EXPECT_EQ(Queued(playing), 2);
  sfx_.StopSource(source);
  EXPECT_EQ(Queued(playing), 0);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Sound, StarvedStreamIsRefilledAndRestarted) {
  // Two chunks of stereo at 44.1 kHz last 0.74 s; the tone lasts 2 s.
  int stream = sfx_.OpenStream(Tone("long.ogg", 2, 44100, 88200).c_str());
  sfx_.Update();
  int source = sfx_.GetFreeSource();
  sfx_.AttachStream(source, stream);
  sfx_.PlaySource(source, 1.0f);
  // No frames run meanwhile, so the source plays its two buffers and runs dry.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sfx_.IsSourcePlaying(source) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(sfx_.IsSourcePlaying(source));
  ClearLogLines(kLogSFX);
  // One Update must unqueue both processed buffers, queue two new chunks and restart the source. A
  // stream time past 1 s shows the decoder has moved beyond the first 0.74 s rather than replaying
  // it.
  sfx_.Update();
  const std::string name = std::to_string(sfx_.GetSource(source)->GetALSource());
  EXPECT_EQ(CountLogLines(kLogSFX, "SFX Source (" + name + ") processed (2) buffers"), 1);
  EXPECT_EQ(CountLogLines(kLogSFX, "SFX Restarting stream source (" + name + ")"), 1);
  EXPECT_TRUE(sfx_.IsSourcePlaying(source));
  EXPECT_EQ(Queued(sfx_.GetSource(source)), 2) << "fresh data, not the old buffers again";
  EXPECT_GT(sfx_.GetStream(stream)->GetTime(), 1.0);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Sound, StreamsThatCannotOpenNeverDecodeAndEndAtOnce) {
  struct Case {
    std::string name;
    std::string line;
  };
  const Case cases[] = {
      {folder_ / "missing.ogg", "Unable to open stream " + (folder_ / "missing.ogg")},
      {Junk("junk.ogg"), "Unable to decode stream " + (folder_ / "junk.ogg")},
      {Tone("three.ogg", 3, 8000, 2000), "Unsupported channel count in " + (folder_ / "three.ogg")},
  };
  // Each failing stream logs its own line, has no decoder and zero length, and playing it leaves
  // the source stopped and finished at once. Each case removes its stream after one more Update.
  for (const Case& c : cases) {
    ClearLogLines(kLogSFX);
    int stream = sfx_.OpenStream(c.name.c_str());
    sfx_.Update();
    EXPECT_EQ(CountLogLines(kLogSFX, c.line), 1) << c.name;
    EXPECT_FALSE(sfx_.GetStream(stream)->HasDecoder());
    EXPECT_EQ(sfx_.GetStream(stream)->GetTotalTime(), 0.0);
    int source = sfx_.GetFreeSource();
    sfx_.AttachStream(source, stream);
    sfx_.PlaySource(source, 1.0f);
    EXPECT_FALSE(sfx_.IsSourcePlaying(source)) << c.name;
    EXPECT_TRUE(sfx_.GetSource(source)->IsFinished()) << c.name;
    sfx_.Update();
    sfx_.RemoveStream(stream);
  }
  EXPECT_EQ(ErrorLines(), 0);
}

// A FIFO or a folder where a sound or the music should be: refused at once,
// named once on the terminal, and the loading goes on.
TEST_F(Sound, WhatIsNoRegularFileIsRefusedAtOnceAndNamedOnce) {
  const std::string pipe = folder_ / "Pipe.ogg";
  const std::string shelf = folder_ / "Shelf.ogg";
  const std::string music = folder_ / "Music.ogg";
  // A folder and two FIFOs stand at .ogg paths beside one good tone; the good tone must still load
  // after them.
  ASSERT_TRUE(platform::MakeFolder(shelf));
  platform::FifoWatch fifo({pipe, music});
  ASSERT_TRUE(fifo.Made());
  const std::string good = Tone("good.ogg", 1, 8000, 800);
  // Captures the kLogDBG channel, which the comments call the terminal, for the refusal lines.
  LogCapture terminal(kLogDBG);
  const int buffers[] = {sfx_.LoadBuffer(pipe.c_str()), sfx_.LoadBuffer(shelf.c_str()), sfx_.LoadBuffer(good.c_str())};
  const int stream = sfx_.OpenStream(music.c_str());
  sfx_.Update();
  sfx_.Update();
  EXPECT_FALSE(fifo.Waited());
  EXPECT_EQ(sfx_.GetPending(), 0);
  EXPECT_EQ(sfx_.GetBuffer(buffers[0])->GetALBuffer(), 0u);
  EXPECT_EQ(sfx_.GetBuffer(buffers[1])->GetALBuffer(), 0u);
  EXPECT_NE(sfx_.GetBuffer(buffers[2])->GetALBuffer(), 0u);
  EXPECT_FALSE(sfx_.GetStream(stream)->HasDecoder());
  EXPECT_EQ(CountLogLines(kLogSFX, "Unable to open stream " + music), 1);
  const std::vector<std::string> lines = terminal.Lines();
  // Exactly three terminal lines, one per refused path and none for good.ogg, each beginning
  // "Cannot load <path> (".
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& name : {pipe, shelf, music}) {
    int named = 0;
    for (const std::string& line : lines) named += line.rfind("Cannot load " + name + " (", 0) == 0;
    EXPECT_EQ(named, 1) << name;
  }
}

// A sound or music file that gives nothing to play is named once as the disk
// spells it (its folders as they stand there where the file itself is
// missing), with the system's reason, the decoder's or the loader's.
TEST_F(Sound, ASoundThatCannotBeLoadedIsNamedAsOnDiskWithWhy) {
  // Files are made under a lower-case "sounds" folder but asked for as Sounds, SOUNDS or with a
  // backslash. Each expected line spells the folder and the file as they stand on disk.
  ASSERT_TRUE(platform::MakeFolder(folder_ / "sounds"));
  Junk("sounds/Junk.ogg");
  Junk("sounds/Noise.ogg");
  Tone("sounds/Three.ogg", 3, 8000, 2000);
  Tone("sounds/Trio.ogg", 3, 8000, 2000);
  const std::string sounds = folder_ / "sounds/";
  struct Case {
    bool stream;
    std::string asked;
    std::string line;  // empty: the terminal says nothing
  };
  const Case cases[] = {
      {false, folder_ / "Sounds/Gone.ogg", sounds + "Gone.ogg (No such file or directory)"},
      {false, folder_ / "SOUNDS/junk.ogg", sounds + "Junk.ogg (not Ogg Vorbis data)"},
      {false, folder_ / "Sounds\\three.ogg", sounds + "Three.ogg (3 channels; a sound has 1 or 2)"},
      {false, folder_ / "Sounds/Effect.mp3", sounds + "Effect.mp3 (not an .ogg file)"},
      {false, folder_ / "Sounds/Effect.wav", ""},  // silent by design
      {true, folder_ / "Sounds/Theme.OGG", sounds + "Theme.OGG (No such file or directory)"},
      {true, folder_ / "sounds/NOISE.ogg", sounds + "Noise.ogg (not Ogg Vorbis data)"},
      {true, folder_ / "sounds/trio.ogg", sounds + "Trio.ogg (3 channels; a sound has 1 or 2)"},
      // Named once for the run, however it is asked for.
      {false, folder_ / "SOUNDS/JUNK.OGG", ""},
      {true, folder_ / "Sounds/Theme.mp3", sounds + "Theme.mp3 (not an .ogg file)"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, so each case sees only the lines its own Update produced.
    LogCapture terminal(kLogDBG);
    if (c.stream) {
      sfx_.OpenStream(c.asked.c_str());
    } else {
      sfx_.LoadBuffer(c.asked.c_str());
    }
    sfx_.Update();
    // A case with an empty line expects no terminal output at all, as for the .wav and for the
    // junk file asked for a second time.
    const std::vector<std::string> expected =
        c.line.empty() ? std::vector<std::string>{}
                       : std::vector<std::string>{"Cannot load " + c.line + "; the game goes on without it"};
    EXPECT_EQ(terminal.Lines(), expected) << c.asked;
  }
}

TEST_F(Sound, RemovingABufferOrStreamDetachesItFromItsSourcesFirst) {
  // Both files are one second of mono at 8000 Hz. The buffer loops, and the stream outlasts the
  // checks, so both sources are still playing when they are removed.
  int buffer = sfx_.LoadBuffer(Tone("loop.ogg", 1, 8000, 8000).c_str());
  int stream = sfx_.OpenStream(Tone("music.ogg", 1, 8000, 8000).c_str());
  sfx_.Update();
  int a = sfx_.GetFreeSource();
  sfx_.SetSourceReserved(a, true);
  int b = sfx_.GetFreeSource();
  sfx_.SetSourceReserved(b, true);
  sfx_.BindSourceBuffer(a, buffer);
  sfx_.SetSourceLooping(a, true);
  sfx_.PlaySource(a, 1.0f);
  sfx_.AttachStream(b, stream);
  sfx_.PlaySource(b, 1.0f);
  ASSERT_TRUE(sfx_.IsSourcePlaying(a));
  ASSERT_TRUE(sfx_.IsSourcePlaying(b));

  // Removal happens while both sources play. Each source must come out detached and stopped, and
  // the following Update must raise no OpenAL error line.
  sfx_.RemoveBuffer(buffer);
  sfx_.RemoveStream(stream);
  EXPECT_EQ(sfx_.GetBufferCount(), 0);
  EXPECT_EQ(sfx_.GetStreamCount(), 0);
  EXPECT_EQ(sfx_.GetSource(a)->GetBuffer(), nullptr);
  EXPECT_EQ(sfx_.GetSource(b)->GetStream(), nullptr);
  EXPECT_FALSE(sfx_.IsSourcePlaying(a));
  EXPECT_FALSE(sfx_.IsSourcePlaying(b));
  sfx_.Update();
  EXPECT_EQ(ErrorLines(), 0) << "OpenAL refuses to delete a buffer a source holds";
}

TEST(SoundErrors, EveryOpenALErrorHasItsText) {
  // Runs without the fixture, so it enables the log channels itself.
  EnableTestLogChannels();
  // Lines an earlier test of this process left are not this test's.
  ClearLogLines(kLogSFX);
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {AL_INVALID_NAME, "OpenAL Error : AL_INVALID_NAME"},
      {AL_INVALID_ENUM, "OpenAL Error : AL_INVALID_ENUM"},
      {AL_INVALID_VALUE, "OpenAL Error : AL_INVALID_VALUE"},
      {AL_INVALID_OPERATION, "OpenAL Error : AL_INVALID_OPERATION"},
      {AL_OUT_OF_MEMORY, "OpenAL Error : AL_OUT_OF_MEMORY"},
      {0x1234, "OpenAL : Unspecified error"},
  };
  // AL_NO_ERROR returns true and logs nothing. Each named code returns false with its own text,
  // and an unknown code such as 0x1234 gets the generic line.
  EXPECT_TRUE(CSFXManager::CheckError(AL_NO_ERROR));
  EXPECT_TRUE(LogLinesOf(kLogSFX).empty());
  for (const Case& c : cases) {
    EXPECT_FALSE(CSFXManager::CheckError(c.code));
    EXPECT_EQ(CountLogLines(kLogSFX, c.text), 1) << c.text;
  }
}

}  // namespace
