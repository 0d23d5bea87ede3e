// mazeblast's headless mode: options and key scripts, and whole runs of the program on
// the built data, checked through state dumps and screenshot pixels.

#include <SDL/SDL_image.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "10_game_program.h"
#include "10_game_support.h"
#include "headless.h"

using mazeblast::test::GameDirectory;
using mazeblast::test::GameRun;
using mazeblast::test::kBlastScript;
using mazeblast::test::RunGame;
using tsx::test::ReadFile;
using tsx::test::WriteFile;

namespace {

// A screenshot written by a run, freed on scope exit.
using Shot = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
// A null from SDL_LoadBMP gives an empty Shot, which the tests check before use; unique_ptr calls
// SDL_FreeSurface only on a non-null surface.
Shot LoadShot(const std::string& path) { return Shot(SDL_LoadBMP(path.c_str()), SDL_FreeSurface); }

// The colour of one screenshot pixel.
SDL_Color PixelAt(SDL_Surface* shot, int x, int y) {
  // The value starts at zero and only BytesPerPixel bytes are copied, so a 3-byte BMP pixel never
  // reads into its neighbour and the bytes not copied stay zero; SDL_GetRGB then maps it through
  // the shot's own format.
  Uint32 value = 0;
  const int bytes = shot->format->BytesPerPixel;
  std::memcpy(&value, static_cast<Uint8*>(shot->pixels) + y * shot->pitch + x * bytes, size_t(bytes));
  SDL_Color color{};
  SDL_GetRGB(value, shot->format, &color.r, &color.g, &color.b);
  return color;
}

// True when two screenshot areas hold the same pixels.
bool SameArea(SDL_Surface* a, int ax, int ay, SDL_Surface* b, int bx, int by, int width, int height) {
  // Only red, green and blue are compared; both areas must lie inside their shots, since PixelAt
  // reads without bounds checks.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const SDL_Color p = PixelAt(a, ax + x, ay + y), q = PixelAt(b, bx + x, by + y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

// True when the area holds a pixel of exactly that colour.
bool HasColor(SDL_Surface* shot, int x0, int y0, int width, int height, SuitColor color) {
  // Stops at the first exact match; an area without that colour is scanned in full and gives
  // false.
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      const SDL_Color p = PixelAt(shot, x, y);
      if (p.r == color.r && p.g == color.g && p.b == color.b) return true;
    }
  return false;
}

// The line of a state dump that starts with that word.
std::string DumpLine(const std::string& dump, const std::string& start) {
  // Matches by prefix, so "bomb" finds the first line beginning with it; no match gives an empty
  // string, which a test uses to show the bomb is gone.
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, start.size(), start) == 0) return line;
  return "";
}

// Row `row` of the "types" or "names" grid of a state dump.
std::string GridRow(const std::string& dump, const std::string& grid, int row) {
  // Skips lines up to and including the heading equal to grid, then reads row + 1 more, so row 0
  // is the first line under the heading: for row 1 two lines are read and the second returned. A
  // missing heading or a short grid ends on a failed getline, which leaves line empty.
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line) && line != grid) {
  }
  for (int i = 0; i <= row && std::getline(lines, line);) ++i;
  return line;
}

// Comments, blank lines and trailing "# ..." text are dropped; the four events come back ordered
// by frame as 2, 3, 5, 5, the two frame-5 lines keep their file order (release rshift, then press
// w), and 273 is read as a key number equal to SDLK_UP.
TEST(HeadlessOptions, ScriptLinesAreReadAndSortedByFrame) {
  std::istringstream script("# comment\n\n5 release rshift  # trailing\n2 press up\n5 press w\n3 press 273\n");
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScript(script, "s", &events, &error)) << error;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 2);
  EXPECT_EQ(events[0].key, SDLK_UP);
  EXPECT_TRUE(events[0].press);
  EXPECT_EQ(events[1].key, SDLK_UP) << "a key number";
  EXPECT_EQ(events[2].key, SDLK_RSHIFT);
  EXPECT_FALSE(events[2].press);
  EXPECT_EQ(events[3].key, SDLK_w) << "same frame keeps the file's order";
}

