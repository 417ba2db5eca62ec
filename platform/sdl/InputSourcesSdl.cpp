/*
 * Keyboard, mouse and pad sources that read SDL input for the engine. Each constructor calls
 * StartSdlInputState, and every Acquire requires SdlInputHasFocus, so no read succeeds while the
 * window lacks the keyboard. The keyboard and mouse sources only copy from that shared state,
 * while the pad source starts the joystick subsystem itself and owns at most one opened joystick.
 */
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/InputSources.h"
#include "platform/sdl/SdlInputState.h"
#include "platform/sdl/SdlStart.h"

namespace platform {
namespace {

class SdlKeyboardSource final : public KeyboardSource {
 public:
  SdlKeyboardSource() { StartSdlInputState(); }
  bool Acquire() override { return SdlInputHasFocus(); }
  bool Read(uint8_t keys[kKeyCount]) override {
    if (!Acquire()) return false;
    CopySdlKeys(keys);
    return true;
  }
  // The events are taken whether or not focus is held, so the shared queue is emptied on every
  // call.
  int TakeEvents(KeyEvent out[kMaxKeyEvents]) override {
    // Changes from before a focus loss are taken and dropped.
    const int count = TakeSdlKeyEvents(out);
    return Acquire() ? count : 0;
  }
};

class SdlMouseSource final : public MouseSource {
 public:
  SdlMouseSource() { StartSdlInputState(); }
  bool Acquire() override { return SdlInputHasFocus(); }
  bool Read(MouseRawState* state) override {
    if (!Acquire()) return false;
    TakeSdlMouse(state);
    return true;
  }
};

// For example, 32767 gives 32767 * 128 / 32767 = 128, 16384 gives 64, and -32768 gives -128 after
// truncation; the clamp holds the one value past the positive scale to the range.
int32_t ScaleAxis(Sint16 value) {
  // SDL reports -32768..32767; the engine works in -128..128.
  return std::clamp(static_cast<int32_t>(value) * kPadAxisRange / 32767, -kPadAxisRange, kPadAxisRange);
}

class SdlPadSource final : public PadSource {
 public:
  SdlPadSource() {
    StartSdlInputState();
    // Started per source and quit only by a source that started it, so a failed start makes Count
    // zero and every Open fail.
    started_ = StartSdlSubSystem(SDL_INIT_JOYSTICK);
  }
  ~SdlPadSource() override {
    Close();
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // Indexes at or above the cap are refused by Name and Open, even when SDL lists more joysticks.
  int Count() override { return started_ ? std::min(SDL_NumJoysticks(), kMaxPads) : 0; }

  std::string Name(int index) override {
    if (index < 0 || index >= Count()) return {};
    const char* name = SDL_JoystickNameForIndex(index);
    return name ? name : "";
  }

  // The earlier pad is closed first, so at most one is held; a failed open leaves none.
  bool Open(int index) override {
    Close();
    if (index < 0 || index >= Count()) return false;
    pad_ = SDL_JoystickOpen(index);
    return pad_ != nullptr;
  }

  void Close() override {
    if (pad_) SDL_JoystickClose(pad_);
    pad_ = nullptr;
  }

  // An unplugged pad fails every read but stays open until Close or another Open.
  bool Acquire() override { return pad_ && SDL_JoystickGetAttached(pad_) && SdlInputHasFocus(); }

  bool Read(PadRawState* state) override {
    if (!Acquire()) return false;
    // Refreshes SDL's joystick states, which the axis and button reads below only query.
    SDL_JoystickUpdate();
    *state = PadRawState{};
    // Axes fill these fields in order; a pad with fewer than six leaves the rest at zero from the
    // reset, and any beyond six are ignored.
    int32_t* axes[] = {&state->x, &state->y, &state->z, &state->rx, &state->ry, &state->rz};
    int axisCount = std::min(SDL_JoystickNumAxes(pad_), 6);
    for (int i = 0; i < axisCount; ++i) *axes[i] = ScaleAxis(SDL_JoystickGetAxis(pad_, i));
    int buttonCount = std::min(SDL_JoystickNumButtons(pad_), kPadButtonCount);
    // Buttons past kPadButtonCount are ignored; a pressed one is marked with kDownBit, a released
    // one with zero.
    for (int i = 0; i < buttonCount; ++i) state->buttons[i] = SDL_JoystickGetButton(pad_, i) ? kDownBit : 0;
    return true;
  }

 private:
  bool started_ = false;
  SDL_Joystick* pad_ = nullptr;
};

}  // namespace

std::unique_ptr<KeyboardSource> CreateSdlKeyboardSource() { return std::make_unique<SdlKeyboardSource>(); }
std::unique_ptr<MouseSource> CreateSdlMouseSource() { return std::make_unique<SdlMouseSource>(); }
std::unique_ptr<PadSource> CreateSdlPadSource() { return std::make_unique<SdlPadSource>(); }

}  // namespace platform
