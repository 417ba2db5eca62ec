// The sound service.

#include "engine/runtime/sound/SFXManager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/foundation/PlaceholderWarning.h"
#include "engine/runtime/sound/SFXLog.h"

namespace {

// Turns any index outside the list into null, so every method taking an index treats a bad one as
// a no-op.
template <typename T>
T* ElementAt(const std::vector<std::unique_ptr<T>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[index].get();
}

// Newest first, so the latest element with a name wins.
template <typename T>
int FindNewestByName(const std::vector<std::unique_ptr<T>>& list, const String& name) {
  // Scans from the back: with two buffers of the same name at 0 and 1, index 1 is returned.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    if (list[i]->GetName() == name) return i;
  }
  return -1;
}

}  // namespace

CSFXManager::~CSFXManager() { Shutdown(); }

bool CSFXManager::CheckError(int alErrorCode) { return SFXCheckError(alErrorCode); }

// A second call while open returns true and ignores its arguments, a different device name
// included.
bool CSFXManager::Init(int sourceCount, const char* deviceName) {
  if (initialised_) return true;
  SFXPrintf("Initialising Manager...");
  SFXClearError();

  SFXPrintf("Enumerating devices...");
  const char* defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  const char* devices = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  defaultDeviceName_ = defaultName ? defaultName : "";
  deviceList_ = devices ? devices : "";  // the list's first name, up to its terminator
  SFXPrintf("Default : %s", defaultDeviceName_.Chars());
  SFXPrintf("Devices : %s", deviceList_.Chars());

  // With no deviceName, the default device name read above is the one opened.
  device_ = alcOpenDevice(deviceName ? deviceName : defaultDeviceName_.Chars());
  if (device_ == nullptr) {
    SFXPrintf("... failed.");
    return false;
  }
  context_ = alcCreateContext(device_, nullptr);
  // Listener and source calls act on the current context, so it is made current before the
  // listener gain is set.
  alcMakeContextCurrent(context_);
  SFXCheckLastCall();
  SFXClearError();
  alListenerf(AL_GAIN, 1.0f);
  SFXCheckLastCall();

  // Reserves room only; sources are created one at a time by GetFreeSource, and a negative count
  // reserves nothing.
  sources_.reserve(static_cast<size_t>(std::max(sourceCount, 0)));
  SFXPrintf("... success.");
  initialised_ = true;
  return true;
}

void CSFXManager::Shutdown() {
  // A device held by Suspend goes as it is; the next Init starts afresh.
  suspended_ = false;
  devicePaused_ = false;
  pausedSources_.clear();
  // Sources first: they hold buffers and streams; then streams, buffers.
  while (!sources_.empty()) sources_.pop_back();
  for (auto& stream : streams_) stream->Close();
  streams_.clear();
  buffers_.clear();
  // Everything queued went with the lists, so the pending count restarts at zero; the actor is
  // dropped so Update never follows a pointer from an earlier run.
  pending_ = 0;
  listenerActor_ = nullptr;
  if (context_ != nullptr) {
    // OpenAL will not destroy the context that is current, so it is released first.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
  }
  if (device_ != nullptr) {
    alcCloseDevice(device_);
    device_ = nullptr;
  }
  // Cleared last, so the next Init runs in full instead of returning early.
  initialised_ = false;
}

void CSFXManager::Update() {
  // Queued files load first, within the load limit, then the listener moves, then every source
  // refills its stream.
  if (pending_ > 0) LoadQueued();
  if (listenerActor_ != nullptr && initialised_) SetListenerPosition(listenerActor_->GetPosition());
  for (int i = static_cast<int>(sources_.size()) - 1; i >= 0; --i) sources_[i]->UpdateStream();
}

void CSFXManager::Suspend() {
  // A repeated call returns here, so a second Suspend cannot clear pausedSources_ and find nothing
  // left playing.
  if (!initialised_ || suspended_) return;
  suspended_ = true;
  if (devicePauseAllowed_ && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
    if (pause != nullptr) {
      // devicePaused_ is set only when the function was found and called, which tells Resume which
      // of the two ways to undo.
      pause(device_);
      devicePaused_ = true;
      return;
    }
  }
  // Fallback: only sources playing now are paused and remembered, so Resume leaves alone any that
  // their owner had paused or stopped.
  pausedSources_.clear();
  for (const auto& source : sources_) {
    if (!source->IsPlaying()) continue;
    source->Pause();
    pausedSources_.push_back(source.get());
  }
}

