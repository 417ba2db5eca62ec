// The profiles menu, deleting a profile and name entry.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/rules/GameMessages.h"
#include "game/shell/Profile.h"
#include "platform/InputSources.h"
#include "platform/KeyCodes.h"
#include "support/FrontEndTestSupport.h"
#include "support/ShellTestSupport.h"

namespace {

namespace key = platform::key;
using shell_test::MenuWindowTest;

class FrontEndProfiles : public MenuWindowTest {
 protected:
  // Builds the file path of a named profile under the user folder, so "ann" becomes
  // $VYRE_USER_DIR/Profiles/ann.profile; the tests use it both to plant files and to check what
  // the page left on disk.
  std::string ProfilePath(const std::string& name) const {
    return std::string(std::getenv("VYRE_USER_DIR")) + "/Profiles/" + name + ".profile";
  }
  // remove_all takes away whatever sits at the Profiles path, a folder with its files or a plain
  // file, so a later test can put a plain file there to make saving fail.
  void ClearProfiles() const { std::filesystem::remove_all(std::string(std::getenv("VYRE_USER_DIR")) + "/Profiles"); }
  // Queues the state and asserts the step into it; a failed ASSERT inside this helper returns only
  // from the helper, so the calling test goes on running.
  void Enter(FsmState& state) {
    frontEnd_->Next(&state);
    ASSERT_TRUE(StepInto(state));
  }
  // Each character is typed by scanning key codes from 1 upward for the first one that
  // NameEntryCharacter maps to it, so 'A' sends whichever key the name page reads as 'A'. A
  // character no key maps to is skipped silently, which would make a typed name come out shorter.
  void Type(const std::string& name) {
    for (char c : name) {
      for (int code = 1; code < platform::kKeyCount; ++code) {
        if (NameEntryCharacter(static_cast<uint8_t>(code)) == c) {
          SendKeys({static_cast<uint8_t>(code)});
          break;
        }
      }
    }
  }
  // Enabled and Colours read the current menu's items in order, index 0 first, so they line up
  // with ItemTexts in the expectations.
  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (const MenuItem& item : frontEnd_->currentMenu->items) enabled.push_back(item.enabled);
    return enabled;
  }
  std::vector<uint32_t> Colours() const {
    std::vector<uint32_t> colours;
    for (const MenuItem& item : frontEnd_->currentMenu->items) colours.push_back(item.colour);
    return colours;
  }
};

// One character past the 15-character name the page still shows; the last case below and the final
// test rely on names of this length being listed blank and disabled.
constexpr const char* kLongName = "abcdefghijklmnop";  // 16 characters

