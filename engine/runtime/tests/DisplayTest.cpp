// Display values, mode choice and window creation over the display-less back-end.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/runtime/console/VariableRegistry.h"
#include "engine/runtime/display/Display.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/null/NullGlWindow.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/MessageBoxStandIn.h"

namespace {

using Mode = CDisplay::Mode;

platform::DisplayDevice DeviceWith(std::vector<platform::DisplayMode> modes) {
  return platform::DisplayDevice{"Display 0", "Null", std::move(modes)};
}

struct NullDisplay {
  platform::NullGlWindow* window;
  std::unique_ptr<CDisplay> display;
  explicit NullDisplay(std::vector<platform::DisplayDevice> devices = {}) {
    auto backend = std::make_unique<platform::NullGlWindow>(std::move(devices));
    window = backend.get();
    display = std::make_unique<CDisplay>(std::move(backend));
  }
};

CDisplay::Device ModeList(std::vector<Mode> modes) {
  CDisplay::Device device;
  device.name = "Display 0";
  device.modes = std::move(modes);
  return device;
}

TEST(Display, StartsWithTheDesignedDefaults) {
  NullDisplay null;
  CDisplay& display = *null.display;
  EXPECT_EQ(display.GetState(), CDisplay::kFirstCreation);
  EXPECT_EQ(display.fov, 45.0f);
  EXPECT_EQ(display.nearPlane, 1.0f);
  EXPECT_EQ(display.farPlane, 1500.0f);
  EXPECT_EQ(display.GetWidth(), 800);
  EXPECT_EQ(display.GetHeight(), 600);
  const float expected[4] = {0.0f, 0.0f, 0.25f, 1.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(display.GetClearColour()[i], expected[i]);
  EXPECT_EQ(display.GetTitle(), "Test");
}

TEST(Display, ResizeCorrectsInvalidValues) {
  struct Case {
    int width, height, depth;
    float nearPlane, farPlane, fov;
    int wantWidth, wantHeight, wantDepth;
    float wantNear, wantFar, wantFov;
  };
  const Case cases[] = {
      {0, 600, 32, 1, 1500, 45, 128, 600, 32, 1, 1500, 45},      {800, -5, 24, 1, 1500, 45, 800, 128, 24, 1, 1500, 45},
      {800, 600, 0, 1, 1500, 45, 800, 600, 16, 1, 1500, 45},     {800, 600, 64, 1, 1500, 45, 800, 600, 16, 1, 1500, 45},
      {800, 600, 32, 0.5f, 2000, 45, 800, 600, 32, 1, 1500, 45}, {800, 600, 32, 10, 5, 0, 800, 600, 32, 10, 1500, 45},
  };
  for (const Case& c : cases) {
    NullDisplay null;
    CDisplay& display = *null.display;
    display.nearPlane = c.nearPlane;
    display.farPlane = c.farPlane;
    display.fov = c.fov;
    display.Configure("Game", c.width, c.height, c.depth, false);
    EXPECT_EQ(display.GetWidth(), c.wantWidth);
    EXPECT_EQ(display.GetHeight(), c.wantHeight);
    EXPECT_EQ(display.GetDepth(), c.wantDepth);
    EXPECT_EQ(display.nearPlane, c.wantNear);
    EXPECT_EQ(display.farPlane, c.wantFar);
    EXPECT_EQ(display.fov, c.wantFov);
    EXPECT_TRUE(display.HasState(CDisplay::kSized));
    EXPECT_FLOAT_EQ(display.GetInverseAspect(), float(c.wantHeight) / float(c.wantWidth));
    EXPECT_EQ(display.GetViewportSize().x, float(c.wantWidth));
  }
}

TEST(Display, MinimisedSizeIsNeverStored) {
  NullDisplay null;
  null.display->SetSize(1024, 768);
  null.display->SetSize(0, 0);
  EXPECT_EQ(null.display->GetWidth(), 1024);
  EXPECT_EQ(null.display->GetHeight(), 768);
}

// The closest mode is the widest no wider than the chosen size, of about
// its shape; where none is, the mode nearest by its sides, larger ones
// included: the one whose width and height differ least from the chosen
// size, the two differences added, so a narrower mode far taller loses to a
// wider one of about the size. Never a deeper mode, nor one at another
// refresh rate.
TEST(Display, ClosestModeIsNoLargerAndTheNearestModeAnyNeverDeeper) {
  EnableTestLogChannels();
  struct Case {
    const char* what;
    int width, height, depth;
    std::vector<Mode> modes;
    int closest, nearest;
  };
  const std::vector<Case> cases = {
      {"32 after 16", 1024, 768, 32, {{16, 1024, 768, 60}, {32, 1024, 768, 60}}, 1, 1},
      {"32 before 16", 1024, 768, 32, {{32, 1024, 768, 60}, {16, 1024, 768, 60}}, 0, 0},
      {"smaller than every mode", 800, 600, 32, {{32, 1280, 1024, 60}, {32, 1024, 768, 60}}, -1, 1},
      {"smaller than every mode, the nearer at another depth",
       800,
       600,
       32,
       {{16, 1024, 768, 60}, {32, 1024, 768, 60}, {32, 1280, 1024, 60}},
       -1,
       1},
      {"smaller than every mode, a narrower one far taller",
       800,
       600,
       32,
       {{32, 900, 1200, 60}, {32, 1024, 640, 60}},
       -1,
       1},
      {"a shape no mode has", 1280, 1024, 32, {{32, 1920, 1080, 60}}, -1, 0},
      {"a shape no mode has, a smaller mode nearer",
       1280,
       1024,
       32,
       {{32, 1920, 1080, 60}, {32, 1280, 720, 60}},
       -1,
       1},
      {"only other refresh rates", 800, 600, 32, {{32, 1024, 768, 75}}, -1, -1},
      {"a side as long as an int", INT32_MAX, INT32_MAX, 32, {{32, 1024, 768, 60}}, -1, 0},
      {"aspect within 0.125", 1280, 1024, 32, {{32, 1280, 960, 60}}, 0, 0},
      {"aspect too far skipped", 1280, 1024, 32, {{32, 1280, 720, 60}, {32, 1024, 768, 60}}, 1, 0},
      {"other refresh skipped", 1024, 768, 32, {{32, 1024, 768, 75}, {32, 800, 600, 60}}, 1, 1},
      {"deeper skipped", 1024, 768, 16, {{32, 1024, 768, 60}}, -1, -1},
      {"last of equals wins", 800, 600, 32, {{32, 800, 600, 60}, {32, 800, 600, 60}}, 1, 0},
  };
  for (const Case& c : cases) {
    ClearLogLines(kLogDBG);
    NullDisplay null;
    CDisplay& display = *null.display;
    display.SetRefreshRate(60);
    display.SetDevices({ModeList(c.modes)});
    display.Configure("Game", c.width, c.height, c.depth, false);
    EXPECT_EQ(display.GetSelectedMode(), c.closest) << c.what;
    EXPECT_EQ(display.NearestMode(), c.nearest) << c.what;
    int logged = 0;
    for (const std::string& line : LogLinesOf(kLogDBG)) logged += line.rfind("Closest Mode : ", 0) == 0;
    EXPECT_EQ(logged, c.closest >= 0 ? 1 : 0) << c.what;
  }
}

TEST(Display, FindModeAndSelectMode) {
  NullDisplay null;
  CDisplay& display = *null.display;
  display.SetRefreshRate(60);
  display.SetDevices({ModeList({{16, 640, 480, 60}, {32, 1024, 768, 60}, {32, 1024, 768, 75}})});
  EXPECT_NE(display.FindMode(1, 32, 1024, 0), nullptr);
  EXPECT_NE(display.FindMode(1, 0, 0, 0), nullptr);
  EXPECT_EQ(display.FindMode(1, 16, 0, 0), nullptr);
  EXPECT_EQ(display.FindMode(2, 32, 1024, 768), nullptr) << "other refresh rate";
  EXPECT_EQ(display.FindMode(3, 0, 0, 0), nullptr);
  EXPECT_EQ(display.GetModeCount(), 3);

  display.SelectMode(0);
  EXPECT_EQ(display.GetWidth(), 640);
  EXPECT_EQ(display.GetDepth(), 16);
  EXPECT_TRUE(display.HasState(CDisplay::kChangePending));
  EXPECT_EQ(display.GetSelectedMode(), 0);
}

TEST(Display, FullscreenAndDepthRequestARebuild) {
  NullDisplay null;
  CDisplay& display = *null.display;
  display.SetFullscreen(false);
  EXPECT_FALSE(display.HasState(CDisplay::kChangePending)) << "no change, no rebuild";
  display.SetFullscreen(true);
  EXPECT_TRUE(display.HasState(CDisplay::kFullscreen | CDisplay::kChangePending));
  display.ClearState(CDisplay::kChangePending);
  display.SetFullscreen(false);
  EXPECT_FALSE(display.HasState(CDisplay::kFullscreen));
  EXPECT_TRUE(display.HasState(CDisplay::kChangePending));
  display.ClearState(CDisplay::kChangePending);
  display.SetDepth(16);
  EXPECT_TRUE(display.HasState(CDisplay::kChangePending));
}

// The game's window while the full-screen box is up: the stand-in runs in a
// copy of the test's process made as the box is asked for.
const platform::NullGlWindow* gWindowBehindTheBox = nullptr;

// The stand-in's report, unless the game's window shows behind the box:
// then the box counts as gone without a button, an answer no row expects.
char UnlessTheWindowShows(char report) {
  return gWindowBehindTheBox != nullptr && gWindowBehindTheBox->shown ? platform::kBoxWindowWent : report;
}

// How the full-screen box's process ends, in the stand-in's words.
char PressesYes(platform::MessageBoxButtons) { return UnlessTheWindowShows(platform::kBoxPressedYes); }
char PressesNo(platform::MessageBoxButtons) { return UnlessTheWindowShows(platform::kBoxPressedNo); }
char CannotShowTheBox(platform::MessageBoxButtons) { return UnlessTheWindowShows(platform::kBoxNotShown); }
char SeesTheBoxGo(platform::MessageBoxButtons) { return platform::kBoxWindowWent; }

// A refused full screen asks, with no window of the game's to be seen, and
// follows the answer however it arrives: Yes gives a window, anything else
// covers the screen at its own mode. Only the player's own Yes (pressed, or
// scripted) is told as their choice for the next start.
TEST(Display, RefusedFullscreenAsksAndFollowsTheAnswer) {
  struct Case {
    const char* name;
    const char* scripted;  // VYRE_MESSAGEBOX; null: the box's process answers
    platform::MessageBoxStandIn box;
    bool window;  // else the screen covered
    bool playersOwnYes;
    bool listedThenRefused = false;  // else a size the display does not list
  };
  const Case cases[] = {
      {"yes scripted", "yes", nullptr, true, true},
      {"no scripted", "no", nullptr, false, false},
      {"Yes pressed", nullptr, &PressesYes, true, true},
      {"No pressed", nullptr, &PressesNo, false, false},
      {"the box could not be shown", nullptr, &CannotShowTheBox, true, false},
      {"the box went without a button", nullptr, &SeesTheBoxGo, false, false},
      {"a listed mode refused once shown, Yes pressed", nullptr, &PressesYes, true, true, true},
      {"a listed mode refused once shown, No pressed", nullptr, &PressesNo, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.scripted != nullptr) {
      setenv("VYRE_MESSAGEBOX", c.scripted, 1);
    } else {
      unsetenv("VYRE_MESSAGEBOX");
    }
    const platform::MessageBoxStandIn before = platform::SetMessageBoxStandIn(c.box);
    NullDisplay null({DeviceWith({{32, 640, 480, 60}, {32, 1024, 768, 60}})});
    null.window->switchFailsAfterShowing = c.listedThenRefused;
    gWindowBehindTheBox = null.window;
    CDisplay& display = *null.display;
    // 1024 x 768 is listed, 1280 x 1024 is not.
    display.Configure("Game", c.listedThenRefused ? 1024 : 1280, c.listedThenRefused ? 768 : 1024, 32, true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(display.Recreate());
    testing::internal::GetCapturedStderr();
    platform::SetMessageBoxStandIn(before);
    gWindowBehindTheBox = nullptr;
    EXPECT_TRUE(display.HasState(CDisplay::kCreated));
    EXPECT_EQ(display.HasState(CDisplay::kFullscreen), !c.window);
    EXPECT_EQ(null.window->desktopFullscreen, !c.window);
    EXPECT_FALSE(null.window->fullscreen);
    EXPECT_TRUE(null.window->shown) << "the window shows once the box is answered";
    EXPECT_EQ(display.TakeWindowChosenAtBox(), c.playersOwnYes);
    EXPECT_EQ(null.window->lastConfig.title, "Game");
  }
  setenv("VYRE_MESSAGEBOX", "no", 1);
}

// The box's process of a box that a quit signal closes: the signal comes
// while it is up, and it goes without a button (No).
char QuitComesWhileTheBoxIsUp(platform::MessageBoxButtons) {
  kill(getppid(), SIGTERM);
  return platform::kBoxPressedNo;
}

// A quit signal before the full-screen box or while it waits answers it
// No, yet the program is ending: the window stays as it opened rather than
// cover the desktop for the moment before the first frame quits, and full
// screen stays the player's choice, for the settings the quit saves.
TEST(Display, AQuitAtTheFullscreenBoxLeavesTheWindowAsItOpenedAndFullScreenChosen) {
  for (const bool quitBeforeTheBox : {true, false}) {
    SCOPED_TRACE(quitBeforeTheBox ? "before the box" : "while the box is up");
    const std::string report = platform::ReportFromChild([quitBeforeTheBox] {
      std::string report;
      unsetenv("VYRE_MESSAGEBOX");
      platform::TreatQuitSignalsAsQuit();
      if (quitBeforeTheBox) raise(SIGTERM);
      platform::SetMessageBoxStandIn(&QuitComesWhileTheBoxIsUp);
      NullDisplay null({DeviceWith({{32, 640, 480, 60}})});
      CDisplay& display = *null.display;
      display.Configure("Game", 1024, 768, 32, true);
      if (!display.Recreate()) report += "no window\n";
      if (null.window->desktopFullscreen || null.window->fullscreen) report += "the window covers the screen\n";
      if (null.window->shown) report += "the window shows\n";
      if (!display.HasState(CDisplay::kFullscreen)) report += "full screen is no longer chosen\n";
      if (!platform::QuitRequested()) report += "the quit was taken before the event poll\n";
      return report;
    });
    EXPECT_EQ(report, "");
  }
}

TEST(Display, ListedFullscreenModeSwitchesWithoutAsking) {
  NullDisplay null({DeviceWith({{32, 1024, 768, 60}})});
  null.display->Configure("Game", 1024, 768, 32, true);
  ASSERT_TRUE(null.display->Recreate());
  EXPECT_TRUE(null.window->fullscreen);
  EXPECT_TRUE(null.display->HasState(CDisplay::kFullscreen));
  EXPECT_EQ(null.display->GetRefreshRate(), 60);
  EXPECT_EQ(null.display->GetCurrentDevice(), 0);
  EXPECT_EQ(null.display->GetSelectedMode(), 0);
}

TEST(Display, RecreateSkipsTheKillOnlyTheFirstTime) {
  NullDisplay null;
  CDisplay& display = *null.display;
  ASSERT_TRUE(display.Recreate());
  EXPECT_FALSE(display.HasState(CDisplay::kFirstCreation));
  EXPECT_EQ(null.window->closeCount, 0);
  display.SetState(CDisplay::kChangePending);
  ASSERT_TRUE(display.Recreate());
  EXPECT_FALSE(display.HasState(CDisplay::kChangePending));
  EXPECT_EQ(null.window->closeCount, 1);
  EXPECT_EQ(null.window->openCount, 2);
}

TEST(Display, FailedCreationClearsCreatedAndReleasesTheWindow) {
  NullDisplay null;
  null.window->failOpenWith = platform::GlWindowError::CreateContext;
  EXPECT_FALSE(null.display->CreateGLWindow());
  EXPECT_FALSE(null.display->HasState(CDisplay::kCreated));
  EXPECT_FALSE(null.window->IsOpen());
}

// The message boxes a creation showed, as "title : text", in order.
std::vector<std::string> BoxesShown(const std::string& terminal) {
  std::vector<std::string> boxes;
  const std::string mark = "[MessageBox] ";
  for (size_t at = terminal.find(mark); at != std::string::npos; at = terminal.find(mark, at + 1)) {
    const size_t end = terminal.find(" -> ", at);
    boxes.push_back(terminal.substr(at + mark.size(), end - at - mark.size()));
  }
  return boxes;
}

// Only a size the display cannot make gives the default window, 800 x 600
// and windowed, with the refusal and the window's own words for it kept
// once for the caller to report. Every other failure is told in its box,
// with the window's words where the box gives them, and the display keeps
// the size and mode it was asked for: so does a display that refuses the
// default window too.
TEST(Display, OnlyASizeTheDisplayCannotMakeGivesTheDefaultWindow) {
  using platform::GlWindowError;
  const std::string create = "Vyre Core : CreateGLWindow - ERROR : ";
  struct Case {
    const char* name;
    int width;
    int height;
    bool fullscreen;
    int largestSide;  // the display makes no window with a longer side
    GlWindowError failure;
    bool created;
    bool refused;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"too wide and high", 20000, 20000, false, 16384, GlWindowError::None, true, true, {}},
      {"too wide, full screen", INT32_MAX, 600, true, 16384, GlWindowError::None, true, true, {}},
      {"a size that fits", 1024, 768, false, 16384, GlWindowError::None, true, false, {}},
      {"not even the default window",
       20000,
       600,
       true,
       500,
       GlWindowError::None,
       false,
       false,
       {create + "Unable to create window!"}},
      {"no display at all",
       20000,
       600,
       false,
       0,
       GlWindowError::VideoUnavailable,
       false,
       false,
       {create + "Unable to open the display: the window's own words"}},
      {"the window",
       20000,
       600,
       false,
       0,
       GlWindowError::CreateWindow,
       false,
       false,
       {create + "Unable to create window!"}},
      {"the context, full screen",
       20000,
       600,
       true,
       0,
       GlWindowError::CreateContext,
       false,
       false,
       {create + "Unable to create an OpenGL RC!"}},
      {"making it current",
       1024,
       768,
       false,
       0,
       GlWindowError::MakeCurrent,
       false,
       false,
       {"Error : the window's own words", create + "Unable to set OpenGL RC to active!"}},
  };
  setenv("VYRE_MESSAGEBOX", "no", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullDisplay null({DeviceWith({{32, 1024, 768, 60}})});
    null.window->largestSide = c.largestSide;
    null.window->failOpenWith = c.failure;
    null.window->failOpenText = "the window's own words";
    CDisplay& display = *null.display;
    display.Configure("Game", c.width, c.height, 32, c.fullscreen);
    testing::internal::CaptureStderr();
    EXPECT_EQ(display.Recreate(), c.created);
    EXPECT_EQ(BoxesShown(testing::internal::GetCapturedStderr()), c.boxes);
    CDisplay::RefusedWindow refused;
    EXPECT_EQ(display.TakeRefusedWindow(&refused), c.refused);
    EXPECT_FALSE(display.TakeRefusedWindow(&refused)) << "told once";
    // The default window is tried only after a refusal of the size.
    const bool secondTry = c.failure == GlWindowError::None && c.width > c.largestSide;
    EXPECT_EQ(null.window->lastConfig.width, secondTry ? 800 : c.width);
    EXPECT_EQ(null.window->lastConfig.height, secondTry ? 600 : c.height);
    EXPECT_EQ(display.GetWidth(), c.refused ? 800 : c.width);
    EXPECT_EQ(display.GetHeight(), c.refused ? 600 : c.height);
    EXPECT_EQ(display.HasState(CDisplay::kFullscreen), !c.refused && c.fullscreen);
    if (!c.refused) continue;
    EXPECT_EQ(refused.width, c.width);
    EXPECT_EQ(refused.height, c.height);
    EXPECT_EQ(refused.fullscreen, c.fullscreen);
    EXPECT_EQ(refused.reason, "Window is too large.");
    EXPECT_FALSE(null.window->fullscreen);
    EXPECT_FALSE(null.window->desktopFullscreen);
    EXPECT_EQ(null.window->openCount, 1);
  }
}

// A window must fit, frame included, in the part of the screen left for
// windows: one that would reach past it (windowed, or the window a refused
// full screen's box takes instead) is made smaller, at the largest listed
// mode that fits, else at the room itself, never larger than the chosen
// size; the chosen size stays, and the fit is kept for the caller to report.
// The frame is known once a window has opened: a window that fits only
// without it is made again. What fits, and a screen that cannot tell, stay
// as asked; Yes at the box is kept for the caller too.
TEST(Display, AWindowThatWouldReachPastTheScreenIsMadeSmallerToFit) {
  const std::string box = "Vyre Core : Fullscreen mode not available - use window instead?";
  const std::vector<platform::DisplayMode> modes = {{32, 1024, 768, 60}, {32, 800, 600, 60}, {32, 640, 480, 60}};
  const std::vector<platform::DisplayMode> screenOnly = {modes[0]};
  struct Case {
    const char* name;
    int width;
    int height;
    bool fullscreen;
    const char* answer;  // to the full-screen box, which comes for a size not listed
    int usableWidth;     // 0: the screen cannot tell
    int usableHeight;
    std::vector<platform::DisplayMode> modes;
    int windowWidth;
    int windowHeight;
    int opens;
  };
  const Case cases[] = {
      {"larger", 1280, 1024, false, "yes", 1024, 768, modes, 800, 600, 2},
      {"the screen's size, framed once open", 1024, 768, false, "yes", 1024, 768, modes, 800, 600, 2},
      {"the screen's size, no mode fits", 1024, 768, false, "yes", 1024, 768, screenOnly, 1022, 747, 2},
      {"filling it with its frame", 1022, 747, false, "yes", 1024, 768, screenOnly, 1022, 747, 1},
      {"narrow and high: never larger than chosen", 600, 900, false, "yes", 1024, 768, modes, 600, 747, 2},
      {"a screen that cannot tell", 1280, 1024, false, "yes", 0, 0, modes, 1280, 1024, 1},
      {"the default, on a smaller screen", 800, 600, false, "yes", 640, 480, {modes[2]}, 638, 459, 2},
      {"full screen refused, Yes", 1280, 1024, true, "yes", 1024, 768, modes, 800, 600, 2},
      {"full screen refused, Yes, a window that fits", 1000, 700, true, "yes", 1024, 768, modes, 1000, 700, 2},
      {"full screen refused, No: the screen covered", 1280, 1024, true, "no", 1024, 768, modes, 1280, 1024, 1},
      {"full screen at a listed mode", 1024, 768, true, "yes", 1024, 768, modes, 1024, 768, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("VYRE_MESSAGEBOX", c.answer, 1);
    NullDisplay null({DeviceWith(c.modes)});
    null.window->usableWidth = c.usableWidth;
    null.window->usableHeight = c.usableHeight;
    null.window->frame = platform::WindowFrame{20, 1, 1, 1};
    CDisplay& display = *null.display;
    display.Configure("Game", c.width, c.height, 32, c.fullscreen);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(display.Recreate());
    const bool listed = std::any_of(c.modes.begin(), c.modes.end(), [&c](const platform::DisplayMode& mode) {
      return mode.width == c.width && mode.height == c.height;
    });
    const bool boxShown = c.fullscreen && !listed;
    const bool windowAtTheBox = boxShown && std::string(c.answer) == "yes";
    const bool coversScreen = c.fullscreen && !windowAtTheBox;
    EXPECT_EQ(BoxesShown(testing::internal::GetCapturedStderr()),
              boxShown ? std::vector{box} : std::vector<std::string>{});
    EXPECT_FALSE(display.TakeRefusedWindow(nullptr));
    const bool fitted = c.windowWidth != c.width || c.windowHeight != c.height;
    CDisplay::FittedWindow fit;
    EXPECT_EQ(display.TakeFittedWindow(&fit), fitted);
    EXPECT_FALSE(display.TakeFittedWindow(nullptr)) << "told once";
    if (fitted) {
      EXPECT_EQ(fit.chosenWidth, c.width);
      EXPECT_EQ(fit.chosenHeight, c.height);
      EXPECT_EQ(fit.width, c.windowWidth);
      EXPECT_EQ(fit.height, c.windowHeight);
      EXPECT_EQ(fit.room.width, c.usableWidth);
      EXPECT_EQ(fit.room.frame.top, 20) << "told with the frame the window has";
    }
    EXPECT_EQ(display.TakeWindowChosenAtBox(), windowAtTheBox);
    EXPECT_FALSE(display.TakeWindowChosenAtBox()) << "told once";
    EXPECT_EQ(null.window->lastConfig.width, c.windowWidth);
    EXPECT_EQ(null.window->lastConfig.height, c.windowHeight);
    EXPECT_EQ(display.GetWidth(), c.windowWidth);
    EXPECT_EQ(display.GetHeight(), c.windowHeight);
    EXPECT_EQ(display.GetChosenWidth(), c.width);
    EXPECT_EQ(display.GetChosenHeight(), c.height);
    EXPECT_EQ(null.window->fullscreen || null.window->desktopFullscreen, coversScreen);
    EXPECT_EQ(display.HasState(CDisplay::kFullscreen), coversScreen);
    EXPECT_EQ(null.window->openCount, c.opens);
    EXPECT_TRUE(null.window->shown);
  }
  setenv("VYRE_MESSAGEBOX", "no", 1);
}

// Alt+Return from a full screen at the screen's own size gives a window that
// fits with its frame, and Alt+Return again full screen at the chosen size,
// with no box: the fitted size, and the window manager's word for it, never
// take the chosen size's place. A size chosen anew ends the fit.
TEST(Display, AFittedWindowLeavesTheChosenSizeToFullScreen) {
  setenv("VYRE_MESSAGEBOX", "no", 1);
  NullDisplay null({DeviceWith({{32, 1024, 768, 60}})});
  null.window->usableWidth = 1024;
  null.window->usableHeight = 768;
  null.window->frame = platform::WindowFrame{20, 1, 1, 1};
  CDisplay& display = *null.display;
  display.Configure("Game", 1024, 768, 32, true);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(display.Recreate());
  ASSERT_TRUE(null.window->fullscreen);
  for (int toggle = 0; toggle < 2; ++toggle) {
    SCOPED_TRACE(toggle);
    display.SetFullscreen(false);
    ASSERT_TRUE(display.Recreate());
    EXPECT_EQ(display.GetWidth(), 1022);
    EXPECT_EQ(display.GetHeight(), 747);
    EXPECT_TRUE(display.TakeFittedWindow(nullptr));
    display.SetSize(1022, 747);  // the window manager tells the window's size
    EXPECT_EQ(display.GetChosenWidth(), 1024);
    EXPECT_EQ(display.GetSelectedMode(), 0) << "full screen's mode, not the window's";
    display.SetFullscreen(true);
    ASSERT_TRUE(display.Recreate());
    EXPECT_TRUE(null.window->fullscreen);
    EXPECT_EQ(display.GetWidth(), 1024);
    EXPECT_EQ(display.GetHeight(), 768);
  }
  EXPECT_EQ(BoxesShown(testing::internal::GetCapturedStderr()), std::vector<std::string>{});
  display.SetFullscreen(false);
  ASSERT_TRUE(display.Recreate());
  display.ChooseSize(640, 480);
  EXPECT_EQ(display.GetChosenWidth(), 640);
  EXPECT_EQ(display.GetWidth(), 640);
}

// The chosen size is what every new window and full screen are made at,
// and only the player's choice changes it. Whatever size a window came out
// at (told by the window manager, a full screen the window manager put on a
// smaller head, a fit, the desktop a refused full screen covers) is that
// window's: the next full screen at a listed size opens at the chosen one.
TEST(Display, OnlyAChoiceChangesTheChosenSize) {
  setenv("VYRE_MESSAGEBOX", "no", 1);
  struct Size {
    const char* name;
    int width;
    int height;
  };
  const Size chosenSizes[] = {
      {"listed", 1024, 768},
      {"not listed", 1000, 700},
      {"larger than every mode", 1280, 1024},
      {"smaller than every mode", 640, 480},
  };
  const auto toggle = [](CDisplay& display) {
    display.SetFullscreen(!display.HasState(CDisplay::kFullscreen));
    ASSERT_TRUE(display.Recreate());
  };
  struct Path {
    const char* name;
    std::function<void(NullDisplay&)> take;
    Size chosen;  // 0 x 0: the chosen size stays
  };
  const Path paths[] = {
      {"the window manager tells another size", [](NullDisplay& null) { null.display->SetSize(1022, 747); }, {}},
      {"full screen put on a smaller head",
       [&](NullDisplay& null) {
         null.window->fullscreenGivenWidth = 800;
         null.window->fullscreenGivenHeight = 600;
         toggle(*null.display);
       },
       {}},
      {"a refused full screen covering the desktop",
       [&](NullDisplay& null) {
         null.window->fullscreenGivenWidth = 1024;
         null.window->fullscreenGivenHeight = 768;
         toggle(*null.display);
       },
       {}},
      {"a window made smaller to fit",
       [](NullDisplay& null) {
         null.window->usableWidth = 800;
         null.window->usableHeight = 600;
         null.window->frame = platform::WindowFrame{20, 1, 1, 1};
         ASSERT_TRUE(null.display->Recreate());
       },
       {}},
      {"Alt+Return there and back",
       [&](NullDisplay& null) {
         toggle(*null.display);
         toggle(*null.display);
       },
       {}},
      {"the console chooses a size", [](NullDisplay& null) { null.display->ChooseSize(800, 600); }, {"", 800, 600}},
      {"Visuals applies a mode", [](NullDisplay& null) { null.display->SelectMode(1); }, {"", 800, 600}},
  };
  for (const Size& size : chosenSizes) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(size.name) + ", " + path.name);
      NullDisplay null({DeviceWith({{32, 1024, 768, 60}, {32, 800, 600, 60}})});
      CDisplay& display = *null.display;
      display.Configure("Game", size.width, size.height, 32, false);
      testing::internal::CaptureStderr();
      ASSERT_TRUE(display.Recreate());
      path.take(null);
      testing::internal::GetCapturedStderr();
      const Size want = path.chosen.width > 0 ? path.chosen : size;
      EXPECT_EQ(display.GetChosenWidth(), want.width);
      EXPECT_EQ(display.GetChosenHeight(), want.height);
      if (want.width != 1024 && want.width != 800) continue;
      null.window->fullscreenGivenWidth = 0;
      null.window->fullscreenGivenHeight = 0;
      if (display.HasState(CDisplay::kFullscreen)) toggle(display);
      toggle(display);
      EXPECT_TRUE(null.window->fullscreen);
      EXPECT_EQ(display.GetWidth(), want.width);
      EXPECT_EQ(display.GetHeight(), want.height);
    }
  }
}

