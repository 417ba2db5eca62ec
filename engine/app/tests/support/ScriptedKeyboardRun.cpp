/*
 * Prepares a device test's run: settings reset to an 800 x 600 window and read again, the user
 * folder and registry store set through the environment, and EngineRun options owning the
 * application, whose keyboard is scripted once the run makes its input sources.
 */
#include "support/ScriptedKeyboardRun.h"

#include <cstdlib>
#include <memory>

#include "engine/app/PrepareSettings.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/KeyCodes.h"

void PrepareFreshSettings() {
  CSettings& settings = *GetSettings();
  settings.width = 800;
  settings.height = 600;
  settings.fullscreen = false;
  settings.left = 0;
  settings.top = 0;
  PrepareSettings("Vyre", "Settings.ini");
}

void UseUserFolder(const std::string& user) {
  setenv("VYRE_USER_DIR", user.c_str(), 1);
  setenv("VYRE_REGISTRY", (user + "/Novaliths.reg").c_str(), 1);
}

ScriptedKeyboardRun::ScriptedKeyboardRun() {
  auto owned = std::make_unique<CGEMApplication>();
  // Kept before ownership moves into options, so Application() still reaches it.
  application_ = owned.get();
  options.application = std::move(owned);
  options.makeInputSources = [this] {
    UIOSources sources;
    auto scripted = std::make_unique<platform::ScriptedKeyboardSource>();
    // Set only when the run calls makeInputSources; until then PressAltReturnIf does nothing.
    keyboard_ = scripted.get();
    sources.keyboard = std::move(scripted);
    return sources;
  };
}

void ScriptedKeyboardRun::PressAltReturnIf(bool down) {
  if (keyboard_ == nullptr) return;
  keyboard_->Set(platform::key::LeftAlt, down);
  keyboard_->Set(platform::key::Return, down);
}