// Each case starts from an empty Profiles folder, writes one file per listed name and optionally
// loads one of them as the profile in use, then compares the page with what the case expects. In
// every case the disabled items expect colour 7, the item of the profile in use 3 and the rest 5.
// Delete Profile is expected enabled only where a profile is in use and at least two files exist,
// and New Profile is expected disabled once four names are listed.
TEST_F(FrontEndProfiles, ThePageListsUpToFourFilesAndEnablesWhatCanBeChosen) {
  Build();
  struct Case {
    std::vector<std::string> files;
    const char* current;
    std::vector<std::string> items;
    std::vector<bool> enabled;
    std::vector<uint32_t> colours;
    const char* help;
  };
  const std::string del = "Delete Profile", add = "New Profile";
  // The five-file case lists only ann to dan, so the profile in use, eve, has no item, yet the
  // help line still offers Escape because a profile is in use.
  const Case cases[] = {
      {{}, "", {del, add}, {false, true}, {7, 5}, "CHOOSE A PROFILE"},
      {{"ann"}, "ann", {del, "ann", add}, {false, true, true}, {7, 3, 5}, "PRESS ESCAPE TO RETURN TO MAIN MENU"},
      {{"ann", "bob"},
       "bob",
       {del, "ann", "bob", add},
       {true, true, true, true},
       {5, 5, 3, 5},
       "PRESS ESCAPE TO RETURN TO MAIN MENU"},
      {{"ann", "bob"}, "", {del, "ann", "bob", add}, {false, true, true, true}, {7, 5, 5, 5}, "CHOOSE A PROFILE"},
      {{"ann", "bob", "cat", "dan"},
       "ann",
       {del, "ann", "bob", "cat", "dan", add},
       {true, true, true, true, true, false},
       {5, 3, 5, 5, 5, 7},
       "PRESS ESCAPE TO RETURN TO MAIN MENU"},
      {{"ann", "bob", "cat", "dan", "eve"},
       "eve",
       {del, "ann", "bob", "cat", "dan", add},
       {true, true, true, true, true, false},
       {5, 5, 5, 5, 5, 7},
       "PRESS ESCAPE TO RETURN TO MAIN MENU"},
      {{"abcdefghijklmno", kLongName},
       "",
       {del, "abcdefghijklmno", "", add},
       {false, true, false, true},
       {7, 5, 7, 5},
       "CHOOSE A PROFILE"},
  };
  // Returning to the main menu at the end of each pass is what lets the next Enter rebuild the
  // profiles page from the files that case wrote.
  for (const Case& c : cases) {
    ClearProfiles();
    for (const std::string& file : c.files) shell_test::WriteBytes(ProfilePath(file), "0.5");
    // Resetting the profile first makes "" mean no profile in use for the cases that load none.
    profile_.reset();
    if (*c.current != '\0') {
      AddProfile(c.current);
      profile_ = LoadProfileNamed(c.current);
    }
    Enter(frontEnd_->fsmProfilesMenu);
    const std::string what = std::to_string(c.files.size()) + " files";
    EXPECT_EQ(ItemTexts(), c.items) << what;
    EXPECT_EQ(Enabled(), c.enabled) << what;
    EXPECT_EQ(Colours(), c.colours) << what;
    EXPECT_STREQ(frontEnd_->helpLine1.Chars(), "SELECT PROFILE TO VIEW ACHIEVEMENTS");
    EXPECT_STREQ(frontEnd_->helpLine2.Chars(), c.help) << what;
    // Whatever is enabled, the page must never leave its selection on an item that cannot be
    // chosen.
    EXPECT_TRUE(frontEnd_->currentMenu->IsSelectable(frontEnd_->currentMenu->selection)) << what;
    Enter(frontEnd_->fsmMainMenu);
  }
}

// Delete Profile sits at index 0, so with ann and bob listed, bob as the last used profile is
// expected at index 2.
TEST_F(FrontEndProfiles, TheSelectionFollowsTheLastUsedProfileAndLeavesAFreshlyDisabledItem) {
  AddProfile("ann");
  AddProfile("bob");
  profile_ = LoadProfileNamed("bob");
  puzzle_test::GameFixture::SetLastProfile("bob");
  Build();
  Choose("Profiles");
  ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmProfilesMenu));
  EXPECT_EQ(frontEnd_->currentMenu->selection, 2u);

  // After the delete the page still lists ann, and with no profile in use its help line asks for a
  // choice.
  Choose("Delete Profile");
  ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmDeleteMenu));
  EXPECT_EQ(frontEnd_->currentMenu->selection, 1u);  // "No!"
  Choose("Yes");
  EXPECT_EQ(profile_, nullptr);
  EXPECT_EQ(GetCurrentProfile(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(ProfilePath("bob")));
  ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmProfilesMenu));
  // The kept selection lay on "Delete Profile", disabled now.
  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"Delete Profile", "ann", "New Profile"}));
  EXPECT_EQ(frontEnd_->currentMenu->selection, 1u);
  EXPECT_STREQ(frontEnd_->helpLine2.Chars(), "CHOOSE A PROFILE");
  // Escape is refused while a profile can be chosen.
  Send(eMSG_Escape);
  EXPECT_EQ(frontEnd_->GetPendingState(), nullptr);

  // "Yes" on the delete page without a profile deletes nothing.
  Enter(frontEnd_->fsmDeleteMenu);
  // Previous steps the selection off "No!" so that Select takes the other item, which is "Yes";
  // the page then stays put after the fade.
  Send(eMSG_Previous);
  Send(eMSG_Select);
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmDeleteMenu));
  EXPECT_TRUE(std::filesystem::exists(ProfilePath("ann")));

  // Choosing a name makes it the profile in use and remembers it.
  Enter(frontEnd_->fsmProfilesMenu);
  // The first choice of a name only makes it current and stores it as the last used profile; ann
  // now expects colour 3, and Delete stays at 7 because only one file is left.
  Choose("ann");
  ASSERT_NE(profile_, nullptr);
  EXPECT_EQ(GetCurrentProfile(), profile_.get());
  EXPECT_STREQ(profile_->name.Chars(), "ann");
  EXPECT_EQ(LastProfile(), "ann");
  EXPECT_EQ(Colours(), (std::vector<uint32_t>{7, 3, 5}));
  EXPECT_STREQ(frontEnd_->helpLine2.Chars(), "PRESS ESCAPE TO RETURN TO MAIN MENU");
  // Choosing it again views it.
  Choose("ann");
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmViewProfile));
}