void CSFXManager::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (devicePaused_) {
    devicePaused_ = false;
    // The resume entry point is fetched by name on each call, as the pause one is.
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    if (resume != nullptr) resume(device_);
    return;
  }
  // Only what Suspend paused plays on; a source paused by its owner stays so.
  for (const auto& source : sources_) {
    if (std::find(pausedSources_.begin(), pausedSources_.end(), source.get()) == pausedSources_.end()) continue;
    ALint state = 0;
    SFXClearError();
    alGetSourcei(source->GetALSource(), AL_SOURCE_STATE, &state);
    SFXCheckLastCall();
    // A source stopped, rewound or played again while suspended is no longer AL_PAUSED and is left
    // as it stands.
    if (state != AL_PAUSED) continue;
    SFXClearError();
    alSourcePlay(source->GetALSource());
    SFXCheckLastCall();
  }
  pausedSources_.clear();
}

void CSFXManager::CountLoaded() {
  // Each file tried counts toward the pass limit and leaves the pending count, whether it loaded
  // or not.
  ++loadedThisPass_;
  if (pending_ >= 0) --pending_;
}

void CSFXManager::LoadQueued() {
  // Counted afresh on every call, so an idle call reports nothing loaded.
  loadedThisPass_ = 0;
  // The return comes after the reset, so GetLoadedThisPass reports zero for an idle or
  // uninitialised pass.
  if (!initialised_ || pending_ <= 0) return;
  const String dashes("----------------------------------------------------------------");
  SFXPrintf("%s", dashes.Chars());
  SFXPrintf("%d / %d resources to load", pending_, (GetBufferCount() - 1) + (GetStreamCount() - 1));
  SFXPrintf("%s", dashes.Chars());

  // A file is tried once: one that fails must not use up later passes (with a
  // load limit of 1 it would stop every file after it from loading).
  for (int i = GetBufferCount() - 1; i >= 0 && !LoadLimitReached(); --i) {
    CSFXBuffer* buffer = buffers_[i].get();
    // Skipped when it already has an OpenAL name or its Load has run, failed or not.
    if (buffer->GetALBuffer() != 0 || buffer->WasLoadAttempted()) continue;
    SFXPrintf("Loading buffer... %s", buffer->GetName().Chars());
    // Load always returns true, so success is judged by whether an OpenAL buffer name came out of
    // it.
    buffer->Load();
    // A ".wav" name is recognised and stays silent by design.
    if (buffer->GetALBuffer() == 0 && !SFXNameHasExtension(buffer->GetName(), ".wav")) {
      // The warning names the file as resolved on disk and the reason the file open or decoder
      // gave.
      WarnPlaceholder(buffer->Failure().nameOnDisk.c_str(), buffer->Failure().reason.c_str());
    }
    CountLoaded();
  }
  // Streams get only what the buffers left of the limit: with a limit of 1 and one queued buffer,
  // no stream opens this pass.
  for (int i = GetStreamCount() - 1; i >= 0 && !LoadLimitReached(); --i) {
    CSFXStream* stream = streams_[i].get();
    if (stream->WasOpenAttempted()) continue;
    SFXPrintf("Opening stream... %s", stream->GetName().Chars());
    stream->Open();
    // A stream without a decoder after Open is reported the same way as a silent buffer.
    if (!stream->HasDecoder()) WarnPlaceholder(stream->Failure().nameOnDisk.c_str(), stream->Failure().reason.c_str());
    CountLoaded();
  }
}

int CSFXManager::FindBuffer(const String& name) const { return FindNewestByName(buffers_, name); }

int CSFXManager::FindStream(const String& name) const { return FindNewestByName(streams_, name); }

// Loading is deferred: the index is valid at once, but GetALBuffer stays 0 until a LoadQueued pass
// reaches it.
int CSFXManager::LoadBuffer(const String& name) {
  if (!initialised_ || name.IsEmpty()) return -1;
  // A name already queued or loaded returns its index without adding to the pending count.
  int existing = FindBuffer(name);
  if (existing >= 0) return existing;
  buffers_.push_back(std::make_unique<CSFXBuffer>(name.Chars()));
  ++pending_;
  return GetBufferCount() - 1;
}

