/*
 * Tests drive the Challenge mode headless through a GameHarness. Each test enters the
 * ChallengeGame state, feeds the renderer's clear message or key presses, and lets game time pass.
 * It then checks the profile's ModeStats, the HUD and the posted messages. The fixture writes a
 * two-constellation set before every test and puts the profile in Challenge mode, so play starts
 * at Lyra's two stars (par 60 and 40 seconds), then Orion's one (30). FinishStar stands for one
 * completed disc, and looping tests go back to the front end between rounds so each round enters
 * afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/graphics/Texture.h"
#include "engine/runtime/messages/MessageIds.h"
#include "game/puzzle/Challenge.h"
#include "game/puzzle/GalacticPlane.h"
#include "game/puzzle/Game.h"
#include "game/puzzle/GameHud.h"
#include "game/rules/GameMessages.h"
#include "support/ChallengeTestSupport.h"
#include "support/GameHarness.h"

namespace {

using namespace puzzle_test;

// Lyra (2 stars) then Orion (1 star), played headless.
class ChallengeGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start's totals come from this set: 2 constellations and 2 + 1 = 3 stars. So do the HUD's
    // starting par times, 40 at Lyra's second disc and 30 at Orion.
    Write({{"Lyra", {60, 40}}, {"Orion", {30}}});
    // With Challenge mode set, the profile's Current() record is modes[kModeChallenge], the same
    // record Challenge() hands out.
    harness_.profile().mode = kModeChallenge;
  }
  void Write(const std::vector<TestConstellation>& set) { WriteChallenge(set); }
  ModeStats& Challenge() { return harness_.profile().modes[kModeChallenge]; }
  Game& game() { return harness_.game(); }
  // Dereferences the HUD, which exists only while a play state holds it; once play is left it is
  // null, so tests use this only after Start.
  GameHud& hud() { return *game().hud; }
  // True even for a Challenge that cannot start: the state is entered and then leaves for the
  // front end, as the bad-data test checks.
  bool Start() { return harness_.EnterState(GameStateId::ChallengeGame); }
  // The renderer has cleared the disc with the seconds of par time left:
  // the star is done a second later.
  void FinishStar(float secondsLeft) {
    // Setting timeLeft directly stands for the par time the player had left when the disc cleared;
    // 7.6 seconds shows the 700 popup.
    hud().timeLeft = secondsLeft;
    PostGameMessage(eMSG_GRendererClearDone, 0, 0.0);
    // A little more than one second, so the game's one-second finishing step has surely run within
    // the wait.
    harness_.Wait(1.05f);
  }
  // Takes the array by reference so its size is known, which lets banners and popups both be
  // scanned; strcmp needs every slot's text to be a valid string.
  static bool Shows(const GameHudPopup (&slots)[GameHud::kSlotCount], const char* text) {
    for (const GameHudPopup& slot : slots) {
      if (std::strcmp(slot.text, text) == 0) return true;
    }
    return false;
  }
  // Left for the front end through the loading screen, nothing started.
  bool LeavingForTheFrontEnd() {
    // All three must hold: the fade targets Loading, Loading goes on to the front end as
    // ExitToFrontEnd sets it, and fadedIn false shows play never began.
    return game().pendingState == game().State(GameStateId::Loading) &&
           game().stateAfterLoading == game().State(GameStateId::FrontEnd) && !game().fadedIn;
  }

  GameHarness harness_;
};

// Entering at discIndex 1 resumes Lyra's second star. The HUD shows its 40-second par, the plane
// counts one disc of Lyra completed, and music starts exactly once.
TEST_F(ChallengeGame, EnteringSetsTheChallengeUpAndStartsTheProfilesStar) {
  Challenge().discIndex = 1;
  ASSERT_TRUE(Start());
  EXPECT_EQ(Challenge().constellationCount, 2u);
  EXPECT_EQ(Challenge().totalStars, 3u);
  ASSERT_NE(harness_.disc(), nullptr);
  EXPECT_EQ(harness_.disc(), game().discs[1].get());
  EXPECT_EQ(game().galacticPlane->constellations[0].completed, 1u);
  EXPECT_FLOAT_EQ(hud().timeLeft, 40.0f);
  EXPECT_EQ(harness_.posted().Count(eMSG_ABackground_PlayMusic), 1);
  EXPECT_TRUE(game().fadedIn);
}

// With 7.6 seconds left the banner and a 700 popup show, yet score plus pending stays 0. The disc
// counts on par in both the mode and the profile, and play moves to disc 1 with one eMSG_GNextDisc
// to the renderer.
TEST_F(ChallengeGame, ParTimeLeftShowsABonusThatIsNeverPaidAndCountsTheDiscOnPar) {
  ASSERT_TRUE(Start());
  FinishStar(7.6f);
  EXPECT_TRUE(Shows(hud().banners, "Par bonus!"));
  EXPECT_TRUE(Shows(hud().popups, "700"));
  EXPECT_EQ(Challenge().score + Challenge().pendingScore, 0u);
  EXPECT_EQ(Challenge().parCompletions, 1u);
  EXPECT_EQ(harness_.profile().parStars, 1u);
  // The next star of Lyra is in play.
  EXPECT_EQ(Challenge().discIndex, 1u);
  EXPECT_EQ(harness_.disc(), game().discs[1].get());
  EXPECT_EQ(harness_.posted().CountTo(game().RendererReceiverId(), eMSG_GNextDisc), 1);
}

// The disc is unlocked and the HUD timers run, so 0.05 seconds runs out within the 0.2-second wait
// and the expiry banner and sound follow. The disc finished afterwards still advances play, only
// without a par count.
TEST_F(ChallengeGame, RunningOutOfParTimeOnlyLosesTheBonus) {
  ASSERT_TRUE(Start());
  harness_.disc()->locked = false;
  hud().timersRunning = true;
  hud().timeLeft = 0.05f;
  harness_.Wait(0.2f);
  EXPECT_TRUE(Shows(hud().banners, "Par Bonus Expired!"));
  EXPECT_EQ(harness_.posted().Count(eMSG_AInGame_PlayTimerExpire), 1);
  FinishStar(0.0f);
  EXPECT_FALSE(Shows(hud().banners, "Par bonus!"));
  EXPECT_EQ(Challenge().parCompletions, 0u);
  EXPECT_EQ(Challenge().discIndex, 1u);
  EXPECT_TRUE(harness_.InState(GameStateId::ChallengeGame));
}

// Lyra's two stars open the progress page, with the indices already moved to constellation 1, disc
// 0. Return resumes play at Orion. Since all three discs were on par, the on-par picture shows,
// the indices wrap to 0, and the play objects are released.
TEST_F(ChallengeGame, TheWholeChallengeThroughTheWellDonePageToTheOnParPicture) {
  ASSERT_TRUE(Start());
  FinishStar(10.0f);
  FinishStar(10.0f);
  // Lyra is finished: the page names it and a key starts Orion at its first star.
  ASSERT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::ChallengeProgress); }, 2.0f));
  ASSERT_NE(game().FinishedConstellation(), nullptr);
  EXPECT_STREQ(game().FinishedConstellation()->name.Chars(), "Lyra");
  EXPECT_EQ(Challenge().constellationIndex, 1u);
  EXPECT_EQ(Challenge().discIndex, 0u);
  harness_.PressKeys({platform::key::Return});
  ASSERT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::ChallengeGame); }, 2.0f));
  EXPECT_STREQ(hud().constellationName.Chars(), "Orion");
  EXPECT_FLOAT_EQ(hud().timeLeft, 30.0f);

  FinishStar(10.0f);
  ASSERT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::ChallengeCompleted); }, 2.0f));
  ASSERT_NE(game().completedPicture, nullptr);
  EXPECT_STRCASEEQ(game().completedPicture->GetFullName().Chars(), kChallengeCompletedOnParPicture);
  EXPECT_TRUE(game().challengeCompleted);
  EXPECT_EQ(Challenge().constellationIndex, 0u);
  EXPECT_EQ(Challenge().discIndex, 0u);
  // Every disc counts, the last included.
  EXPECT_EQ(harness_.profile().stars, 3u);
  EXPECT_EQ(harness_.profile().constellations, 2u);
  EXPECT_EQ(Challenge().parCompletions, 3u);
  // The objects of the game went with it.
  EXPECT_EQ(game().hud, nullptr);
  EXPECT_EQ(game().renderer, nullptr);
  EXPECT_EQ(game().galacticPlane, nullptr);
  EXPECT_EQ(game().currentDisc, nullptr);
}

TEST_F(ChallengeGame, ADiscOffParShowsThePlainPicture) {
  // Starting at Orion with only one of Lyra's two discs on par means the finished Challenge is not
  // all on par.
  Challenge().constellationIndex = 1;
  Challenge().parCompletions = 1;  // of the two discs of Lyra
  ASSERT_TRUE(Start());
  FinishStar(10.0f);
  ASSERT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::ChallengeCompleted); }, 2.0f));
  EXPECT_STRCASEEQ(game().completedPicture->GetFullName().Chars(), kChallengeCompletedPicture);
}

// A restart goes back to the profile as the last save packed it, whether or
// not that save reached the disk (a profile played unsaved, a full disk),
// and leaving for it saves nothing.
TEST_F(ChallengeGame, ARestartGoesBackToTheLastSaveAndDoesNotSaveOnLeaving) {
  // Both passes must behave alike. The restart unpacks once from what the last save packed, with
  // no new save and no disk load, so a save that failed to reach the disk still brings back disc 1
  // and score 0.
  for (const bool savesReachTheDisk : {true, false}) {
    SCOPED_TRACE(savesReachTheDisk ? "saves reach the disk" : "saves fail");
    harness_.fakeProfile().saveSucceeds = savesReachTheDisk;
    harness_.fakeProfile().hasSaved = false;
    Challenge() = ModeStats{};
    ASSERT_TRUE(Start());
    FinishStar(10.0f);  // saved at disc 1
    const int saves = harness_.fakeProfile().saves;
    const int loads = harness_.fakeProfile().loads;
    const int unpacks = harness_.fakeProfile().unpacks;
    // These changes made after the save are what the restart must throw away.
    Challenge().discIndex = 0;
    Challenge().score = 999;
    PostGameMessage(eMSG_GRestartChallenge, 0, 0.0);
    EXPECT_TRUE(game().restartFromLastSave);
    ASSERT_TRUE(harness_.RunUntil([&] { return game().fadedIn; }, 3.0f));
    EXPECT_TRUE(harness_.InState(GameStateId::ChallengeGame));
    EXPECT_EQ(harness_.fakeProfile().saves, saves);
    EXPECT_EQ(harness_.fakeProfile().loads, loads) << "the disk is not asked";
    EXPECT_EQ(harness_.fakeProfile().unpacks, unpacks + 1);
    EXPECT_FALSE(game().restartFromLastSave);
    EXPECT_EQ(Challenge().discIndex, 1u);
    EXPECT_EQ(Challenge().score, 0u);
    EXPECT_EQ(harness_.disc(), game().discs[1].get());
    // Back at the front end, the next pass starts a fresh Challenge.
    ASSERT_TRUE(harness_.EnterState(GameStateId::FrontEnd));
  }
}

// The game's time recorded at once (the display gone) counts once, whether
// or not the state's exit follows.
TEST_F(ChallengeGame, ARecordMadeBeforeTheExitIsTheOnlyOne) {
  ASSERT_TRUE(Start());
  Challenge().timePlayed = 10.0f;
  hud().elapsed = 30.0f;
  const int saves = harness_.fakeProfile().saves;
  // Called as a lost display would call it: timePlayed 10 plus the HUD's elapsed 30 gives 40, with
  // one save.
  game().RecordPlayInProgress();
  EXPECT_FLOAT_EQ(Challenge().timePlayed, 40.0f);
  EXPECT_EQ(harness_.fakeProfile().saves, saves + 1);
  // The exit that follows must neither add the 30 seconds again nor save a second time.
  game().Quit();
  harness_.Step(2);
  EXPECT_FALSE(harness_.InState(GameStateId::ChallengeGame));
  EXPECT_FLOAT_EQ(Challenge().timePlayed, 40.0f);
  EXPECT_EQ(harness_.fakeProfile().saves, saves + 1);
}

TEST_F(ChallengeGame, ExitSavesAndLeavesThroughTheLoadingScreenForTheFrontEnd) {
  ASSERT_TRUE(Start());
  const int saves = harness_.fakeProfile().saves;
  // Goes through PlayMessage to ExitToFrontEnd, which saves at once; by the time Loading is
  // reached the play objects and discs are gone.
  PostGameMessage(eMSG_GExit, 0, 0.0);
  EXPECT_TRUE(LeavingForTheFrontEnd());
  EXPECT_EQ(harness_.fakeProfile().saves, saves + 1);
  ASSERT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::Loading); }, 1.0f));
  EXPECT_EQ(harness_.posted().Count(eMSG_GLoadFE), 1);
  EXPECT_EQ(harness_.posted().Count(eMSG_ABackground_StopMusic), 1);
  EXPECT_EQ(game().hud, nullptr);
  EXPECT_EQ(game().renderer, nullptr);
  EXPECT_EQ(game().galacticPlane, nullptr);
  EXPECT_EQ(game().currentDisc, nullptr);
  EXPECT_TRUE(game().discs.empty());
}

TEST_F(ChallengeGame, BadDataLeadsToTheFrontEndOrToTheFirstConstellation) {
  struct Case {
    const char* name;
    std::vector<TestConstellation> set;
    uint32_t constellationIndex;
    bool plays;  // else it leaves for the front end
  };
  TestConstellation missing{"Lyra", {60, 40}};
  missing.missingBoard = true;
  TestConstellation short_{"Lyra", {60, 40}};
  short_.boardDiscs = 1;
  TestConstellation empty{"Lyra", {60, 40}};
  empty.boardDiscs = 0;
  TestConstellation refused{"Lyra", {60, 40}};
  refused.garbageBoard = true;
  // Each broken board must leave for the front end with a notice and no music, while an index past
  // a good set falls back to constellation 0 and plays.
  const Case cases[] = {
      {"a missing board", {missing}, 0, false},  {"fewer discs than stars", {short_}, 0, false},
      {"an empty board", {empty}, 0, false},     {"a board the reader refuses", {refused}, 0, false},
      {"no constellation at all", {}, 0, false}, {"an index past the set", {{"Lyra", {60, 40}}}, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.set);
    Challenge() = ModeStats();
    Challenge().constellationIndex = c.constellationIndex;
    // Cleared so the message counts and the notice reflect only this case.
    harness_.posted().Clear();
    game().frontEndNotice = "";
    ASSERT_TRUE(Start());
    if (c.plays) {
      EXPECT_EQ(Challenge().constellationIndex, 0u);
      EXPECT_NE(harness_.disc(), nullptr);
      EXPECT_TRUE(game().fadedIn);
      EXPECT_TRUE(game().frontEndNotice.IsEmpty());
    } else {
      EXPECT_TRUE(LeavingForTheFrontEnd());
      // The front end tells the player the Challenge did not start.
      EXPECT_NE(game().frontEndNotice.Find("The Challenge cannot start"), -1);
      EXPECT_EQ(harness_.posted().Count(eMSG_ABackground_PlayMusic), 0);
      // The frames until the loading screen run without a disc.
      EXPECT_TRUE(harness_.RunUntil([&] { return harness_.InState(GameStateId::Loading); }, 1.0f));
    }
    // Between cases the harness returns to the front end, so the next Start enters the state
    // again.
    harness_.EnterState(GameStateId::FrontEnd);
  }
}

TEST_F(ChallengeGame, EnteringAndLeavingTheGameAndThePageAgainAndAgainIsClean) {
  // Three rounds of restart and progress page check that each entry rebuilds the plane and that
  // leaving for the front end releases it.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Start());
    PostGameMessage(eMSG_GRestartChallenge, 0, 0.0);
    ASSERT_TRUE(harness_.RunUntil([&] { return game().fadedIn; }, 3.0f));
    Challenge().constellationIndex = 1;
    ASSERT_TRUE(harness_.EnterState(GameStateId::ChallengeProgress));
    ASSERT_NE(game().galacticPlane, nullptr);
    harness_.Wait(0.2f);
    Challenge().constellationIndex = 0;
  }
  ASSERT_TRUE(harness_.EnterState(GameStateId::FrontEnd));
  EXPECT_EQ(game().galacticPlane, nullptr);
}

}  // namespace