// A lowercase name is expected throughout, from the profile to its file and the last used name,
// even though the name entry shows "BOB1" in capitals.
TEST_F(FrontEndProfiles, StartingWithoutAProfileNamesOneFirstThenOffersTheModes) {
  Build();
  Choose("Start Game");
  ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
  Type("BOB1");
  EXPECT_EQ(ItemTexts(), std::vector<std::string>{"BOB1"});
  EXPECT_TRUE(SendKeys({key::Return}));
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmStartMenu));
  ASSERT_NE(profile_, nullptr);
  EXPECT_EQ(GetCurrentProfile(), profile_.get());
  EXPECT_STREQ(profile_->name.Chars(), "bob1");
  EXPECT_TRUE(std::filesystem::exists(ProfilePath("bob1")));
  EXPECT_EQ(LastProfile(), "bob1");
}

// Before each case the loop clears the name with Backspace, so every case types from an empty
// name. SendKeys is expected to return true for every list, including keys the page ignores, so no
// key leaks to other handlers.
TEST_F(FrontEndProfiles, NameEntryTakesLettersAndDigitsUpToEightAndSwallowsEveryKey) {
  Build();
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    const char* typed;
  };
  const Case cases[] = {
      {"letter rows", {key::Q, key::P, key::A, key::L, key::Z, key::M}, "QPALZM"},
      {"digit row, cut at eight",
       {key::Digit1, key::Digit2, key::Digit3, key::Digit4, key::Digit5, key::Digit6, key::Digit7, key::Digit8,
        key::Digit9},
       "12345678"},
      {"digit row ends in 0", {key::Digit9, key::Digit0}, "90"},
      {"pad",
       {key::Numpad7, key::Numpad8, key::Numpad9, key::Numpad4, key::Numpad5, key::Numpad6, key::Numpad1, key::Numpad2},
       "78945612"},
      {"pad ends in 3 and 0", {key::Numpad3, key::Numpad0}, "30"},
      {"Backspace, also on an empty name", {key::A, key::Backspace, key::Backspace, key::B}, "B"},
      {"a key list ends at its first 0", {key::A, 0, key::B}, "A"},
      {"Escape, arrows and other keys",
       {key::Escape, key::Up, key::Down, key::NumpadPlus, key::LeftBracket, key::Space},
       ""},
      {"Return on an empty name", {key::Return}, ""},
  };
  // Enter is called once, so every case is typed on the same page, and the Return cases must leave
  // it there.
  Enter(frontEnd_->fsmNewProfile);
  for (const Case& c : cases) {
    while (!ItemTexts()[0].empty()) SendKeys({key::Backspace});
    EXPECT_TRUE(SendKeys(c.keys)) << c.what;
    EXPECT_EQ(ItemTexts()[0], c.typed) << c.what;
  }
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
  EXPECT_EQ(profile_, nullptr);
  // The menu messages do nothing here either.
  EXPECT_FALSE(Send(eMSG_Escape));
  EXPECT_EQ(frontEnd_->GetPendingState(), nullptr);
}