TEST(HeadlessOptions, MalformedScriptLinesAreReportedWithTheirLine) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"x press up", "'x' is not a logic frame number"},
      {"0 press up", "'0' is not a logic frame number of 1 or more"},
      {"-3 press up", "'-3' is not a logic frame"},
      {"5 push up", "expected 'press' or 'release'"},
      {"5 press", "unknown key ''"},
      {"5 press joystick", "unknown key 'joystick'"},
      {"5 press up now", "unexpected 'now' after the key"},
  };
  for (const auto& c : cases) {
    std::istringstream script(std::string("1 press up\n") + c.line + "\n");
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseScript(script, "keys.txt", &events, &error)) << c.line;
    EXPECT_EQ(error.rfind("keys.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(HeadlessOptions, BadCommandLinesAreRefused) {
  // One bad command each: an unknown option, --frames with no value, zero or a word, --shot with
  // no path or a non-number frame, --dump with an empty path, and a script file that does not
  // exist.
  const std::vector<std::vector<std::string>> cases = {
      {"--fly"}, {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--shot", "5"},
      {"--shot", "x:a.bmp"}, {"--dump", "7:"}, {"--script", "no-such-script.txt"},
  };
  for (const auto& words : cases) {
    // argv is built as main would see it, program name first; const_cast only fits the literals
    // and words to ParseOptions' char* parameter.
    std::vector<char*> argv = {const_cast<char*>("mazeblast")};
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(int(argv.size()), argv.data(), &options, &error)) << words[0];
    EXPECT_FALSE(error.empty());
  }
  // A valid line: a --shot alone turns headless on, --frames falls back to its default, and frame
  // 0 is accepted for a shot though a script line needs frame 1 or more.
  std::vector<char*> argv = {const_cast<char*>("mazeblast"), const_cast<char*>("--shot"),
                             const_cast<char*>("0:start.bmp"), const_cast<char*>("--dump"),
                             const_cast<char*>("9:state.txt")};
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions(int(argv.size()), argv.data(), &options, &error)) << error;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frames, kDefaultHeadlessFrames);
  ASSERT_EQ(options.shots.size(), 1u);
  EXPECT_EQ(options.shots[0].frame, 0);
  EXPECT_EQ(options.dumps[0].path, "state.txt");
}

// A real clock the paced driver reads, and the sleeps it asks for.
Uint32 fakeRealClock = 0;
// Each recorded sleep also moves the fake clock forward, so the driver sees its wait as spent and
// the next wait is measured from there.
std::vector<Uint32> fakeSleeps;
Uint32 ReadFakeRealClock() { return fakeRealClock; }
void RecordFakeSleep(Uint32 milliseconds) {
  fakeSleeps.push_back(milliseconds);
  fakeRealClock += milliseconds;
}

// A paced run made before SDL starts (when its clock answers anything) still waits one
// logic frame of real time per frame from its first drawn frame on.
TEST(HeadlessDriverPacing, WaitsForTheRealClockFromTheFirstDrawnFrame) {
  // A huge reading before the driver is made must not count: timing starts at the first drawn
  // frame, not from this value.
  fakeRealClock = 4000000000u;  // what the clock may answer before the engine starts
  fakeSleeps.clear();
  HeadlessDriver driver(Options{}, true);
  driver.SetRealClock(ReadFakeRealClock, RecordFakeSleep);
  // Worked through: the first AfterRender reads 120 and sleeps 50 to 170; 10 ms of work gives 180,
  // and the wait to the next 50 ms mark, 220, is 40, and likewise for the later frames.
  fakeRealClock = 120;
  const auto none = [] { return std::string(); };
  std::string error;
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(driver.AfterRender(frame, none, &error));
    fakeRealClock += 10;  // drawing and logic take 10 ms
  }
  EXPECT_EQ(fakeSleeps, (std::vector<Uint32>{50, 40, 40, 40}));
  // Game time counts logic frames only, four of kFrameMilliseconds each, whatever the real clock
  // did.
  EXPECT_EQ(driver.Now(), 4 * HeadlessDriver::kFrameMilliseconds);
}

