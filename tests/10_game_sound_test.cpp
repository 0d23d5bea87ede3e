// mazeblast's sound cues: each sound of the game comes from one change of its state, once,
// in the logic frame where it happens.

#include "10_game_support.h"
#include "10_game_program.h"
#include "sound_cues.h"

namespace mazeblast::test {
namespace {

class GameSounds : public GameRules {
 protected:
  void SetUp() override {
    GameRules::SetUp();
    std::vector<std::string> rows = OpenMaze();
    rows[3][1] = '2';  // a brick two cells below player 1's start
    UseMaze(rows);
    cues.Reset(Players().data(), *map, *bombs);
  }

  std::array<const Player*, 2> Players() const { return {players[0].get(), players[1].get()}; }

  // The cues of the next logic frame.
  std::vector<SoundCue> Next() {
    Frame();
    return cues.Observe(Players().data(), *map, *bombs);
  }

  SoundCues cues;
};

TEST_F(GameSounds, EachChangeSoundsOnceInItsFrame) {
  EXPECT_EQ(Next(), std::vector<SoundCue>{}) << "an idle frame is silent";
  Tap(0, SDLK_RSHIFT);
  EXPECT_EQ(Next(), std::vector<SoundCue>{SoundCue::kBombDropped});
  players[0]->SetPosition(32, 5 * TILE_HEIGHT - COLLISION_Y_ADJUST);  // out of reach, behind the brick
  int quietFrames = 0;
  std::vector<SoundCue> heard;
  for (; quietFrames < 100 && (heard = Next()).empty(); ++quietFrames) {
  }
  EXPECT_EQ(quietFrames, 59) << "the fuse burns for three seconds";
  EXPECT_EQ(heard, (std::vector<SoundCue>{SoundCue::kExplosion, SoundCue::kBrickBroken}));
  EXPECT_EQ(Next(), std::vector<SoundCue>{}) << "the flames burning on are silent";

  players[0]->SetPosition(64, 3);  // into the flame right of the bomb
  EXPECT_EQ(Next(), std::vector<SoundCue>{SoundCue::kPlayerDied});
  EXPECT_EQ(Next(), std::vector<SoundCue>{}) << "dead once";
  for (int frame = 0; frame < 10; ++frame) Next();  // the flames die down
  Tap(0, SDLK_F1);
  EXPECT_EQ(Next(), std::vector<SoundCue>{SoundCue::kPlayerBack});
}

TEST_F(GameSounds, TwoBombsDroppedInOneFrameSoundOnce) {
  players[1]->SetPosition(96, 3);
  Tap(0, SDLK_RSHIFT);
  Tap(1, SDLK_LSHIFT);
  EXPECT_EQ(Next(), std::vector<SoundCue>{SoundCue::kBombDropped});
  EXPECT_EQ(bombs->GetBomb(0) != nullptr && bombs->GetBomb(12) != nullptr, true);
}

}  // namespace
}  // namespace mazeblast::test

namespace {

using mazeblast::test::GameDirectory;
using mazeblast::test::GameRun;
using mazeblast::test::RunGame;
using tsx::test::ReadFile;

// How often a text stands in another.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// An engine without a screen, for the sound interface's format reports.
class GameAudioData : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }
};

TEST_F(GameAudioData, ThePackageHoldsTheSoundsAsWavAndTheMusicAsAModule) {
  for (const char* name : kSoundNames) {
    sAudioType info{};
    ASSERT_EQ(ISoundFX->SoundInfo(MAZEBLAST_DATA_DIR "/graficos.dpf", name, &info), 1) << name;
    EXPECT_STREQ(info.type, "WAV") << name;
    EXPECT_EQ(info.freq, 22050u) << name;
    EXPECT_EQ(info.channels, 1) << name;
    EXPECT_GT(info.size, 2000u) << name << " is a sound, not a click";
  }
  sAudioType music{};
  ASSERT_EQ(ISoundFX->MusicInfo(MAZEBLAST_DATA_DIR "/graficos.dpf", kMusicName, &music), 1);
  EXPECT_STREQ(music.type, "MOD");
}

TEST(GameAudioRun, WithoutAnAudioDeviceTheGamePlaysSilentlyAndSaysSoOnce) {
  const std::string dir = GameDirectory("silent");
  const GameRun silent = RunGame(dir, "--frames 30", "env SDL_AUDIODRIVER=no-such-device");
  ASSERT_EQ(silent.status, 0) << silent.output;
  EXPECT_EQ(CountOf(ReadFile(dir + "/mazeblast.log"), "no audio device could be opened"), 1u);
  EXPECT_EQ(CountOf(silent.output, "mazeblast: no sound device: playing silently\n"), 1u) << silent.output;
  // ALSA without a sound card writes its own lines; the player sees only the one above.
  const GameRun alsa = RunGame(dir, "--frames 3", "env SDL_AUDIODRIVER=alsa AUDIODEV=hw:97");
  EXPECT_EQ(alsa.output.find("ALSA lib"), std::string::npos) << alsa.output;
  EXPECT_EQ(CountOf(alsa.output, "no sound device: playing silently"), 1u) << alsa.output;
  const GameRun heard = RunGame(dir, "--frames 30", "env SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(heard.status, 0) << heard.output;
  EXPECT_EQ(CountOf(heard.output, "no sound device"), 0u);
  const std::string log = ReadFile(dir + "/mazeblast.log");
  EXPECT_EQ(CountOf(log, "no audio device could be opened"), 0u) << log;
  EXPECT_EQ(CountOf(log, "could not be loaded"), 0u) << "every sound and the music load:\n" << log;
}

}  // namespace