// The name is typed in capitals but matches the existing file ann, so it loads that profile with
// its 37 stars. The bytes read back must equal the ones read before, which shows the load did not
// rewrite the file.
TEST_F(FrontEndProfiles, TypingAnExistingNameInCapitalsLoadsItAndLeavesItsFileAsItWas) {
  AddProfile("ann", 37);
  const std::string before = shell_test::ReadBytes(ProfilePath("ann"));
  ASSERT_FALSE(before.empty());
  Build();
  Enter(frontEnd_->fsmNewProfile);
  Type("ANN");
  SendKeys({key::Return});
  ASSERT_NE(profile_, nullptr);
  EXPECT_EQ(profile_->stars, 37u);
  EXPECT_STREQ(profile_->name.Chars(), "ann");
  EXPECT_EQ(shell_test::ReadBytes(ProfilePath("ann")), before);
  EXPECT_EQ(LastProfile(), "ann");
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmProfilesMenu));
}

TEST_F(FrontEndProfiles, AFileThatDoesNotLoadLeavesTheProfileInUseAndTheLastUsedName) {
  AddProfile("ann", 5);
  // The bytes are planted as they are; the test only needs a file the loader refuses, and that
  // refusal is then logged with the file's name.
  shell_test::WriteBytes(ProfilePath("bad"), std::string("0.4\0bad", 7) + std::string(256, '\0'));
  profile_ = LoadProfileNamed("ann");
  GameProfile* ann = profile_.get();
  puzzle_test::GameFixture::SetLastProfile("ann");
  Build();
  Enter(frontEnd_->fsmProfilesMenu);
  // The log is cleared just before the choice, so any line naming bad.profile must come from that
  // choice.
  shell_test::ClearGemLines();

  Choose("bad");
  EXPECT_EQ(profile_.get(), ann);
  EXPECT_EQ(GetCurrentProfile(), ann);
  EXPECT_EQ(LastProfile(), "ann");
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmProfilesMenu));
  // The refused choice leaves the colours as they were, with ann still at 3 as the profile in use.
  EXPECT_EQ(Colours(), (std::vector<uint32_t>{5, 3, 5, 5}));
  bool logged = false;
  for (const std::string& line : shell_test::GemLines()) logged |= line.find("bad.profile") != std::string::npos;
  EXPECT_TRUE(logged);

  Enter(frontEnd_->fsmNewProfile);
  Type("BAD");
  SendKeys({key::Return});
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_EQ(profile_.get(), ann);
  EXPECT_EQ(GetCurrentProfile(), ann);
  EXPECT_EQ(LastProfile(), "ann");
  EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
  // Checks that no profile file with an empty name was written in its place.
  EXPECT_FALSE(std::filesystem::exists(ProfilePath("")));
}