TEST(HeadlessRun, BombBreaksABrickAndKillsThePlayerWhoWalksIntoItsFlames) {
  const std::string dir = GameDirectory("blast");
  WriteFile(dir + "/blast.txt", kBlastScript);
  // Each --shot and --dump takes frame:path; frame 66 catches the bomb's flames and frame 100 what
  // is left afterwards.
  const GameRun run = RunGame(dir,
                          "--script blast.txt --frames 100 --shot 0:start.bmp --shot 20:before.bmp "
                          "--shot 66:fire.bmp --shot 100:after.bmp --dump 66:fire.txt --dump 100:after.txt");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("100 logic frames"), std::string::npos) << run.output;

  const std::string fire = ReadFile(dir + "/fire.txt");
  // Cell 21 in a 20-column grid is column 1 of row 1.
  EXPECT_EQ(DumpLine(fire, "bomb"), "bomb slot=0 cell=21 state=EXPLODING");
  EXPECT_EQ(GridRow(fire, "names", 1).substr(0, 5), "13330") << "flames right of the bomb";

  const std::string after = ReadFile(dir + "/after.txt");
  EXPECT_EQ(DumpLine(after, "player1"), "player1 x=96 y=35 state=NORMAL xvel=0 yvel=0");
  EXPECT_NE(DumpLine(after, "player2").find("state=DYING"), std::string::npos) << after;
  EXPECT_EQ(DumpLine(after, "bomb"), "") << "the bomb is gone";
  // A grid row has one character per cell, so [1] is column 1 of row 3, two rows under the bomb's
  // cell.
  EXPECT_EQ(GridRow(after, "types", 3)[1], '1') << "the brick below is floor now";
  EXPECT_EQ(GridRow(after, "names", 3)[1], '2') << "and still named a brick";
  EXPECT_EQ(GridRow(after, "names", 1), "10000000000000000001") << "no fire left";

  Shot start = LoadShot(dir + "/start.bmp"), before = LoadShot(dir + "/before.bmp");
  Shot burning = LoadShot(dir + "/fire.bmp"), end = LoadShot(dir + "/after.bmp");
  ASSERT_TRUE(start && before && burning && end);
  ASSERT_EQ(end->w, 640);
  ASSERT_EQ(end->h, 480);
  // With 32-pixel cells, (80, 48) lies in cell (2, 1), one right of the bomb in row 1.
  const SDL_Color floor = PixelAt(before.get(), 80, 48), flame = PixelAt(burning.get(), 80, 48);
  EXPECT_GT(floor.g, floor.r) << "cell (2, 1) is grass before the explosion";
  EXPECT_GT(flame.r, 200) << "and fire during it";
  EXPECT_GT(flame.r, floor.r + 100);
  // (32, 64) and (32, 96) are cells (1, 2) and (1, 3): before the blast the brick differs from the
  // floor above it, after it the two match.
  EXPECT_FALSE(SameArea(before.get(), 32, 96, before.get(), 32, 64, 32, 32)) << "a brick below the floor cell";
  EXPECT_TRUE(SameArea(end.get(), 32, 96, end.get(), 32, 64, 32, 32)) << "the broken brick looks like floor";
  // The bottom 15 rows hold the panel; x 0 to 129 is player 1's column and must not change, x 130
  // to 259 is player 2's and must.
  EXPECT_TRUE(SameArea(before.get(), 0, 465, end.get(), 0, 465, 130, 15)) << "player 1's panel column";
  EXPECT_FALSE(SameArea(before.get(), 130, 465, end.get(), 130, 465, 130, 15)) << "player 2's revive hint";
  // Each player's start area is 32 by 54 pixels from y 3, at x 32 for player 1 and x 576 for
  // player 2; suit colour [index][1] must show in its own area and not in the other's.
  EXPECT_TRUE(HasColor(start.get(), 32, 3, 32, 54, kPlayerSuit[0][1])) << "player 1 in his suit";
  EXPECT_TRUE(HasColor(start.get(), 576, 3, 32, 54, kPlayerSuit[1][1])) << "player 2 in hers";
  EXPECT_FALSE(HasColor(start.get(), 576, 3, 32, 54, kPlayerSuit[0][1]));

  // A second run of the same script to frame 66 must write a byte-identical screenshot.
  const GameRun again = RunGame(dir, "--script blast.txt --frames 66 --shot 66:again.bmp");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(ReadFile(dir + "/again.bmp"), ReadFile(dir + "/fire.bmp")) << "runs are repeatable";
}

TEST(HeadlessRun, EscapeEndsTheGameAndF12ShowsTheDebugBar) {
  const std::string dir = GameDirectory("keys");
  // F12 pressed and released at frame 3 shows the bar and again at 7 hides it; the shots at 2, 5
  // and 8 fall before, between and after.
  WriteFile(dir + "/keys.txt", "3 press f12\n3 release f12\n7 press f12\n7 release f12\n10 press escape\n");
  const GameRun run =
      RunGame(dir, "--script keys.txt --frames 50 --shot 2:plain.bmp --shot 5:debug.bmp --shot 8:hidden.bmp");
  ASSERT_EQ(run.status, 0) << run.output;
  // Escape at frame 10 ends the run after 9 logic frames, well short of --frames 50.
  EXPECT_NE(run.output.find("mazeblast: 9 logic frames"), std::string::npos) << run.output;
  Shot plain = LoadShot(dir + "/plain.bmp"), debug = LoadShot(dir + "/debug.bmp");
  ASSERT_TRUE(plain && debug);
  // (400, 13) lies in the top 15 rows: a lit wall pixel without the bar, black under it.
  const SDL_Color wall = PixelAt(plain.get(), 400, 13), bar = PixelAt(debug.get(), 400, 13);
  EXPECT_GT(wall.r + wall.g + wall.b, 150);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "the bar is black";
  EXPECT_FALSE(SameArea(plain.get(), 0, 0, debug.get(), 0, 0, 60, 15)) << "FPS text";
  Shot hidden = LoadShot(dir + "/hidden.bmp");
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(SameArea(plain.get(), 0, 0, hidden.get(), 0, 0, 640, 15)) << "F12 again hides the bar";
}