TEST(Display, EnumerationLogsDevicesAndModes) {
  EnableTestLogChannels();
  ClearLogLines(kLogGFX);
  NullDisplay null({DeviceWith({{32, 800, 600, 60}, {16, 640, 480, 75}})});
  null.display->EnumerateDevices();
  const std::vector<std::string> expected = {
      std::string(72, '='),           "Enumerating Display Devices...",  "Display 0 : 'Null'",
      "Enumerating display modes...", "[Device] @ Width x Height X BPP", "[0] = 800 x  600 x 32 @ 60hz",
      "[1] = 640 x  480 x 16 @ 75hz",
  };
  EXPECT_EQ(LogLinesOf(kLogGFX), expected);
  ASSERT_EQ(null.display->GetDevices().size(), 1u);
  EXPECT_EQ(null.display->GetDevices()[0].modes[1].refreshRate, 75);
  EXPECT_EQ(null.display->GetDeviceName(0), "Display 0");
  EXPECT_TRUE(null.display->GetDeviceName(1).IsEmpty());
}

TEST(Display, TheProgramDisplayOffersItsFieldOfViewToTheConsole) {
  CDisplay* display = GetDisplay();
  EXPECT_EQ(display, GetDisplay());
  CConsoleVariable* fov = CVariableRegistry::Get()->Find("FOV");
  ASSERT_NE(fov, nullptr);
  EXPECT_EQ(fov->storage, &display->fov);
  EXPECT_EQ(fov->type, kCVarFloat);
}

TEST(Display, FramesNeverComeFasterThanSixtyASecond) {
  NullDisplay null;
  ASSERT_TRUE(null.display->Recreate());
  null.display->BeginFrame();
  null.display->Present();
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 3; ++frame) {
    null.display->BeginFrame();
    null.display->Present();
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(49)) << "three frames take at least 3/60 s";
  EXPECT_EQ(null.window->swapCount, 4);
  EXPECT_EQ(null.display->GetFrameCounter(), 4u);
}

TEST(Display, ScreenCentreLooksStraightAhead) {
  NullDisplay null;
  null.display->Configure("Game", 800, 600, 32, false);
  Vector3 direction;
  null.display->ScreenToViewDirection(&direction, 400, 300);
  EXPECT_FLOAT_EQ(direction.x, 0.0f);
  EXPECT_FLOAT_EQ(direction.y, 0.0f);
  EXPECT_FLOAT_EQ(direction.z, -1.0f);
  null.display->ScreenToViewDirection(&direction, 400, 0);
  EXPECT_NEAR(direction.y, 0.41421f, 1e-4) << "tan(22.5 degrees) at the top edge";
}

}  // namespace