// A profile file that is there but cannot be read is never replaced by a new
// profile of its name: the page says so, the player may type another name,
// and the terminal says which file and why.
TEST_F(FrontEndProfiles, AnUnreadableProfileIsNeverReplacedByANewOne) {
  Build();
  // Each shape starts from an empty Profiles folder with one unreadable alice. KindAt is recorded
  // before and compared after, so any replacement, removal or change of kind fails the test.
  // Terminal lines are captured only from the Enter onward.
  for (const shell_test::UnreadableShape& shape : shell_test::UnreadableShapes()) {
    SCOPED_TRACE(shape.what);
    ClearProfiles();
    shell_test::MakeUnreadable(ProfilePath("alice"), shape);
    const std::string kind = shell_test::KindAt(ProfilePath("alice"));
    shell_test::TerminalCapture terminal;
    Enter(frontEnd_->fsmNewProfile);
    Type("ALICE");
    EXPECT_TRUE(SendKeys({key::Return}));
    Wait(GFrontEnd::kFadeSeconds);
    EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
    EXPECT_EQ(profile_, nullptr);
    EXPECT_EQ(frontEnd_->helpLine1, "THIS PROFILE CANNOT BE READ");
    EXPECT_EQ(frontEnd_->helpLine2, "TYPE ANOTHER NAME");
    EXPECT_EQ(shell_test::KindAt(ProfilePath("alice")), kind);
    EXPECT_TRUE(terminal.Says({ProfilePath("alice"), shape.ReasonAt(ProfilePath("alice"))}));

    // Another name makes its profile.
    while (!ItemTexts()[0].empty()) SendKeys({key::Backspace});
    Type("BOB");
    SendKeys({key::Return});
    ASSERT_NE(profile_, nullptr);
    EXPECT_STREQ(profile_->name.Chars(), "bob");
    Wait(GFrontEnd::kFadeSeconds);
    // Dropping bob here means the next shape starts with no profile in use again; ClearProfiles at
    // the top of the loop removes bob's file.
    profile_.reset();
  }
}

TEST_F(FrontEndProfiles, AnUnreadableProfileChosenFromThePageIsSaidAndLeftAlone) {
  AddProfile("ann", 5);
  profile_ = LoadProfileNamed("ann");
  GameProfile* ann = profile_.get();
  // The page lists what is not a folder: one name per other shape.
  std::vector<std::pair<std::string, shell_test::UnreadableShape>> unreadable;
  for (const shell_test::UnreadableShape& shape : shell_test::UnreadableShapes()) {
    if (std::string(shape.what) == "a folder") continue;
    // The first shape kept gets the name alice and every later one carol.
    const std::string name = unreadable.empty() ? "alice" : "carol";
    shell_test::MakeUnreadable(ProfilePath(name), shape);
    unreadable.emplace_back(name, shape);
  }
  Build();
  Enter(frontEnd_->fsmProfilesMenu);
  for (const auto& [name, shape] : unreadable) {
    SCOPED_TRACE(shape.what);
    const std::string kind = shell_test::KindAt(ProfilePath(name));
    shell_test::TerminalCapture terminal;
    // A refused choice leaves ann in use and only the second help line changes, unlike the name
    // page, which sets both lines.
    Choose(name);
    EXPECT_EQ(profile_.get(), ann);
    EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmProfilesMenu));
    EXPECT_EQ(frontEnd_->helpLine2, "THIS PROFILE CANNOT BE READ");
    EXPECT_EQ(shell_test::KindAt(ProfilePath(name)), kind);
    EXPECT_TRUE(terminal.Says({ProfilePath(name), shape.ReasonAt(ProfilePath(name))}));
  }
}

