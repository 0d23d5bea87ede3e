// mazeblast's replays: the file's form and its damage, and recorded games played back
// by the program to the same state and the same pixels.



#include "10_game_support.h"
#include "10_game_program.h"
#include "headless.h"
#include "replay.h"

using mazeblast::test::GameDirectory;
using mazeblast::test::RunGame;
using tsx::test::ReadFile;
using tsx::test::WriteFile;

namespace {

// These five frames cover the shapes the encoder must keep: empty frames, frames with one event,
// and frames with a release and a press together.
const std::vector<FrameInput> kSomeFrames = {
    {}, {{SDLK_RSHIFT, true}}, {{SDLK_RSHIFT, false}, {SDLK_a, true}}, {}, {{SDLK_a, false}, {SDLK_F12, true}}};

// The second decode reuses the same vector and must leave it empty, so DecodeReplay replaces the
// frames rather than appending to them.
TEST(ReplayFile, FramesComeBackAsTheyWereWritten) {
  std::vector<FrameInput> frames;
  std::string error;
  ASSERT_TRUE(DecodeReplay(EncodeReplay(kSomeFrames), "r", &frames, &error)) << error;
  EXPECT_EQ(frames, kSomeFrames);
  ASSERT_TRUE(DecodeReplay(EncodeReplay({}), "r", &frames, &error)) << error;
  EXPECT_TRUE(frames.empty());
}

// Every case must fail, produce the exact message naming the file, and empty the output vector.
// The vector starts with one element so that the clearing can be seen. The first 8 bytes of a good
// file get past the not-a-replay check, so they are reported as cut short. A file with one flipped
// bit, or with bytes 8..11 set to 0xFF, must also be refused.
TEST(ReplayFile, CutOrDamagedFilesAreRefusedByName) {
  const std::string good = EncodeReplay(kSomeFrames);
  std::string flipped = good;
  flipped[14] = static_cast<char>(flipped[14] ^ 0x01);
  std::string hugeCount = good;
  hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = '\xFF';
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "'game.rpl' is not a mazeblast replay"},
      {"garbage that is long enough to look like a file", "'game.rpl' is not a mazeblast replay"},
      {good.substr(0, 8), "the replay 'game.rpl' is cut short or damaged"},
      {good.substr(0, good.size() - 1), "the replay 'game.rpl' is cut short or damaged"},
      {good.substr(0, good.size() / 2), "the replay 'game.rpl' is cut short or damaged"},
      {good + "x", "the replay 'game.rpl' is cut short or damaged"},
      {flipped, "the replay 'game.rpl' is cut short or damaged"},
      {hugeCount, "the replay 'game.rpl' is cut short or damaged"},
  };
  for (const auto& c : cases) {
    std::vector<FrameInput> frames = {{}};
    std::string error;
    EXPECT_FALSE(DecodeReplay(c.bytes, "game.rpl", &frames, &error)) << c.bytes.size();
    EXPECT_EQ(error, c.message) << c.bytes.size();
    EXPECT_TRUE(frames.empty());
  }
}

// The game is recorded from a script for 100 frames, dumping state and screenshots at frames 66
// and 100. A headless playback of the recording must then produce byte-identical dumps and
// bitmaps. The DYING check makes sure the compared game contains a death rather than idle frames.
TEST(ReplayRun, ARecordedGameReplaysToTheSameStateAndPixels) {
  const std::string dir = GameDirectory("record");
  WriteFile(dir + "/blast.txt", mazeblast::test::kBlastScript);
  const auto recorded = RunGame(dir,
                                "--script blast.txt --frames 100 --record game.rpl --dump 66:rec66.txt "
                                "--dump 100:rec.txt --shot 66:rec66.bmp --shot 100:rec.bmp");
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  const auto replayed = RunGame(dir,
                                "--headless --replay game.rpl --dump 66:rep66.txt --dump 100:rep.txt "
                                "--shot 66:rep66.bmp --shot 100:rep.bmp");
  ASSERT_EQ(replayed.status, 0) << replayed.output;
  EXPECT_NE(replayed.output.find("100 logic frames"), std::string::npos) << "the replay ends with the recording";
  const std::string state = ReadFile(dir + "/rec.txt");
  EXPECT_NE(state.find("player2 x="), std::string::npos);
  EXPECT_NE(state.find("state=DYING"), std::string::npos) << "the recorded game is not an idle one";
  EXPECT_EQ(ReadFile(dir + "/rep.txt"), state);
  EXPECT_EQ(ReadFile(dir + "/rep66.txt"), ReadFile(dir + "/rec66.txt"));
  EXPECT_EQ(ReadFile(dir + "/rep66.bmp"), ReadFile(dir + "/rec66.bmp"));
  EXPECT_EQ(ReadFile(dir + "/rep.bmp"), ReadFile(dir + "/rec.bmp"));
}

// A cut, garbage or missing replay each makes the program exit with status 2. The missing case
// writes no file, because empty bytes are skipped.
TEST(ReplayRun, CutOrGarbageReplayExitsWithStatusTwo) {
  const std::string dir = GameDirectory("badreplay");
  const std::string good = EncodeReplay(kSomeFrames);
  const struct {
    const char* file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut.rpl", good.substr(0, good.size() - 3), "mazeblast: the replay 'cut.rpl' is cut short or damaged"},
      {"junk.rpl", "junk", "mazeblast: 'junk.rpl' is not a mazeblast replay"},
      {"none.rpl", "", "mazeblast: cannot open the replay 'none.rpl'"},
  };
  for (const auto& c : cases) {
    if (!c.bytes.empty()) WriteFile(dir + "/" + c.file, c.bytes);
    const auto run = RunGame(dir, std::string("--headless --replay ") + c.file);
    EXPECT_EQ(run.status, 2) << c.file;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

// A replay path that cannot be written gives status 1 before any play. Even with 100000 frames
// requested, no "logic frames" line appears.
TEST(ReplayRun, RecordingToAnUnwritablePlaceFailsBeforeTheGame) {
  const std::string dir = GameDirectory("unwritable");
  const auto run = RunGame(dir, "--headless --frames 100000 --record no/such/dir/game.rpl");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("mazeblast: cannot write the replay 'no/such/dir/game.rpl'"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("logic frames"), std::string::npos) << "no game was played";
}

// Each word list must be rejected by ParseOptions with a non-empty message. The argv pointers
// point into the strings held by parts, so parts must outlive the call.
TEST(ReplayOptions, ReplayExcludesScriptsRecordingAndNetworkPlay) {
  for (const char* words : {"--replay a --script b", "--replay a --record b", "--replay a --host",
                            "--host --join there", "--join :7", "--join there:0", "--name 0123456789abcdef"}) {
    std::vector<std::string> parts = {"mazeblast"};
    std::istringstream split(words);
    for (std::string word; split >> word;) parts.push_back(word);
    std::vector<char*> argv;
    for (auto& part : parts) argv.push_back(part.data());
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(int(argv.size()), argv.data(), &options, &error)) << words;
    EXPECT_FALSE(error.empty()) << words;
  }
}

}  // namespace