TEST(HeadlessRun, MissingOrDamagedDataStopsWithAClearMessage) {
  const struct {
    const char* name;
    bool package, level;
    const char* levelText;   // replaces the level when not null
    const char* packageCut;  // "cut" cuts the package, "garbage" replaces it
    const char* message;
  } cases[] = {
      {"nolevel", true, false, nullptr, nullptr, "cannot open the level file 'map01.txt'"},
      {"shortlevel", true, true, "first line\n1, 1, 1\n", nullptr, "line 2: the row is too short"},
      {"nopackage", false, true, nullptr, nullptr, "package 'graficos.dpf' not found"},
      {"cutpackage", true, true, nullptr, "cut", "package 'graficos.dpf' is damaged (its check value does not"},
      {"notpackage", true, true, nullptr, "garbage", "package 'graficos.dpf' is not a DPF package"},
  };
  for (const auto& c : cases) {
    // GameDirectory's flags leave out the package or the level.
    const std::string dir = GameDirectory(c.name, c.package, c.level);
    if (c.levelText) WriteFile(dir + "/map01.txt", c.levelText);
    if (c.packageCut) {
      const std::string bytes = ReadFile(dir + "/graficos.dpf");
      // "cut" keeps the first third of the package's bytes; any other value writes the word
      // garbage in its place.
      WriteFile(dir + "/graficos.dpf", std::string(c.packageCut) == "cut" ? bytes.substr(0, bytes.size() / 3)
                                                                          : std::string("garbage"));
    }
    const GameRun run = RunGame(dir, "--frames 5");
    // Missing or damaged data exits with status 1, its message starting with "mazeblast: " and
    // written to mazeblast.log too.
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    EXPECT_EQ(run.output.rfind("mazeblast: ", 0), 0u) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
    EXPECT_NE(ReadFile(dir + "/mazeblast.log").find(c.message), std::string::npos) << c.name;
  }
}

