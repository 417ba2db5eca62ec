#pragma once
// The program's run on a desktop for a device test: the settings as a first
// start has them, the player's folder, and EngineRun with a keyboard the
// test presses keys on.

#include <string>

#include "engine/app/EngineRun.h"
#include "engine/app/GEMApplication.h"
#include "platform/null/ScriptedInputSources.h"

// The settings as a first start has them, read again from the player's
// files (a test process reads several players' files).
void PrepareFreshSettings();

// The player's folder and registry store of the runs and reads that follow.
void UseUserFolder(const std::string& user);

// EngineRun's options for the application with a scripted keyboard, made
// once the run makes its input sources; the test adds its event poll.
class ScriptedKeyboardRun {
 public:
  ScriptedKeyboardRun();
  ScriptedKeyboardRun(const ScriptedKeyboardRun&) = delete;
  ScriptedKeyboardRun& operator=(const ScriptedKeyboardRun&) = delete;

  CGEMApplication& Application() { return *application_; }
  // Holds Alt+Return down in this frame and lets it go in any other: the
  // frame about to run is the application's count + 1.
  void PressAltReturnIf(bool down);
  EngineRunOptions options;

 private:
  CGEMApplication* application_ = nullptr;
  platform::ScriptedKeyboardSource* keyboard_ = nullptr;
};
