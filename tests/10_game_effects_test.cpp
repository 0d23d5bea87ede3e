// mazeblast's screen effects on the built package: the fades between the title menu and a
// game really run (every frame shown on the way, on a clock the test drives), and the
// ground round a dead player turns grey while the rest of the picture stays as it was;
// the players wear their own suits and draw from the kit's cached cells.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "10_game_support.h"
#include "internal/sprite.h"
#include "surfaces.h"
#include "game_picture.h"
#include "interface.h"
#include "screen_effects.h"

namespace {

using mazeblast::test::Cell;

constexpr char kPackage[] = MAZEBLAST_DATA_DIR "/graficos.dpf";
constexpr char kLevel[] = MAZEBLAST_DATA_DIR "/map01.txt";

// The screen's pixels, row by row, as 0xRRGGBB.
using Picture = std::vector<Uint32>;

// The colour of one screen pixel as 0xRRGGBB.
Uint32 ScreenPixel(int x, int y) {
  SDL_Surface* screen = Tessarix.screen;
  Uint32 value = 0;
  std::memcpy(&value, static_cast<Uint8*>(screen->pixels) + y * screen->pitch + x * 4, 4);
  Uint8 r, g, b;
  SDL_GetRGB(value, screen->format, &r, &g, &b);
  return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

// The whole screen as it is now.
Picture TakePicture() {
  Picture picture;
  for (int y = 0; y < Tessarix.screen->h; ++y)
    for (int x = 0; x < Tessarix.screen->w; ++x) picture.push_back(ScreenPixel(x, y));
  return picture;
}

// The sum of all channels of all pixels: how bright a picture is.
double Brightness(const Picture& picture) {
  double sum = 0;
  for (Uint32 p : picture) sum += (p >> 16) + (p >> 8 & 0xFF) + (p & 0xFF);
  return sum;
}

// The colour the grey render effect makes of a colour.
Uint32 Grey(Uint32 p) {
  const Uint32 mean = ((p >> 16) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
  return mean << 16 | mean << 8 | mean;
}

// Installed for as long as it lives: a clock whose sleeps advance it and note how bright the
// screen is at that moment. A fade sleeps out every round after showing it, so the notes are
// the frames it showed. The fixture's clock comes back afterwards.
class ShownFrames {
 public:
  explicit ShownFrames(Uint32 start) : now(start), started(start) {
    tsx::clock::Install(ReadClock, Sleep, this);
  }
  ShownFrames(const ShownFrames&) = delete;
  ShownFrames& operator=(const ShownFrames&) = delete;

  std::vector<double> brightness;
  Uint32 Elapsed() const { return now - started; }

 private:
  static Uint32 ReadClock(void* context) { return static_cast<ShownFrames*>(context)->now; }
  static void Sleep(void* context, Uint32 milliseconds) {
    auto* frames = static_cast<ShownFrames*>(context);
    frames->brightness.push_back(Brightness(TakePicture()));
    frames->now += milliseconds;
  }

  tsx::test::ScopedClockRestore restore;
  Uint32 now, started;
};

// The maze, the players and the panel from the built package, drawn as the game draws them.
class ScreenEffects : public tsx::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    map = std::make_unique<Map>();
    ASSERT_TRUE(map->Load(kPackage, kLevel)) << map->GetError();
    for (int index = 0; index < 2; ++index) players[index] = std::make_unique<Player>(kPackage, "jugador 12", index);
    ASSERT_TRUE(font.Load(kPackage, "InfoFont"));
    panel = std::make_unique<Interface>(&font);
    panel->LoadPlayer(players[0].get());
    panel->LoadPlayer(players[1].get());
    drawn = this;
  }
  void TearDown() override {
    ashes.Free();
    panel.reset();
    for (auto& player : players) player.reset();
    map.reset();
    EngineTest::TearDown();
  }

  // The render callback: the game's picture.
  static void Render(int) {
    DrawGamePicture({drawn->map.get(), &drawn->bombs, {drawn->players[0].get(), drawn->players[1].get()},
                     drawn->panel.get(), &drawn->ashes});
  }

  static ScreenEffects* drawn;
  std::unique_ptr<Map> map;
  BombManager bombs;
  std::unique_ptr<Player> players[2];
  Tessarix_CFont font;
  std::unique_ptr<Interface> panel;
  Ashes ashes;
};
ScreenEffects* ScreenEffects::drawn = nullptr;

TEST_F(ScreenEffects, FadesShowEveryStepBetweenBlackAndThePictureAndEndOnIt) {
  Render(0);
  const Picture game = TakePicture();
  const Picture black(game.size(), 0);
  const struct {
    const char* name;
    const Picture* before;  // on the screen when the fade starts
    void (*fade)();
    const Picture* from;  // the first frame shown
    const Picture* to;    // the screen when the fade has ended
  } cases[] = {
      {"into a game", &black, [] { FadeInFromBlack(Render); }, &black, &game},
      {"out of a game", &game, [] { FadeToBlack(); }, &game, &black},
  };
  for (const auto& c : cases) {
    SDL_FillRect(Tessarix.screen, nullptr, SDL_MapRGB(Tessarix.screen->format, 255, 255, 255));
    if (c.before == &game) Render(0);
    ShownFrames shown(clock_.Now());
    c.fade();
    const Picture end = TakePicture();
    EXPECT_TRUE(end == *c.to) << c.name << ": the fade ends on its picture";
    EXPECT_GE(shown.Elapsed(), kFadeMilliseconds * 3 / 4) << c.name;
    EXPECT_LE(shown.Elapsed(), kFadeMilliseconds) << c.name;
    ASSERT_GE(shown.brightness.size(), 60u) << c.name << ": a fade of many small steps";
    EXPECT_EQ(shown.brightness.front(), Brightness(*c.from)) << c.name;
    const double first = Brightness(*c.from), last = Brightness(*c.to);
    for (size_t i = 1; i < shown.brightness.size(); ++i) {
      const double before = shown.brightness[i - 1], now = shown.brightness[i];
      const bool onTheWay = first < last ? before <= now && now < last : before >= now && now > last;
      ASSERT_TRUE(onTheWay) << c.name << ", frame " << i << ": " << before << " then " << now << ", ending at "
                            << last;
    }
    const double middle = shown.brightness[shown.brightness.size() / 2];
    EXPECT_NEAR(middle, (first + last) / 2, std::abs(last - first) / 4) << c.name << ": half-way half as bright";
  }
}

TEST_F(ScreenEffects, TheGroundRoundADeadPlayerTurnsGreyAndNothingElseChanges) {
  Render(0);
  const Picture alive = TakePicture();
  Player& dead = *players[0];
  Tile& start = *map->GetTile(Cell(1, 1));
  start.ChangeName(TILE_FUEGO);
  dead.HandleEvent(&bombs, map.get());
  ASSERT_EQ(dead.GetState(), DYING);
  start.ChangeName(TILE_SUELO);
  Render(0);
  const Picture ashes = TakePicture();

  // The ash area: the sprite and a margin round it, kept inside the maze.
  const int ashWidth = PLAYER_WIDTH + 2 * kAshMargin, ashHeight = PLAYER_HEIGHT + 2 * kAshMargin;
  const int ashLeft = std::clamp(dead.GetX() - kAshMargin, 0, LEVEL_WIDTH - ashWidth);
  const int ashTop = std::clamp(dead.GetY() - kAshMargin, 0, LEVEL_HEIGHT - ashHeight);
  int greyed = 0, coloured = 0;
  for (int y = 0; y < LEVEL_HEIGHT; ++y)
    for (int x = 0; x < LEVEL_WIDTH; ++x) {
      const bool onSprite = x >= dead.GetX() && x < dead.GetX() + PLAYER_WIDTH && y >= dead.GetY() &&
                            y < dead.GetY() + PLAYER_HEIGHT;
      if (onSprite) continue;  // the dying animation
      const bool inAsh = x >= ashLeft && x < ashLeft + ashWidth && y >= ashTop && y < ashTop + ashHeight;
      const Uint32 was = alive[size_t(y * Tessarix.screen->w + x)], is = ashes[size_t(y * Tessarix.screen->w + x)];
      ASSERT_EQ(is, inAsh ? Grey(was) : was) << "at " << x << "," << y;
      if (inAsh && Grey(was) != was) ++greyed;
      if (!inAsh && Grey(was) != was) ++coloured;
    }
  EXPECT_GT(greyed, 100) << "the ground round the fallen had colour to lose";
  EXPECT_GT(coloured, 100000) << "the rest of the maze keeps its colours";
}

// Each player wears its own suit, and both sprites draw from the kit's cached cells, not
// straight from a sheet the game took out of their hands.
TEST_F(ScreenEffects, PlayersWearTheirOwnSuitsAndDrawFromCachedCells) {
  for (int index = 0; index < 2; ++index) {
    Player& player = *players[index];
    EXPECT_TRUE(player.IsLoaded());
    Render(0);
    const CSpriteEngine& sprite = *player.Sprite().IInternal;
    EXPECT_NE(sprite.frameSurface, nullptr) << index;
    EXPECT_NE(sprite.frameSurface, sprite.Sheet()) << "player " << index + 1 << " drawn from its sheet";
    int suit = 0, other = 0;
    for (int y = player.GetY(); y < player.GetY() + PLAYER_HEIGHT; ++y)
      for (int x = player.GetX(); x < player.GetX() + PLAYER_WIDTH; ++x) {
        Uint8 r, g, b;
        SDL_GetRGB(tsx::test::PixelAt(Tessarix.screen, x, y), Tessarix.screen->format, &r, &g, &b);
        const SuitColor& mine = kPlayerSuit[index][1];
        const SuitColor& theirs = kPlayerSuit[1 - index][1];
        suit += r == mine.r && g == mine.g && b == mine.b;
        other += r == theirs.r && g == theirs.g && b == theirs.b;
      }
    EXPECT_GT(suit, 10) << "player " << index + 1 << " in his own suit";
    EXPECT_EQ(other, 0) << "player " << index + 1 << " in the other's suit";
  }
}

}  // namespace
