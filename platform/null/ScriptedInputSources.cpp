/*
 * Scripted key, mouse and pad state. Reads fail until the source is acquired. A mouse read hands
 * out the motion once and then zeroes it.
 */
#include "platform/null/ScriptedInputSources.h"

#include <algorithm>
#include <cstring>

namespace platform {

void ScriptedKeyboardSource::Set(uint8_t code, bool down) {
  const uint8_t value = down ? kDownBit : 0;
  // Setting a key to the state it has adds no event; once the queue is full, changes update the
  // key but queue nothing.
  if (keys[code] == value) return;
  keys[code] = value;
  if (events.size() < static_cast<size_t>(kMaxKeyEvents)) events.push_back(KeyEvent{code, down});
}

bool ScriptedKeyboardSource::Read(uint8_t out[kKeyCount]) {
  if (!acquired) return false;
  std::memcpy(out, keys, sizeof keys);
  return true;
}

int ScriptedKeyboardSource::TakeEvents(KeyEvent out[kMaxKeyEvents]) {
  // When not acquired, the queued events are dropped and 0 is returned.
  const int count = acquired ? static_cast<int>(events.size()) : 0;
  std::copy_n(events.begin(), count, out);
  events.clear();
  return count;
}

bool ScriptedMouseSource::Read(MouseRawState* out) {
  if (!acquired) return false;
  *out = state;
  // Motion and wheel are zeroed and the rest of the state is kept, so a second read shows no new
  // movement.
  state.dx = 0;
  state.dy = 0;
  state.wheel = 0;
  return true;
}

// An index out of range gives an empty name.
std::string ScriptedPadSource::Name(int index) { return index < 0 || index >= Count() ? std::string() : names[index]; }

bool ScriptedPadSource::Open(int index) {
  if (index < 0 || index >= Count()) return false;
  opened = index;
  return true;
}

bool ScriptedPadSource::Read(PadRawState* out) {
  if (!Acquire()) return false;
  *out = state;
  return true;
}

}  // namespace platform