int CSFXManager::OpenStream(const String& name) {
  if (!initialised_ || name.IsEmpty()) return -1;
  int existing = FindStream(name);
  if (existing >= 0) return existing;
  auto stream = std::make_unique<CSFXStream>(name.Chars());
  // The stream's OpenAL buffers are made now; only opening the file waits for LoadQueued.
  stream->CreateBuffers(kStreamBufferCount);
  streams_.push_back(std::move(stream));
  ++pending_;
  return GetStreamCount() - 1;
}

int CSFXManager::GetFreeSource() {
  if (!initialised_) return -1;
  // Searched from the back, so the newest idle source is reused before any older one.
  for (int i = GetSourceCount() - 1; i >= 0; --i) {
    CSFXSource* source = sources_[i].get();
    if (source->IsReserved()) continue;
    // A source that never got an OpenAL name is useless; skip it.
    if (!source->HasALSource()) continue;
    // An inactive source is free whatever OpenAL reports; an active one is free once it is no
    // longer playing.
    if (!source->IsActive() || !source->IsPlaying()) return i;
  }
  // Reached only when every existing source is reserved, nameless or busy.
  auto source = std::make_unique<CSFXSource>();
  // When OpenAL refuses more sources, keeping the dead one would only grow the
  // list by one useless entry per request.
  if (!source->HasALSource()) return -1;
  sources_.push_back(std::move(source));
  return GetSourceCount() - 1;
}

void CSFXManager::BindSourceBuffer(int source, int buffer) {
  if (!initialised_) return;
  // An out-of-range buffer index reaches SetBuffer as null rather than being ignored.
  if (CSFXSource* s = GetSource(source)) s->SetBuffer(GetBuffer(buffer));
}

void CSFXManager::AttachStream(int source, int stream) {
  if (!initialised_) return;
  if (CSFXSource* s = GetSource(source)) s->SetStream(GetStream(stream));
}

void CSFXManager::SetSourceLooping(int source, bool looping) {
  if (CSFXSource* s = GetSource(source)) s->SetLooping(looping);
}

void CSFXManager::SetSourceGain(int source, float gain) {
  // Scaled by the master volume at the time of the call: with master 0.5, a gain of 0.8 is passed
  // on as 0.4.
  if (CSFXSource* s = GetSource(source)) s->ApplyGain(gain * masterVolume_);
}

void CSFXManager::PlaySource(int source, float gain) {
  if (CSFXSource* s = GetSource(source)) {
    s->SetGain(gain);
    s->Play();
  }
}

bool CSFXManager::IsSourcePlaying(int source) const {
  CSFXSource* s = GetSource(source);
  return s != nullptr && s->IsPlaying();
}

void CSFXManager::StopSource(int source) {
  if (CSFXSource* s = GetSource(source)) s->Stop();
}

void CSFXManager::SetVolume(float volume) {
  // Kept even before Init: the game sets its volume before the run opens the
  // device, and every source played later is scaled by it.
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  for (int i = GetSourceCount() - 1; i >= 0; --i) {
    CSFXSource* source = sources_[i].get();
    // Only active sources are touched; inactive ones keep their gain.
    if (source->IsActive()) source->SetGain(std::clamp(masterVolume_ * source->GetGain(), 0.0f, 1.0f));
  }
}

void CSFXManager::SetSourceReserved(int source, bool reserved) {
  if (CSFXSource* s = GetSource(source)) s->SetReserved(reserved);
}

void CSFXManager::SetSourceBaseGain(int source, float gain) {
  if (CSFXSource* s = GetSource(source)) s->SetGain(gain);
}

void CSFXManager::PauseSource(int source) {
  if (CSFXSource* s = GetSource(source)) s->Pause();
}

void CSFXManager::RewindSource(int source) {
  if (CSFXSource* s = GetSource(source)) s->Rewind();
}

void CSFXManager::SetSourcePosition(int source, const Vector3& position) {
  if (CSFXSource* s = GetSource(source)) s->SetPosition(position);
}

void CSFXManager::SetSourceVelocity(int source, const Vector3& velocity) {
  if (CSFXSource* s = GetSource(source)) s->SetVelocity(velocity);
}

