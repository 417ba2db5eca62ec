/*
 * Checks how CGEMApplication runs a frame and what its helpers reach, by swapping the frame's step
 * functions and callbacks for recorders and reading back what they saw. Tests drive the
 * application with Frame(false), which takes it through its Create state into Default on the ninth
 * call; RunIntoDefault wraps that count. Several tests go through shared singletons (the Profiler,
 * Clock, engine directory and variable registry), so state one test sets there, such as an enabled
 * profiler, is still set when the next test in the same process starts. Hot keys are carried out
 * through CarryOutHotKeys with a HotKeyReach naming the display and application they may touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/EngineDirectory.h"
#include "engine/app/GEMApplication.h"
#include "engine/app/HotKeys.h"
#include "engine/foundation/Clock.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Profiler.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/gui/ConsoleInputBox.h"
#include "engine/runtime/console/VariableRegistry.h"
#include "engine/runtime/display/Display.h"
#include "platform/KeyCodes.h"

namespace {

// Name of the profiler section open when called, or an empty string when none is open; the
// recorders below use it to tell which section each step ran inside.
std::string CurrentSection() {
  const ProfileSection* section = Profiler::Instance().GetCurrentSection();
  return section != nullptr ? section->name.Chars() : "";
}

// Runs the application until it stands in its queued state.
void RunIntoDefault(CGEMApplication& application) {
  // Nine frames: the first leaves the initial state, the second enters Create, the eighth leaves
  // Create and the ninth enters Default, as the state-change test of the application shows.
  for (int frame = 1; frame <= 9; ++frame) application.Frame(false);
}

TEST(GEMFrame, StepsRunInOrderInsideTheirProfilerSections) {
  // Turned on before the frame so the sections the steps run inside are recorded and can be read
  // back.
  Profiler::Instance().SetEnabled(true);
  CGEMApplication application;
  std::vector<std::pair<std::string, std::string>> seen;
  // record builds a step that appends its name and the open section when it runs; step is a string
  // literal, so capturing the pointer by value keeps it valid.
  auto record = [&](const char* step) { return [&seen, step] { seen.emplace_back(step, CurrentSection()); }; };
  GEMFrameSteps& steps = application.FrameSteps();
  steps.rebuildDisplay = record("rebuildDisplay");
  steps.subSystems = record("subSystems");
  steps.beginDisplay = record("beginDisplay");
  steps.maintainEngine = record("maintainEngine");
  steps.updateWindows = record("updateWindows");
  steps.renderScene = record("renderScene");
  steps.endDisplay = record("endDisplay");
  application.SetPreSceneCallback([&](int32_t) {
    seen.emplace_back("preScene", CurrentSection());
    return 0;
  });
  application.SetSceneCallback([&](int32_t) {
    seen.emplace_back("scene", CurrentSection());
    return 0;
  });
  application.SetHUDCallback([&](int32_t) {
    seen.emplace_back("hud", CurrentSection());
    return 0;
  });
  application.Frame(false);

  // preScene and scene run before the renderScene step, all inside RenderScene; endDisplay runs
  // with no section open, so every section has closed before the frame presents.
  const std::vector<std::pair<std::string, std::string>> expected = {{"rebuildDisplay", "Application"},
                                                                     {"subSystems", "SubSystems"},
                                                                     {"beginDisplay", "Application"},
                                                                     {"maintainEngine", "MaintainEngine"},
                                                                     {"updateWindows", "MaintainEngine"},
                                                                     {"preScene", "RenderScene"},
                                                                     {"scene", "RenderScene"},
                                                                     {"renderScene", "RenderScene"},
                                                                     {"hud", "RenderHUD"},
                                                                     {"endDisplay", ""}};
  EXPECT_EQ(seen, expected);

  // The update sections nest inside MaintainEngine, which nests inside Application.
  Profiler& profiler = Profiler::Instance();
  // Searches every recorded section for the name and returns its parent's name, or empty when the
  // name is absent or has no parent (parent below zero).
  auto parentName = [&](const char* name) -> std::string {
    for (int i = 0; i < profiler.GetSectionCount(); ++i) {
      const ProfileSection* section = profiler.GetSection(i);
      if (section->name == name && section->parent >= 0) return profiler.GetSection(section->parent)->name.Chars();
    }
    return "";
  };
  // RenderScene and RenderHUD also sit under MaintainEngine, even though no step of the list above
  // ran in MaintainEngine while they were open.
  for (const char* name : {"UpdateGEO", "UpdateSCN", "UpdateMAT", "RenderScene", "RenderHUD", "UpdateMSG"}) {
    EXPECT_EQ(parentName(name), "MaintainEngine") << name;
  }
  EXPECT_EQ(parentName("MaintainEngine"), "Application");
  EXPECT_EQ(parentName("SubSystems"), "Application");
}

TEST(GEMFrame, QuitRunsOnceAndNothingDrawsAfterItInTheSameFrame) {
  CGEMApplication application;
  int quits = 0, draws = 0, presents = 0;
  application.SetQuitHook([&] { ++quits; });
  application.FrameSteps().renderScene = [&] { ++draws; };
  application.FrameSteps().endDisplay = [&] { ++presents; };
  RunIntoDefault(application);
  // Nine frames into Default gave nine draws, so the scene is drawn once per frame from the very
  // first.
  ASSERT_EQ(draws, 9);
  // In Default, Frame(true) returns 1; neither quitting frame draws or presents, and the explicit
  // Quit after them leaves the hook run only once.
  EXPECT_EQ(application.Frame(true), 1);
  EXPECT_EQ(application.Frame(true), 1);
  application.Quit();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(draws, 9);
  EXPECT_EQ(presents, 9);
}

TEST(GEMFrame, CamerasAreFoundByNameAndPosition) {
  CGEMApplication application;
  Camera& engine = application.GetEngineCamera();
  Camera other;
  other.name = "Game.Camera";
  // The engine camera already holds index 0, so this one lands at 1; a null camera is refused.
  ASSERT_TRUE(application.AddCamera(&other));
  EXPECT_FALSE(application.AddCamera(nullptr));

  EXPECT_EQ(application.GetCamera(0), &engine);
  EXPECT_EQ(application.GetCamera(1), &other);
  EXPECT_EQ(application.GetCamera(2), nullptr);
  EXPECT_EQ(application.GetCamera(-1), nullptr);
  EXPECT_EQ(application.FindCamera("Game.Camera"), &other);
  EXPECT_EQ(application.FindCamera("Game.Camer"), nullptr);
  EXPECT_EQ(application.GetActiveCamera(), nullptr);  // finding does not select

  // Finding by name is what selects: it makes the camera current and active and the engine camera
  // inactive, while an unknown name returns false and keeps the selection.
  ASSERT_TRUE(application.FindNamedObject("GEM.Camera"));
  ASSERT_TRUE(application.FindNamedObject("Game.Camera"));
  EXPECT_TRUE(application.IsCurrentCamera(&other));
  EXPECT_TRUE(application.IsActiveCamera("Game.Camera"));
  EXPECT_EQ(engine.IsActive(), 0);
  EXPECT_EQ(other.IsActive(), 1);
  EXPECT_FALSE(application.FindNamedObject("Nobody"));
  EXPECT_TRUE(application.IsCurrentCamera(&other));
}

TEST(GEMFrame, ControllerTableHoldsTenAndTheActiveOneRunsWithTheHotKeys) {
  CGEMApplication application;  // holds "GEM.Camera" already
  int calls = 0;
  // These nine fill the ten slots beside the engine camera's controller, so a tenth is refused,
  // cannot be selected, and the failed select leaves index 0.
  for (int i = 1; i < 10; ++i) {
    EXPECT_TRUE(application.AddController(("C" + std::to_string(i)).c_str(), [&](int32_t) {
      ++calls;
      return 0;
    }));
  }
  EXPECT_FALSE(application.AddController("C10", [](int32_t) { return 0; }));
  EXPECT_FALSE(application.SelectController("C10"));
  EXPECT_EQ(application.GetActiveControllerIndex(), 0);
  ASSERT_TRUE(application.SelectController("C3"));
  // Only the selected controller runs: nine were added but calls reaches 1.
  application.RunActiveController();
  EXPECT_EQ(calls, 1);
}

TEST(GEMFrame, FreeCameraTakesOverAndGivesBackThePreviousCamera) {
  CGEMApplication application;
  Camera game;
  game.name = "Game.Camera";
  application.AddCamera(&game);
  application.AddController("Game", [](int32_t) { return 0; });
  application.FindNamedObject("Game.Camera");
  application.SelectController("Game");

  // Turning it off while the engine camera was never left changes nothing.
  application.ToggleFreeCamera(true);
  EXPECT_TRUE(application.IsActiveCamera("GEM.Camera"));
  EXPECT_EQ(application.GetActiveControllerIndex(), 0);
  EXPECT_EQ(application.GetEngineCamera().freeFly, 1);

  // The hot key hands over to the previous camera and its controller and turns free fly off on the
  // engine camera; pressing it again gives back the engine camera.
  CarryOutHotKeys(kHotToggleFreeCamera, {.application = &application});
  EXPECT_TRUE(application.IsActiveCamera("Game.Camera"));
  EXPECT_EQ(application.GetActiveControllerIndex(), 1);
  EXPECT_EQ(application.GetEngineCamera().freeFly, 0);

  CarryOutHotKeys(kHotToggleFreeCamera, {.application = &application});
  EXPECT_TRUE(application.IsActiveCamera("GEM.Camera"));
  application.FindNamedObject("GEM.Camera");  // previous is now the engine camera itself
  // With the engine camera as its own previous camera, turning off changes nothing, just as the
  // first call did.
  application.ToggleFreeCamera(false);
  EXPECT_TRUE(application.IsActiveCamera("GEM.Camera"));
  EXPECT_EQ(application.GetEngineCamera().freeFly, 1);
}

// Key states indexed by code; 256 entries cover every uint8_t code, so ReadKeys stays in range.
uint16_t gKeys[256];
uint16_t ReadKeys(const void*, uint8_t code) { return gKeys[code]; }

TEST(GEMFrame, FreeCameraControlNeedsMouseActiveCameraAndFreeFly) {
  struct Case {
    const char* name;
    bool mouse;
    bool developerWindow;
    uint8_t freeFly;
    bool resets;
  };
  const Case cases[] = {{"all present", true, false, 1, true},
                        {"no mouse", false, false, 1, false},
                        {"developer window shown", true, true, 1, false},
                        {"free fly off", true, false, 0, false}};
  for (const Case& c : cases) {
    CGEMApplication application;
    application.ToggleFreeCamera(true);
    application.SetFreeFlyFlag(c.freeFly);
    Camera& camera = application.GetEngineCamera();
    camera.SetPosition(Vector3(5.0f, 0.0f, 0.0f));
    std::fill(std::begin(gKeys), std::end(gKeys), 0);
    // Only Home is down; with mouse, active camera and free fly all present the control moves the
    // camera from x = 5 back to 0, and any one missing leaves it at 5.
    gKeys[platform::key::Home] = 1;
    CGEMApplication::FreeCameraInput& in = application.FreeCameraInputs();
    in.readKey = &ReadKeys;
    in.mousePresent = c.mouse;
    in.developerWindowShown = c.developerWindow;
    EXPECT_EQ(application.FreeCameraControl(), 0);
    EXPECT_EQ(camera.GetPosition().x, c.resets ? 0.0f : 5.0f) << c.name;
  }
}

TEST(GEMFrame, HotKeysStepDebugModeTimeScaleAndPause) {
  CGEMApplication application;
  Clock& clock = Clock::Instance();
  const float scale = clock.GetTimeScale();
  // From 255 the next debug mode gives 0.
  application.debugCounter = 255;
  CarryOutHotKeys(kHotNextDebugMode, {.application = &application});
  EXPECT_EQ(application.debugCounter, 0);
  CarryOutHotKeys(kHotFaster, {.application = &application});
  // Faster and Slower each step the time scale by 0.0125, so one of each returns to the starting
  // scale.
  EXPECT_FLOAT_EQ(clock.GetTimeScale(), scale + 0.0125f);
  CarryOutHotKeys(kHotSlower, {.application = &application});
  EXPECT_FLOAT_EQ(clock.GetTimeScale(), scale);
  const bool frozen = Profiler::Instance().IsFrozen();
  // Pause flips the profiler freeze and the clock pause together, starting from whatever the
  // singletons already held.
  CarryOutHotKeys(kHotTogglePause, {.application = &application});
  EXPECT_EQ(Profiler::Instance().IsFrozen(), !frozen);
  EXPECT_EQ(clock.IsPaused(), !frozen);
  CarryOutHotKeys(kHotTogglePause, {.application = &application});
  EXPECT_EQ(clock.IsPaused(), frozen);
}

TEST(GEMFrame, HotKeysReachTheDisplayAndTheApplicationTheyAreGiven) {
  // With nothing to reach, the actions that need a part are skipped.
  CarryOutHotKeys(kHotToggleFullscreen | kHotShutdown | kHotShowDeveloperWindow | kHotNextDebugMode |
                      kHotToggleFreeCamera | kHotResetCamera | kHotToggleHelp | kHotToggleConsole,
                  HotKeyReach{});

  CGEMApplication application;
  RunIntoDefault(application);
  CDisplay display;
  // Both flags cleared first, so the check below sees them set by the toggle hot key rather than
  // left over.
  display.ClearState(CDisplay::kFullscreen | CDisplay::kChangePending);
  CarryOutHotKeys(kHotToggleFullscreen | kHotShutdown, {&display, &application});
  EXPECT_TRUE(display.HasState(CDisplay::kFullscreen | CDisplay::kChangePending));
  EXPECT_TRUE(application.HasQuit());
}

TEST(GEMFrame, InitialiseFillsTheDirectoryAndBindsTheCdsSwitch) {
  {
    CGEMApplication application;
    ASSERT_NE(GetEngineDirectory(), nullptr);
    EXPECT_EQ(GetEngineDirectory()[kDirApplication], &application);
    // Creating the directory again returns the same table the application's constructor filled.
    EXPECT_EQ(CreateEngineDirectory(), GetEngineDirectory());
    // Empty services are enough to fill each listed entry; kDirUnused stays null.
    ASSERT_TRUE(application.Initialise(GEMServices{}));
    void** directory = GetEngineDirectory();
    for (uint32_t entry : {kDirCommandRegistry, kDirVariableRegistry, kDirFSMRegistry, kDirSceneRoot, kDirMSGSystem,
                           kDirTextureManager, kDirMaterialManager, kDirModelManager, kDirGUIMSGService}) {
      EXPECT_NE(directory[entry], nullptr) << entry;
    }
    EXPECT_EQ(directory[kDirUnused], nullptr);
    EXPECT_TRUE(application.IsActiveCamera("GEM.Camera"));

    CConsoleVariable* cds = CVariableRegistry::Get()->Find("gem:cds:show");
    ASSERT_NE(cds, nullptr);
    EXPECT_EQ(cds->GetHelp(), "[0 / 1] Toggles CDS containment rendering");
    // The console variable is bound to options.cdsDrawing, so setting it from a string changes the
    // option at once.
    cds->FromString("1");
    EXPECT_EQ(application.options.cdsDrawing, 1);
  }
  // A destroyed application is no longer reachable through the directory.
  EXPECT_EQ(GetEngineDirectory()[kDirApplication], nullptr);
}

}  // namespace

namespace {

// The collision drawing switch is a bool: the console sets it with 1, 0,
// true or false in any case, leaves it for any other word, and lists it as
// true or false.
TEST(GEMFrame, TheCdsSwitchIsABoolTheConsoleSetsAndLists) {
  CGEMApplication application;
  ASSERT_TRUE(application.Initialise(GEMServices{}));
  RunIntoDefault(application);
  ConsoleInputBox box;
  // Hands a line to the console box as if it had been entered; SubmitPending carries it out.
  auto submit = [&box](const char* line) {
    box.text = line;
    box.submitted = 1;
    box.SubmitPending();
  };
  struct Case {
    const char* line;
    uint8_t value;
    const char* listed;
  } cases[] = {
      // Each word that leaves the switch alone follows the value it would
      // change if it were taken for a bool.
      {"gem:cds:show = true", 1, "true"}, {"gem:cds:show = FALSE", 0, "false"}, {"gem:cds:show = yes", 0, "false"},
      {"gem:cds:show = 2", 0, "false"},   {"gem:cds:show = 1", 1, "true"},      {"gem:cds:show = no", 1, "true"},
      {"gem:cds:show = 0", 0, "false"},   {"gem:cds:show = True", 1, "true"},
  };
  // Collects kLogGEM lines; the log is cleared before each listing so only that listing is
  // checked.
  LogCapture log(kLogGEM);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Worked case: after FALSE sets 0, the word yes is refused, so the switch stays 0 and is
    // listed as false.
    submit(c.line);
    EXPECT_EQ(application.options.cdsDrawing, c.value);
    ClearLogLines(kLogGEM);
    submit("LIST VARIABLES");
    EXPECT_TRUE(log.Has(std::string("{gem:cds:show} = ") + c.listed + " : [0 / 1] Toggles CDS containment rendering"))
        << ::testing::PrintToString(log.Lines());
  }
}

TEST(GEMFrame, TheSceneUpdatesFromItsRootSoCamerasMoveWhereTheyArePut) {
  CGEMApplication application;
  Camera& camera = application.GetEngineCamera();
  camera.SetPosition(Vector3(5.0f, 6.0f, 7.0f));
  // One frame is enough: the scene updates from its root within it, copying the camera's position
  // into its node's local translation.
  application.Frame(false);
  const Vector3 placed = camera.node.local.GetTranslation();
  EXPECT_FLOAT_EQ(placed.x, 5.0f);
  EXPECT_FLOAT_EQ(placed.y, 6.0f);
  EXPECT_FLOAT_EQ(placed.z, 7.0f);
}

}  // namespace
