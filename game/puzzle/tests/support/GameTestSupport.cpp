/*
 * Fakes and a fixture for the game tests. FakeProfile keeps its two ModeStats records in memory
 * and counts its loads, saves and unpacks. FakeServices loads profiles only from its loadable set
 * and records what it is asked for: the profiles tried, the audio voices, the high-score offers,
 * and the messages and keys the credits screen gets. GameFixture moves the process into a private
 * folder with its own registry and user folder, fixes game time and the random seed, and puts the
 * directory and environment back on destruction.
 */
#include "GameTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/foundation/Clock.h"
#include "engine/runtime/input/UIOKeyboard.h"
#include "engine/runtime/messages/MSGService.h"
#include "engine/runtime/settings/Registry.h"
#include "game/puzzle/EffectsPool.h"
#include "game/rules/GameMessages.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"

namespace puzzle_test {

bool FakeProfile::Load(const String& profileName) {
  // A name outside the loadable set fails before anything changes. A loaded profile restores the
  // records of the last successful Save only when there was one; otherwise it keeps its defaults.
  if (loadable->count(profileName.Chars()) == 0) return false;
  name = profileName;
  ++loads;
  if (hasSaved) {
    for (int mode = 0; mode < kModeCount; ++mode) modes[mode] = savedModes[mode];
  }
  return true;
}

bool FakeProfile::Save() {
  ++saves;
  // A failing save still counts in saves, but it leaves savedModes and hasSaved as they were.
  if (!saveSucceeds) return false;
  for (int mode = 0; mode < kModeCount; ++mode) savedModes[mode] = modes[mode];
  hasSaved = true;
  return true;
}

// Only the raw bytes of the two ModeStats records are packed; the name and the other counters are
// not part of it.
std::string FakeProfile::Pack() const { return std::string(reinterpret_cast<const char*>(modes), sizeof modes); }

bool FakeProfile::Unpack(const std::string& bytes) {
  ++unpacks;
  // Exactly sizeof modes bytes are accepted; a refused length is still counted in unpacks.
  if (bytes.size() != sizeof modes) return false;
  std::memcpy(static_cast<void*>(modes), bytes.data(), sizeof modes);
  return true;
}

void FakeAudioLayer::OnMessage(CMSGMessage* message) {
  // Every id is recorded. Fades and speeches also copy the value the parameter points at, so the
  // record does not depend on the sender's variable.
  received.push_back(message->id);
  if (message->id == eMSG_ALayer_VolumeFadeIn || message->id == eMSG_ALayer_VolumeFadeOut) {
    fades.push_back(*reinterpret_cast<const LayerFade*>(message->parameter));
  } else if (message->id == eMSG_AInGame_PlaySpeech) {
    speeches.push_back(*reinterpret_cast<const int*>(message->parameter));
  }
}

std::unique_ptr<GameProfile> FakeServices::LoadProfile(const String& profileName) {
  tried.push_back(profileName.Chars());
  auto profile = std::make_unique<FakeProfile>(&loadable);
  if (!profile->Load(profileName)) return nullptr;
  return profile;
}

std::unique_ptr<GameAudioLayer> FakeServices::CreateAudioLayer(int32_t voiceCount) {
  // The voice count is recorded even when withAudio is false and null is returned. audio is a
  // non-owning pointer to the layer handed to the caller.
  voices = voiceCount;
  if (!withAudio) return nullptr;
  auto layer = std::make_unique<FakeAudioLayer>();
  audio = layer.get();
  return layer;
}

std::unique_ptr<FsmState> FakeServices::CreateState(Game& game, ShellState which) {
  // Only the credits screen is replaced; every other screen comes from the null services.
  if (which != ShellState::Credits) return NullGameServices::CreateState(game, which);
  // The credits screen records what it is handed.
  struct CreditsState : FsmState {
    explicit CreditsState(FakeServices* fake) : FsmState("Game.Credits"), services(fake) {}
    void Message(CMSGMessage* message) override {
      services->creditsMessages.push_back(message->id);
      if ((message->id == eMSG_UIOKEYDOWN || message->id == eMSG_UIOKEYHELD) && message->parameter != 0) {
        const auto* codes = reinterpret_cast<const uint8_t*>(message->parameter);
        // Key messages point to a list of key codes, and the full kListCapacity bytes are copied
        // each time, unused entries included.
        services->creditsKeys.emplace_back(codes, codes + CUIOKeyboard::kListCapacity);
      }
    }
    FakeServices* services;
  };
  return std::make_unique<CreditsState>(this);
}

// Only index 3 has a name of its own, so a test can tell that achievement apart from the rest.
const char* FakeServices::AchievementName(int32_t index) const { return index == 3 ? "Rainbow Warrior" : "Other"; }

HighScoreOutcome FakeServices::AddHighScore(HighScoreRows&, int32_t table, uint32_t score, uint32_t stars) {
  offeredScores.push_back({table, score, stars});
  return highScoreOutcome;
}

GameFixture::GameFixture() : folder_("puzzle-game"), previous_(platform::CurrentDirectory()) {
  // When the chdir fails, previous_ is cleared so the destructor does not change directory back.
  if (chdir(folder_.Path().c_str()) != 0) previous_.clear();
  // Tests run side by side: each keeps its registry in its own folder.
  const char* registry = std::getenv("VYRE_REGISTRY");
  const char* userFolder = std::getenv("VYRE_USER_DIR");
  // An unset variable is kept as an empty string.
  previousRegistry_ = registry ? registry : "";
  previousUserFolder_ = userFolder ? userFolder : "";
  setenv("VYRE_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
  setenv("VYRE_USER_DIR", folder_.Path().c_str(), 1);
  // Game time starts at 0 and the seed is fixed, so random draws repeat from run to run.
  Clock::Instance().SetGameTime(0.0f);
  platform::SeedRandom(20261210);
}

GameFixture::~GameFixture() {
  // The games are gone by now; their shared effects go with the fixture, as
  // the entry point drops them after its game.
  EffectsPool::Shutdown();
  setenv("VYRE_REGISTRY", previousRegistry_.c_str(), 1);
  setenv("VYRE_USER_DIR", previousUserFolder_.c_str(), 1);
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) previous_.clear();
}

void GameFixture::AddProfileFile(const std::string& name) const {
  platform::MakeFolder(folder_ / "Profiles");
  // The profile file only has to exist; its content is a short fixed text.
  std::ofstream(folder_ / ("Profiles/" + name + ".profile")) << "0.5";
}

void GameFixture::SetLastProfile(const char* name) {
  // The length includes the terminating null, so the whole C string is stored.
  RegistryWriteValue("Profile", 0, name, static_cast<uint32_t>(std::strlen(name) + 1));
}

void GameFixture::RunToFirstState(Game& game) {
  // Stops as soon as the first intro state is current, or after 20 frames wherever the game has
  // reached by then.
  for (int frame = 0; frame < 20 && !game.IsCurrent(game.State(GameStateId::IntroVelkSW)); ++frame) game.Frame(false);
}

void GameFixture::DeliverAt(float seconds) {
  // The clock is set first so that messages whose delay ends by this time can be delivered.
  Clock::Instance().SetGameTime(seconds);
  // A pass leaves a message that moved into a delivered one's place for the
  // next frame; a few passes stand for the frames up to that time.
  for (int pass = 0; pass < 8; ++pass) GetGEMMSGService()->Deliver();
}

void ProfiledGameTest::SetUp() {
  services_.loadable = {"tess"};
  // The last-profile value names tess, which the services can load, so the Game's constructor ends
  // with a profile.
  GameFixture::SetLastProfile("tess");
  game_ = std::make_unique<Game>(services_);
  ASSERT_NE(game_->profile, nullptr);
}

}  // namespace puzzle_test