// A new profile whose file cannot be written (here "Profiles" is a plain
// file) is not made at once: the page says so, and that Return plays it
// without saving it, and the profile in use stays in use meanwhile. The next
// Return plays it; nothing on disk names it, and its later saves are told.
// Editing the name takes the offer back.
TEST_F(FrontEndProfiles, ANewProfileThatCannotBeSavedIsPlayedUnsavedAfterTheWarning) {
  // Started as the player starts it: from a folder other than the user folder.
  const shell_test::PlayerFolders folders;
  // The path is the Profiles folder itself; a plain file is later written there so that saving
  // cannot make the folder.
  const std::string folder = std::string(std::getenv("VYRE_USER_DIR")) + "/Profiles";
  struct Case {
    const char* what;
    const char* inUse;  // null: no profile in use
    // A pointer to the state member the front end should reach once the unsaved profile is played;
    // it is applied to the rebuilt front end further down.
    FsmStateOf<GFrontEnd> GFrontEnd::*next;
  };
  const Case cases[] = {{"no profile in use", nullptr, &GFrontEnd::fsmStartMenu},
                        {"a profile in use", "ann", &GFrontEnd::fsmProfilesMenu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile_.reset();
    ClearProfiles();
    if (c.inUse != nullptr) {
      AddProfile(c.inUse, 5);
      profile_ = LoadProfileNamed(c.inUse);
      ASSERT_NE(profile_, nullptr);
      puzzle_test::GameFixture::SetLastProfile(c.inUse);
    }
    // The profile and last used name are recorded before ClearProfiles removes ann's file, so ann
    // stays loaded in memory while nothing of it remains on disk.
    GameProfile* inUse = profile_.get();
    const std::string lastUsed = LastProfile();
    ClearProfiles();
    shell_test::WriteBytes(folder, "not a folder");
    Build();
    Choose(c.inUse != nullptr ? "Profiles" : "Start Game");
    if (c.inUse != nullptr) Choose("New Profile");
    ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
    // Capture starts on the name page, so only lines from the save attempts are checked.
    shell_test::TerminalCapture terminal;

    // Each check clears the captured lines, so the next check sees only what the following Return
    // printed, and the empty check after the final Return can show that no save was tried again.
    auto warned = [&](const char* name) {
      EXPECT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
      EXPECT_EQ(profile_.get(), inUse);
      EXPECT_EQ(GetCurrentProfile(), inUse);
      EXPECT_EQ(frontEnd_->helpLine1, "THIS PROFILE CANNOT BE SAVED");
      EXPECT_EQ(frontEnd_->helpLine2, "RETURN PLAYS WITHOUT SAVING IT");
      EXPECT_TRUE(terminal.Says({"Failed to save profile " + std::string(name), folder + "/" + name + ".profile",
                                 "cannot make the folder " + folder + ": File exists"}));
      terminal.Clear();
    };
    Type("BOB");
    EXPECT_TRUE(SendKeys({key::Return}));
    Wait(GFrontEnd::kFadeSeconds);
    warned("bob");
    // The drawn page must not greet bob yet, but must still greet the profile in use when there is
    // one.
    Draw();
    EXPECT_EQ(canvas_->Find("Welcome bob!"), nullptr);
    EXPECT_NE(canvas_->Find("RETURN PLAYS WITHOUT SAVING IT"), nullptr);
    if (c.inUse != nullptr) {
      EXPECT_NE(canvas_->Find(std::string("Welcome ") + c.inUse + "!"), nullptr);
    }
    // A changed name is another profile: the offer goes, and its Return
    // tries to save it first.
    Type("S");
    EXPECT_EQ(frontEnd_->helpLine1, "");
    EXPECT_EQ(frontEnd_->helpLine2, "");
    EXPECT_TRUE(SendKeys({key::Return}));
    warned("bobs");
    EXPECT_TRUE(SendKeys({key::Backspace}));
    EXPECT_EQ(frontEnd_->helpLine2, "");
    EXPECT_TRUE(SendKeys({key::Return}));
    warned("bob");

    EXPECT_TRUE(SendKeys({key::Return}));
    ASSERT_NE(profile_, nullptr);
    EXPECT_NE(profile_.get(), inUse);
    EXPECT_EQ(GetCurrentProfile(), profile_.get());
    EXPECT_STREQ(profile_->name.Chars(), "bob");
    EXPECT_TRUE(terminal.Lines().empty()) << "no second try at saving it";
    Wait(GFrontEnd::kFadeSeconds);
    EXPECT_TRUE(frontEnd_->IsCurrent(&(frontEnd_.get()->*c.next)));
    EXPECT_EQ(LastProfile(), lastUsed);
    // The plain file standing in for the folder must be left as it was.
    EXPECT_EQ(shell_test::ReadBytes(folder), "not a folder");
    // Its games are saved as any profile's are, and a failure is told.
    EXPECT_FALSE(profile_->SaveReported());
    EXPECT_TRUE(terminal.Says({"Failed to save profile bob", "cannot make the folder " + folder + ": File exists"}));
    // Dropping the front end lets the next case call Build on a fresh one.
    frontEnd_.reset();
  }
}

// The name of the profile played unsaved, typed again on the name page, is
// that profile: never replaced by a blank one of its name. It is saved when
// its folder lets it be, with what it has won; until then it plays on.
TEST_F(FrontEndProfiles, TheNameOfTheProfilePlayedUnsavedKeepsItsProgress) {
  // The folder path again; a plain file there makes the first save of bob fail.
  const shell_test::PlayerFolders folders;
  const std::string folder = std::string(std::getenv("VYRE_USER_DIR")) + "/Profiles";
  ClearProfiles();
  shell_test::WriteBytes(folder, "not a folder");
  Build();
  Choose("Start Game");
  Type("BOB");
  // The first Return warns and the second plays bob unsaved, as in the test above.
  EXPECT_TRUE(SendKeys({key::Return}));
  EXPECT_TRUE(SendKeys({key::Return}));
  Wait(GFrontEnd::kFadeSeconds);
  ASSERT_NE(profile_, nullptr);
  GameProfile* played = profile_.get();
  // The stars are set on the live object, so a blank profile of the same name could not carry
  // them.
  played->stars = 7;
  // Reopens the name page from the profiles menu and types bob again; its ASSERT returns only from
  // this lambda.
  const auto typeItAgain = [&] {
    Enter(frontEnd_->fsmProfilesMenu);
    Choose("New Profile");
    ASSERT_TRUE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
    Type("BOB");
    EXPECT_TRUE(SendKeys({key::Return}));
  };

  typeItAgain();
  EXPECT_EQ(frontEnd_->helpLine2, "RETURN PLAYS WITHOUT SAVING IT");
  EXPECT_TRUE(SendKeys({key::Return}));
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_FALSE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
  ASSERT_EQ(profile_.get(), played);
  EXPECT_EQ(played->stars, 7u);
  EXPECT_EQ(LastProfile(), "");

  // With the plain file gone the folder can be made, so this time Return saves the played profile
  // at once, with no warning, and records it as the last used name.
  std::filesystem::remove(folder);
  typeItAgain();
  Wait(GFrontEnd::kFadeSeconds);
  EXPECT_FALSE(frontEnd_->IsCurrent(&frontEnd_->fsmNewProfile));
  EXPECT_EQ(profile_.get(), played);
  EXPECT_EQ(LastProfile(), "bob");
  // A fresh Profile loaded from disk must carry the 7 stars won while unsaved.
  Profile saved;
  ASSERT_TRUE(saved.Load(String("bob")));
  EXPECT_EQ(saved.stars, 7u);
}

TEST_F(FrontEndProfiles, APageWithNothingToChooseLetsThePlayerBackToTheMainMenu) {
  // Four 16-character names fill the list, so New Profile is disabled; they are listed blank and
  // disabled, and with no profile in use Delete is disabled too.
  for (const char* name : {"abcdefghijklmnop", "bcdefghijklmnopq", "cdefghijklmnopqr", "defghijklmnopqrs"}) {
    shell_test::WriteBytes(ProfilePath(name), "0.5");
  }
  Build();
  Enter(frontEnd_->fsmProfilesMenu);
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, false, false}));
  // Select has nothing to act on and queues no state; Escape is the only way out of this page.
  Send(eMSG_Select);
  EXPECT_EQ(frontEnd_->GetPendingState(), nullptr);
  EXPECT_TRUE(Send(eMSG_Escape));
  EXPECT_TRUE(StepInto(frontEnd_->fsmMainMenu));
}

}  // namespace
