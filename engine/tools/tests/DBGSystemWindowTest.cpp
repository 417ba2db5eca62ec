/*
 * Tests of the debug system window, which the fixture builds with SetDefaultFrame(3). A second
 * SetDefaultFrame neither rebuilds nor adds tool windows. Other tests check that the toolbar
 * buttons are laid out up the main toolbar and along the input bar, and that each button's press
 * message targets the window named for it. Further tests check that every window the buttons open
 * stays inside the 800 by 600 screen, and that hovering shows a tip beside the cursor. The
 * remaining tests cover hiding, which deactivates all tools, bringing a shown window to the front
 * with the focus, and a prompt line that runs on the next update.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/foundation/Clock.h"
#include "engine/gui/ConsoleInputBox.h"
#include "engine/gui/GUIWindowManager.h"
#include "engine/gui/Icon.h"
#include "engine/gui/MouseCursor.h"
#include "engine/gui/TextBox.h"
#include "engine/runtime/messages/MSGService.h"
#include "engine/tools/ConsoleWindow.h"
#include "engine/tools/DBGSystemWindow.h"
#include "engine/tools/DebugToolbar.h"
#include "engine/tools/EnvironmentWindow.h"
#include "engine/tools/HelpWindow.h"

namespace {

// Each test gets its own DBGSystemWindow, set up before the test body runs.
class SystemWindowTest : public ::testing::Test {
 protected:
  // This call creates the tool windows, the toolbars and the prompt that the tests read.
  void SetUp() override { system_.SetDefaultFrame(3); }

  // The tool window a button shows, by the button's name.
  std::map<std::string, std::string> Targets(const DebugToolbar& toolbar) const {
    // Keyed by button name, so if two buttons shared a name only the last would be kept.
    std::map<std::string, std::string> targets;
    for (int i = 0; i < toolbar.GetButtonCount(); ++i) {
      const Icon* button = toolbar.GetButton(i);
      // A press message's target is a window id, and NameOf turns that id into something readable
      // to compare against.
      targets[button->name.Chars()] = NameOf(button->pressMessage.target);
    }
    return targets;
  }

  // The tool windows are searched first, then the environment window, the system window itself and
  // the main toolbar's first sub-toolbar. Those three get fixed labels, and any other id gives
  // "?".
  std::string NameOf(int32_t id) const {
    for (const auto& tool : system_.GetToolWindows()) {
      if (tool->GetId() == id) return tool->name.Chars();
    }
    if (id == system_.GetEnvironmentWindow()->GetId()) return "Vyre Environment";
    if (id == system_.GetId()) return "Vyre System";
    if (id == system_.GetToolbar()->GetSubToolbar(0)->GetId()) return "input toolbar";
    return "?";
  }

  DBGSystemWindow system_;
};

TEST_F(SystemWindowTest, SetUpMakesEveryToolOnceOverTheWholeScreen) {
  EXPECT_EQ(system_.name, "Vyre System");
  EXPECT_FLOAT_EQ(system_.GetLayer(), 90.0f);
  EXPECT_FLOAT_EQ(system_.outer.Width(), 800.0f);
  // Nineteen tool windows, starting with the performance window and ending with the directory
  // list.
  ASSERT_EQ(system_.GetToolWindows().size(), 19u);
  EXPECT_EQ(system_.GetToolWindows().front()->name, "Vyre Performance");
  EXPECT_EQ(system_.GetToolWindows().back()->name, "Vyre Directory List");
  PerformanceWindow* performance = system_.GetPerformanceWindow();
  ASSERT_NE(performance, nullptr);
  EXPECT_EQ(system_.GetHelpWindow()->name, "Vyre Help");
  EXPECT_EQ(system_.GetConsoleWindow()->name, "Vyre Console");
  // Calling SetDefaultFrame again must reuse the tools already made: same performance window, same
  // count.
  system_.SetDefaultFrame(3);
  EXPECT_EQ(system_.GetPerformanceWindow(), performance);
  EXPECT_EQ(system_.GetToolWindows().size(), 19u);
  // The frame number passed to SetTiming is the one GetFrameNumber returns afterwards.
  performance->SetTiming(42, 59.5f);
  EXPECT_EQ(performance->GetFrameNumber(), 42u);

  const Icon* invoke = system_.GetInvokeButton();
  EXPECT_EQ(invoke->name, "Invoke Vyre");
  EXPECT_FLOAT_EQ(invoke->outer.min.y, 568.0f);
  // The invoke button opens and closes the main toolbar rather than any tool.
  EXPECT_EQ(invoke->pressMessage.target, system_.GetToolbar()->GetId());
  EXPECT_EQ(system_.GetPromptBox()->name, "Vyre System:Prompt");
}

// Where a window's child element is on the screen: children are placed,
// drawn and pointed at from the window's content origin.
Vector2 OnScreen(const Window& window, const GUIObject& child) {
  // The window's hit rectangle minimum is the origin of its content, and the child's outer minimum
  // is added to it.
  return Vector2::Add(window.HitRect().min, child.outer.min);
}

TEST_F(SystemWindowTest, ButtonsRunUpTheToolbarAndAlongTheInputBar) {
  const DebugToolbar& main = *system_.GetToolbar();
  // Seventeen buttons, one per entry of the expected map below.
  ASSERT_EQ(main.GetButtonCount(), 17);
  for (int i = 0; i < main.GetButtonCount(); ++i) {
    SCOPED_TRACE(main.GetButton(i)->name.Chars());
    EXPECT_FLOAT_EQ(OnScreen(main, *main.GetButton(i)).x, 0.0f);
    // The buttons run 32 apart from 536 downwards: button 0 at 536, button 6 at 344, and button 16
    // at 536 - 512 = 24.
    EXPECT_FLOAT_EQ(OnScreen(main, *main.GetButton(i)).y, 536.0f - 32.0f * i);
  }
  const DebugToolbar& input = *main.GetSubToolbar(0);
  ASSERT_EQ(input.GetButtonCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // Input buttons sit at x 32, 64 and 96, all on the same row at y 408.
    EXPECT_FLOAT_EQ(OnScreen(input, *input.GetButton(i)).x, 32.0f + 32.0f * i);
    EXPECT_FLOAT_EQ(OnScreen(input, *input.GetButton(i)).y, 408.0f);
    // A hover on an input button is reported to the main toolbar, which handles the tips for both
    // bars.
    EXPECT_EQ(input.GetButton(i)->gainFocusMessage.target, main.GetId());
  }
  // The input bar stays hidden until its UIO System button is pressed.
  EXPECT_FALSE(input.IsVisible());

  // "UIO System" targets the input toolbar, not a tool window. "SFX System" and "DWO System" both
  // target the system window itself.
  const std::map<std::string, std::string> expected = {{"Console", "Vyre Console"},
                                                       {"DBG System", "Vyre Performance"},
                                                       {"DBG Profiler", "Vyre Profiler"},
                                                       {"Camera Register", "Vyre Camera"},
                                                       {"UIO System", "input toolbar"},
                                                       {"MEM System", "Vyre Memory"},
                                                       {"Help", "Vyre Help"},
                                                       {"TEX Register", "Vyre Texture Register"},
                                                       {"MAT Register", "Vyre Material Register"},
                                                       {"3ME Register", "Vyre Model Register"},
                                                       {"GUI Register", "Vyre User Interface Register"},
                                                       {"SCN Register", "Vyre Scene Node Register"},
                                                       {"MSG System", "Vyre Messaging"},
                                                       {"SFX System", "Vyre System"},
                                                       {"DWO System", "Vyre System"},
                                                       {"Directories", "Vyre Directory List"},
                                                       {"Vyre Environment", "Vyre Environment"}};
  EXPECT_EQ(Targets(main), expected);
  EXPECT_EQ(Targets(input), (std::map<std::string, std::string>{{"UIO Gamepad", "Vyre User Input"},
                                                                {"UIO Keyboard", "Vyre User Input"},
                                                                {"UIO Mouse", "Vyre User Input"}}));
  for (int i = 0; i < main.GetButtonCount(); ++i) {
    const Icon* button = main.GetButton(i);
    // The two buttons aimed at the system window are the only ones that do not take input. Every
    // button, those two included, is a toggle.
    const bool silent = button->name == "SFX System" || button->name == "DWO System";
    EXPECT_EQ(button->HasState(GUIState::kTakesInput), !silent) << button->name.Chars();
    EXPECT_TRUE(button->IsToggle());
  }
}

TEST_F(SystemWindowTest, EveryWindowTheButtonsOpenEndsInsideTheScreen) {
  // Each press posts the button's recorded press message unchanged, with its own source, target
  // and parameter.
  auto press = [](const Icon& button) {
    const CMSGMessage& record = button.pressMessage;
    GetGUIMSGService()->Post(record.id, record.source, record.target, record.parameter, 0.0);
  };
  system_.Show(true);
  press(*system_.GetInvokeButton());
  const DebugToolbar& main = *system_.GetToolbar();
  for (int i = 0; i < main.GetButtonCount(); ++i) press(*main.GetButton(i));
  const DebugToolbar& input = *main.GetSubToolbar(0);
  for (int i = 0; i < input.GetButtonCount(); ++i) press(*input.GetButton(i));
  // Half a second of slide at an eighth of a second a frame, with room to settle.
  Clock::Instance().SetFixedStep(0.125f);
  // Twelve frames at 0.125 seconds make 1.5 seconds, three times the half-second slide.
  for (int frame = 0; frame < 12; ++frame) GetWindowManager()->UpdateWindows();
  // The clock is a program-wide singleton, so the fixed step is set back to 0 once the frames have
  // run.
  Clock::Instance().SetFixedStep(0.0f);

  int shown = 0;
  for (int i = 0; i < GetWindowManager()->GetWindowCount(); ++i) {
    const Window& window = *GetWindowManager()->GetWindowAt(i);
    if (!window.HasState(GUIState::kShown)) continue;
    ++shown;
    // Every shown window must lie wholly inside the 800 by 600 screen after its slide.
    EXPECT_TRUE(window.outer.min.x >= 0 && window.outer.min.y >= 0 && window.outer.max.x <= 800 &&
                window.outer.max.y <= 600)
        << window.name.Chars() << " at " << window.outer.min.x << ", " << window.outer.min.y;
  }
  // The System window, both toolbars, the environment and fourteen tools.
  EXPECT_EQ(shown, 18);
}

TEST_F(SystemWindowTest, AHoverShowsTheButtonNameBesideTheCursorAndLeavingHidesIt) {
  // The cursor is placed at (40, 300), so a tip drawn 16 to its right starts at (56, 300) as
  // checked below.
  GetMouseCursor()->position = Vector2(40, 300);
  const Icon& help = *system_.GetToolbar()->GetButton(6);
  ASSERT_EQ(help.name, "Help");
  // A hover with the button's focus parameter shows the tip, and the same hover with parameter 0
  // hides it again.
  GetGUIMSGService()->Post(eMSG_GUIHOVER, help.GetId(), system_.GetId(), help.gainFocusMessage.parameter, 0.0);
  const TextBox& tip = *system_.GetTipBox();
  EXPECT_TRUE(tip.HasState(GUIState::kShown));
  EXPECT_EQ(tip.GetText(), "Help");
  EXPECT_FLOAT_EQ(tip.outer.min.x, 56.0f);
  EXPECT_FLOAT_EQ(tip.outer.min.y, 300.0f);
  GetGUIMSGService()->Post(eMSG_GUIHOVER, help.GetId(), system_.GetId(), 0, 0.0);
  EXPECT_FALSE(tip.HasState(GUIState::kShown));
}

TEST_F(SystemWindowTest, HidingHidesTheToolbarAndDeactivatesEveryTool) {
  system_.Show(true);
  // Showing the system window also activates its toolbar.
  EXPECT_TRUE(system_.GetToolbar()->HasState(GUIState::kActive));
  // "UIO System" brings up the input toolbar.
  const DebugToolbar& input = *system_.GetToolbar()->GetSubToolbar(0);
  EXPECT_TRUE(input.HasState(GUIState::kActive));
  GetGUIMSGService()->Post(eMSG_GUISHOW, -1, input.GetId(), 0, 0.0);
  // A show posted to the input bar may still be sliding in, so either a pending show or a visible
  // bar passes.
  EXPECT_TRUE(input.IsPending(&input.showState) || input.IsVisible());
  for (const auto& tool : system_.GetToolWindows()) EXPECT_TRUE(tool->HasState(GUIState::kActive));
  GetGUIMSGService()->Post(eMSG_GUISHOW, -1, system_.GetToolbar()->GetId(), 0, 0.0);
  system_.Show(false);
  EXPECT_FALSE(system_.IsShown());
  EXPECT_FALSE(system_.GetToolbar()->HasState(GUIState::kActive));
  // Hiding is started rather than finished: the main toolbar's hide is pending while the system
  // window already reports not shown.
  EXPECT_TRUE(system_.GetToolbar()->IsPending(&system_.GetToolbar()->hideState));
  for (const auto& tool : system_.GetToolWindows()) {
    EXPECT_FALSE(tool->HasState(GUIState::kActive)) << tool->name.Chars();
  }
}

// Where a window stands in the drawing order: the smaller, the later drawn.
int DrawPlace(const Window* window) {
  // Linear search of the manager's window list; -1 means the window is not in it.
  for (int i = 0; i < GetWindowManager()->GetWindowCount(); ++i) {
    if (GetWindowManager()->GetWindowAt(i) == window) return i;
  }
  return -1;
}

TEST_F(SystemWindowTest, AWindowShownFromItsKeyOrButtonComesToTheFrontWithTheFocus) {
  system_.Show(true);
  const DebugToolbar& toolbar = *system_.GetToolbar();
  const Window* console = system_.GetConsoleWindow();
  const Window* help = system_.GetHelpWindow();
  // press returns false when no button has the name, so the ASSERTs fail on a renamed button.
  auto press = [&toolbar](const char* name) {
    for (int i = 0; i < toolbar.GetButtonCount(); ++i) {
      const Icon* button = toolbar.GetButton(i);
      if (button->name == name) {
        GetGUIMSGService()->Post(button->pressMessage.id, button->GetId(), button->pressMessage.target, 0, 0.0);
        return true;
      }
    }
    return false;
  };
  // Every other tool first, from its button, then the console from its key.
  for (int i = 0; i < toolbar.GetButtonCount(); ++i) {
    const Icon* button = toolbar.GetButton(i);
    // The console's own button is skipped because the console is opened below by its toggle
    // message, as its key would open it.
    if (button->pressMessage.target != console->GetId()) {
      ASSERT_TRUE(press(button->name.Chars()));
    }
  }
  GetGUIMSGService()->Post(eMSG_GUITOGGLESHOW, -1, console->GetId(), 0, 0.0);
  for (const auto& tool : system_.GetToolWindows()) {
    // Only tools on the console's layer or lower are compared, since a window on a higher layer
    // may still be drawn above it.
    if (tool.get() != console && tool->GetLayer() <= console->GetLayer()) {
      EXPECT_LT(DrawPlace(console), DrawPlace(tool.get())) << tool->name.Chars();
    }
  }
  EXPECT_EQ(GetWindowManager()->GetFocusedWindow(), console);
  // The help from its button: now the help is on top, the console under it.
  ASSERT_TRUE(press("Help"));
  // Opening the help from its button puts it ahead of the console in the drawing order and moves
  // the focus to it.
  EXPECT_LT(DrawPlace(help), DrawPlace(console));
  EXPECT_EQ(GetWindowManager()->GetFocusedWindow(), help);
  system_.Show(false);
}

TEST_F(SystemWindowTest, ALineFinishedAtThePromptRunsOnTheNextUpdate) {
  ConsoleInputBox& prompt = *system_.GetPromptBox();
  prompt.SetText("HIDE");
  // Setting submitted marks the prompt's line as finished, as pressing enter would.
  prompt.submitted = 1;
  // The console's hide must not already be pending, so the check after the update shows the update
  // caused it.
  ASSERT_FALSE(system_.GetConsoleWindow()->IsPending(&system_.GetConsoleWindow()->hideState));
  GetGUIMSGService()->Post(eMSG_GUIUPDATE, -1, system_.GetId(), 0, 0.0);
  // The update clears submitted, so the same line does not run twice.
  EXPECT_EQ(prompt.submitted, 0);
  EXPECT_TRUE(system_.GetConsoleWindow()->IsPending(&system_.GetConsoleWindow()->hideState));
}

}  // namespace