void CSFXManager::ApplySourceParams(const SFXSourceParams& params) {
  // A negative buffer keeps whatever the source holds; the gain goes through SetSourceGain and so
  // is scaled by the master volume.
  if (params.buffer >= 0) BindSourceBuffer(params.source, params.buffer);
  SetSourceGain(params.source, params.gain);
  SetSourceLooping(params.source, params.looping != 0);
  SetSourcePosition(params.source, params.position);
  SetSourceVelocity(params.source, params.velocity);
}

void CSFXManager::StopAllSources() {
  if (!initialised_) return;
  for (int i = GetSourceCount() - 1; i >= 0; --i) sources_[i]->Stop();
}

void CSFXManager::RemoveBuffer(int buffer) {
  CSFXBuffer* removed = GetBuffer(buffer);
  if (!initialised_ || removed == nullptr) return;
  // Detach before deleting: OpenAL refuses to delete a buffer a source still
  // holds, and the source must not keep a pointer to freed memory.
  for (auto& source : sources_) {
    if (source->GetBuffer() != removed) continue;
    source->Stop();
    source->SetBuffer(nullptr);
  }
  // A buffer still waiting in the queue takes its share of the pending count with it, so
  // LoadQueued does not count it as work left.
  if (removed->GetALBuffer() == 0 && !removed->WasLoadAttempted() && pending_ > 0) --pending_;
  // Erasing moves every later buffer down one, so an index a caller holds above this one now names
  // a different buffer.
  buffers_.erase(buffers_.begin() + buffer);
}

void CSFXManager::RemoveStream(int stream) {
  CSFXStream* removed = GetStream(stream);
  if (!initialised_ || removed == nullptr) return;
  for (auto& source : sources_) {
    if (source->GetStream() != removed) continue;
    source->Stop();
    source->SetStream(nullptr);
  }
  // Same rule as buffers; Close then clears the decoder, closes the file and deletes the stream's
  // OpenAL buffers.
  if (!removed->WasOpenAttempted() && pending_ > 0) --pending_;
  removed->Close();
  streams_.erase(streams_.begin() + stream);
}

void CSFXManager::RemoveSource(int source) {
  if (!initialised_ || GetSource(source) == nullptr) return;
  // Later source indices move down by one, as with buffers.
  sources_.erase(sources_.begin() + source);
}

// Every accessor gives null before Init and after Shutdown, which makes the per-source setters
// no-ops then.
CSFXSource* CSFXManager::GetSource(int source) const { return initialised_ ? ElementAt(sources_, source) : nullptr; }

CSFXBuffer* CSFXManager::GetBuffer(int buffer) const { return initialised_ ? ElementAt(buffers_, buffer) : nullptr; }

CSFXStream* CSFXManager::GetStream(int stream) const { return initialised_ ? ElementAt(streams_, stream) : nullptr; }

void CSFXManager::SetListenerActor(const SFXPositionSource* actor) {
  // Ignored before Init, so an actor set early must be set again once the device is open.
  if (initialised_) listenerActor_ = actor;
}

void CSFXManager::SetListenerPosition(const Vector3& position) {
  if (!initialised_) return;
  // Copied into a plain array so alListenerfv gets three contiguous floats whatever the layout of
  // Vector3.
  const float values[3] = {position.x, position.y, position.z};
  SFXClearError();
  alListenerfv(AL_POSITION, values);
  SFXCheckLastCall();
}

void CSFXManager::SetListenerVelocity(const Vector3& velocity) {
  if (!initialised_) return;
  const float values[3] = {velocity.x, velocity.y, velocity.z};
  SFXClearError();
  alListenerfv(AL_VELOCITY, values);
  SFXCheckLastCall();
}

void CSFXManager::SetListenerOrientation(const Vector3& at, const Vector3& up) {
  if (!initialised_) return;
  // The facing direction then the up direction, the six-float order AL_ORIENTATION takes.
  const float values[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  SFXClearError();
  alListenerfv(AL_ORIENTATION, values);
  SFXCheckLastCall();
}

CSFXManager* GetSFXManager() {
  // Built on the first call and destroyed at exit; its destructor calls Shutdown, which talks to
  // OpenAL.
  static CSFXManager manager;
  return &manager;
}
