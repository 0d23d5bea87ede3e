// mazeblast's sound cues: each sound of the game comes from one change of its state, once,
// in the logic frame where it happens.

#include "10_game_support.h"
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