TEST(HeadlessRun, ScreenshotsArePngOrBmpByTheirName) {
  const std::string dir = GameDirectory("formats");
  const GameRun run = RunGame(dir, "--frames 3 --shot 3:shot.png --shot 3:shot.bmp --shot 3:SHOT.PNG");
  ASSERT_EQ(run.status, 0) << run.output;
  // The first 8 bytes are the PNG signature; the upper-case name gets the same bytes, so the
  // extension is matched without regard to case.
  EXPECT_EQ(ReadFile(dir + "/shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(ReadFile(dir + "/SHOT.PNG"), ReadFile(dir + "/shot.png"));
  Shot png(IMG_Load((dir + "/shot.png").c_str()), SDL_FreeSurface), bmp = LoadShot(dir + "/shot.bmp");
  ASSERT_TRUE(png && bmp);
  ASSERT_EQ(png->w, 640);
  ASSERT_EQ(png->h, 480);
  // Every seventh pixel in both directions is compared between the PNG and the BMP of the same
  // frame.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) {
      const SDL_Color a = PixelAt(png.get(), x, y), b = PixelAt(bmp.get(), x, y);
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
    }
  // Another extension, no extension and a .png that is not the last part are each refused with
  // status 2, and no file is written.
  for (const char* name : {"shot.jpg", "shot", "shot.png.txt"}) {
    const GameRun refused = RunGame(dir, std::string("--frames 3 --shot 3:") + name);
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_NE(refused.output.find(std::string("--shot writes .bmp or .png files, not '") + name + "'"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(std::ifstream(dir + "/" + name).good()) << name;
  }
}

TEST(HeadlessRun, BadOptionsAndScriptsExitWithStatusTwo) {
  const std::string dir = GameDirectory("usage");
  WriteFile(dir + "/bad.txt", "1 press up\n2 hold up\n");
  const GameRun badScript = RunGame(dir, "--script bad.txt");
  // Bad scripts and bad options are usage errors and exit with status 2.
  EXPECT_EQ(badScript.status, 2);
  EXPECT_NE(badScript.output.find("mazeblast: bad.txt:2: expected 'press' or 'release'"), std::string::npos)
      << badScript.output;
  const GameRun badOption = RunGame(dir, "--frames -4");
  EXPECT_EQ(badOption.status, 2);
  EXPECT_NE(badOption.output.find("usage: mazeblast"), std::string::npos);
  // Run under env with DISPLAY and SDL_VIDEODRIVER removed, the program finds no display and exits
  // with status 2, pointing at --headless.
  const GameRun noDisplay = RunGame(dir, "", "env -u DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(noDisplay.status, 2);
  EXPECT_NE(noDisplay.output.find("no display found"), std::string::npos) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("--headless"), std::string::npos);
  // A display nobody serves: said so at once, no text-mode stand-in for a window.
  const GameRun stale = RunGame(dir, "", "timeout 30 env -u SDL_VIDEODRIVER DISPLAY=:97");
  EXPECT_EQ(stale.status, 1) << stale.output;
  EXPECT_NE(stale.output.find("mazeblast: the display ':97' cannot be reached"), std::string::npos) << stale.output;
  EXPECT_NE(stale.output.find("--headless"), std::string::npos);
  const GameRun badRate = RunGame(dir, "--fps many");
  EXPECT_EQ(badRate.status, 2);
  EXPECT_NE(badRate.output.find("--fps wants a number"), std::string::npos) << badRate.output;
}

}  // namespace

namespace {

TEST(HeadlessRun, F11WritesTheProfilerTableIntoTheLog) {
  const std::string dir = GameDirectory("profile");
  WriteFile(dir + "/keys.txt", "20 press f11\n20 release f11\n");
  // A run with no F11 press must leave no table in the log; this is checked before the F11 run
  // writes its own log.
  const GameRun quiet = RunGame(dir, "--frames 10");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(ReadFile(dir + "/mazeblast.log").find("Profile table"), std::string::npos) << "no table unasked";
  const GameRun run = RunGame(dir, "--script keys.txt --frames 25");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string log = ReadFile(dir + "/mazeblast.log");
  const size_t table = log.find("Profile table");
  ASSERT_NE(table, std::string::npos) << log;
  // Each section name is searched from the table's start, so a mention elsewhere earlier in the
  // log does not count.
  for (const char* section : {"logic", "render", "maze", "bombs", "players", "panel"})
    EXPECT_NE(log.find(section, table), std::string::npos) << section;
  // Searching again from one past the first table finds none: the single press at frame 20 wrote
  // one table.
  EXPECT_EQ(log.find("Profile table", table + 1), std::string::npos) << "one press, one table";
}

}  // namespace

namespace {

// True when the pixel is grey (all three channels alike).
bool IsGrey(SDL_Surface* shot, int x, int y) {
  // Exact equality, so a colour that is only nearly grey does not count.
  const SDL_Color c = PixelAt(shot, x, y);
  return c.r == c.g && c.g == c.b;
}

TEST(HeadlessRun, TheGroundRoundADeadPlayerTurnsToGreyAsh) {
  const std::string dir = GameDirectory("ashes");
  WriteFile(dir + "/blast.txt", kBlastScript);
  const GameRun run = RunGame(dir, "--script blast.txt --frames 70 --shot 20:alive.bmp --shot 70:dead.bmp");
  ASSERT_EQ(run.status, 0) << run.output;
  Shot alive = LoadShot(dir + "/alive.bmp"), dead = LoadShot(dir + "/dead.bmp");
  ASSERT_TRUE(alive && dead);
  // Player 2 lies at (120, 3): the ash covers (112, 0) to (159, 69), 8 pixels round her sprite,
  // which is drawn over it.
  const struct {
    int x, y;
    bool ash;
  } points[] = {{114, 30, true}, {156, 40, true}, {130, 62, true}, {108, 20, false}, {170, 30, false}, {124, 80, false}};
  // Her 32 by 54 sprite covers x 120 to 151 and y 3 to 56; the three ash points lie in the margin
  // left of, right of and below it, and the others just outside the ash area: x 108 < 112, x 170 >
  // 159, y 80 > 69.
  for (const auto& p : points) {
    // Each point must show colour while she lives, so grey in the later shot comes from the ash
    // and not from the picture itself.
    EXPECT_FALSE(IsGrey(alive.get(), p.x, p.y)) << "wall or grass while she lives: " << p.x << "," << p.y;
    EXPECT_EQ(IsGrey(dead.get(), p.x, p.y), p.ash) << p.x << "," << p.y;
  }
}

}  // namespace
