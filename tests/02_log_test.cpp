// Log system: levels, modes, the banner, the fallback file and time stamps.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "internal/log.h"
#include "platform/platform.h"
#include "tsx_test.h"

using tsx::test::LogText;
using tsx::test::ManualClock;
using tsx::test::ReadFile;
using tsx::platform::FileExists;

namespace {

// Gives read access to the global log's internal record, so the tests can check the stored level,
// mode and file name directly instead of inferring them from output.
const scInternalLogSystem& Record() { return *ILogSystem.IInternal; }

// Lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text) {
  // Splits on '\n' and drops the newlines. A trailing newline adds no empty last entry, because
  // the loop stops once start reaches the end. A blank line between two newlines is kept:
  // "a\n\nb\n" gives "a", "", "b".
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class LogSystem : public ::testing::Test {
 protected:
  // Turns time stamps off and restarts the global log in mode 0, which switches it off. This keeps
  // one test's stamps, level and file out of the next test.
  void TearDown() override {
    ILogSystem.ShowTime(0);
    ILogSystem.Init("after.log", 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
};

}  // namespace

TEST_F(LogSystem, LevelIsClampedToZeroToFive) {
  struct Case {
    int requested, stored;
  };
  // Each pair is the level passed to Init and the level expected in the record. Out-of-range
  // values clamp to the nearest bound: 9 is stored as 5 and -3 as 0. In-range and edge values are
  // kept as they are.
  for (const Case c : {Case{9, 5}, Case{-3, 0}, Case{3, 3}, Case{5, 5}, Case{0, 0}}) {
    ILogSystem.Init("levels.log", 2, static_cast<char>(c.requested), "t", nullptr, nullptr, nullptr);
    EXPECT_EQ(Record().level, c.stored) << "requested " << c.requested;
  }
}

TEST_F(LogSystem, BannerIsFramedAndFollowedByTitleAndStartLine) {
  // Eleven lines are expected: a rule, three framed lines, a rule, a blank, the title, "Sub -
  // Detail", the note, a blank, and the start line. Each framed line is 60 characters: 58 inside
  // plus one border character at each end.
  ILogSystem.Init("banner.log", 2, 2, "Maze Blast", "Sub", "Detail", "A note");
  const auto lines = Lines(ReadFile("banner.log"));
  ASSERT_GE(lines.size(), 11u);
  const std::string rule = "+" + std::string(58, '-') + "+";
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[4], rule);
  for (int framed = 1; framed <= 3; ++framed) {
    EXPECT_EQ(lines[framed].size(), 60u) << "line " << framed;
    EXPECT_EQ(lines[framed].front(), '\xA6');
    EXPECT_EQ(lines[framed].back(), '\xA6');
  }
  EXPECT_EQ(lines[1], "\xA6         Tessarix SDK Win32 v4.95 (build 2235)            \xA6");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], " \xB7 Maze Blast");
  EXPECT_EQ(lines[7], " \xB7 Sub - Detail");
  EXPECT_EQ(lines[8], " \xB7 A note");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10].rfind(" \xB7 Executing at ", 0), 0u);
  // State 1 is what a successful file start leaves behind. The failure and mode-0 tests below
  // expect 0.
  EXPECT_EQ(ILogSystem.GetState(), 1);
}

TEST_F(LogSystem, MessagesPassOnlyAtOrBelowTheLevel) {
  // The level is 2, so a level-5 message is dropped. A level-2 message passes. A negative level
  // such as -1 is at or below any stored level, so it always passes.
  ILogSystem.Init("filter.log", 2, 2, "t", nullptr, nullptr, nullptr);
  ILogSystem.Msg(5, "trace %d\n", 5);
  ILogSystem.Msg(2, "warning %d\n", 2);
  ILogSystem.Msg(-1, "always\n");
  const std::string log = ReadFile("filter.log");
  EXPECT_EQ(log.find("trace"), std::string::npos);
  EXPECT_NE(log.find("warning 2\n"), std::string::npos);
  EXPECT_NE(log.find("always\n"), std::string::npos);
}

TEST_F(LogSystem, OddModeOnlyChangesTheLevel) {
  // The second Init uses mode 3. It updates only the level to 4. Mode, file name and the open file
  // stay those of the first call, other.log is never created, and later messages still reach
  // kept.log.
  ILogSystem.Init("kept.log", 2, 2, "t", nullptr, nullptr, nullptr);
  ILogSystem.Init("other.log", 3, 4, "t", nullptr, nullptr, nullptr);
  EXPECT_EQ(Record().level, 4);
  EXPECT_EQ(Record().mode, 2);
  EXPECT_STREQ(Record().fileName, "kept.log");
  EXPECT_FALSE(FileExists("other.log"));
  ILogSystem.Msg(4, "still here\n");
  EXPECT_NE(ReadFile("kept.log").find("still here\n"), std::string::npos);
}

TEST_F(LogSystem, ConsoleModeWritesNoBannerAndNoFile) {
  // Deletes any leftover console.log, so the FileExists check below can only fail if mode 8 itself
  // created the file.
  std::remove("console.log");
  testing::internal::CaptureStdout();
  ILogSystem.Init("console.log", 8, 2, "t", nullptr, nullptr, nullptr);
  ILogSystem.Msg(2, "to the console %d\n", 7);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "to the console 7\n");
  EXPECT_EQ(Record().mode, 8);
  EXPECT_FALSE(FileExists("console.log"));
}

TEST_F(LogSystem, FileAndConsoleModeKeepsTheBannerOutOfTheConsole) {
  testing::internal::CaptureStdout();
  // Mode 4 writes both to the file and to stdout. The frame and title go only to the file. Stdout
  // starts directly with the newline and the start line.
  ILogSystem.Init("both.log", 4, 2, "Title", nullptr, nullptr, nullptr);
  ILogSystem.Msg(2, "later message\n");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string file = ReadFile("both.log");
  EXPECT_EQ(out.find("+---"), std::string::npos);
  EXPECT_EQ(out.find("Title"), std::string::npos);
  EXPECT_EQ(out.rfind("\n \xB7 Executing at ", 0), 0u);
  EXPECT_NE(out.find("later message\n"), std::string::npos);
  EXPECT_NE(file.find("+---"), std::string::npos);
  EXPECT_NE(file.find("Executing at"), std::string::npos);
  EXPECT_NE(file.find("later message\n"), std::string::npos);
}

TEST_F(LogSystem, UnwritableFileFallsBackToTheErrorFile) {
  // Deletes the fallback file first, so everything read back was written by this test. The start
  // line must come before the warning about the log file.
  std::remove("ILogSysError.txt");
  ILogSystem.Init("no/such/folder/game.log", 2, 2, "t", nullptr, nullptr, nullptr);
  ILogSystem.Msg(2, "after the fallback\n");
  const std::string log = ReadFile("ILogSysError.txt");
  const auto executing = log.find("Executing at");
  const auto warning = log.find(" \xB7 Warning: it was not possible to create your log file.\n");
  ASSERT_NE(executing, std::string::npos);
  ASSERT_NE(warning, std::string::npos);
  EXPECT_LT(executing, warning);
  EXPECT_NE(log.find("after the fallback\n"), std::string::npos);
}

TEST_F(LogSystem, FailedCreationLeavesTheLogAsItWas) {
  ILogSystem.Init("first.log", 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Both names unusable: a folder stands where the fallback file would go.
  std::remove("ILogSysError.txt");
  // A directory with the fallback file's name makes both the requested path and the fallback
  // impossible to create. The earlier mode-0 Init means the log was already off, so the state must
  // stay 0. The directory is removed afterwards so later tests can create the file.
  mkdir("ILogSysError.txt", 0755);
  ILogSystem.Init("no/such/folder/game.log", 2, 2, "t", nullptr, nullptr, nullptr);
  EXPECT_EQ(ILogSystem.GetState(), 0);
  rmdir("ILogSysError.txt");
}

TEST_F(LogSystem, TimeStampShowsSecondsSinceTheEngineStart) {
  ManualClock clock(5000);
  ILogSystem.Init("stamps.log", 2, 2, "t", nullptr, nullptr, nullptr);
  // The engine start is set to the clock's current 5000 ms. After a 1500 ms advance, the stamp
  // therefore reads {1.500s}, written ahead of the message text.
  tsx::test::ScopedValue<Uint32> startTime(Tessarix.iStartTime, 5000);
  clock.Advance(1500);
  ILogSystem.ShowTime(1);
  ILogSystem.Msg(2, "\n \xB7 stamped\n");
  EXPECT_NE(ReadFile("stamps.log").find("{1.500s}\n \xB7 stamped\n"), std::string::npos);
}

TEST_F(LogSystem, ZeroModeTurnsTheLogOff) {
  ILogSystem.Init("on.log", 2, 5, "t", nullptr, nullptr, nullptr);
  // Mode 0 leaves the state at 0. Even a level-0 message then adds nothing, so the file's contents
  // stay byte for byte the same.
  ILogSystem.Init("on.log", 0, 5, "t", nullptr, nullptr, nullptr);
  EXPECT_EQ(ILogSystem.GetState(), 0);
  const std::string before = ReadFile("on.log");
  ILogSystem.Msg(0, "not written\n");
  EXPECT_EQ(ReadFile("on.log"), before);
}

TEST(LogSystemThreads, SeveralThreadsWriteToOneLogWithoutLosingMessages) {
  constexpr int kThreads = 4;
  constexpr int kMessagesEach = 1000;
  // A separate log object is used instead of the global one, so the threads share only this file.
  // ASSERT stops at the first missing line rather than reporting up to 4000 failures.
  Tessarix_ILogSystem log;
  log.Init("threads.log", 2, 5, "threads", nullptr, nullptr, nullptr);
  std::vector<std::thread> writers;
  for (int thread = 0; thread < kThreads; ++thread)
    writers.emplace_back([&log, thread] {
      for (int message = 0; message < kMessagesEach; ++message) log.Msg(2, " \xB7 thread %d message %d\n", thread, message);
    });
  for (std::thread& writer : writers) writer.join();

  const std::string text = ReadFile("threads.log");
  for (int thread = 0; thread < kThreads; ++thread)
    for (int message = 0; message < kMessagesEach; ++message) {
      const std::string line = " \xB7 thread " + std::to_string(thread) + " message " + std::to_string(message) + "\n";
      ASSERT_NE(text.find(line), std::string::npos) << line;
    }
}

// A log never clobbers a file another log is writing (another running copy of a game, say):
// it writes a numbered name beside it, keeps its own name when started again, and the name
// is free again once the holder is gone.
TEST(LogSystemFiles, ALogAskingForAHeldNameWritesANumberedFileBesideIt) {
  {
    // Three logs ask for game.log while it is held. They receive game.log, game-2.log and
    // game-3.log. Restarting the first log keeps its own name. Restarting the second in mode 0
    // empties its name.
    Tessarix_ILogSystem first, second, third;
    first.Init("game.log", 2, 2, "first", nullptr, nullptr, nullptr);
    first.Msg(0, "first line\n");
    second.Init("game.log", 2, 2, "second", nullptr, nullptr, nullptr);
    second.Msg(0, "second line\n");
    third.Init("game.log", 2, 2, "third", nullptr, nullptr, nullptr);
    EXPECT_STREQ(first.GetFileName(), "game.log");
    EXPECT_STREQ(second.GetFileName(), "game-2.log");
    EXPECT_STREQ(third.GetFileName(), "game-3.log");
    EXPECT_NE(ReadFile("game.log").find("first line\n"), std::string::npos);
    EXPECT_EQ(ReadFile("game.log").find("second line"), std::string::npos);
    EXPECT_NE(ReadFile("game-2.log").find("second line\n"), std::string::npos);
    first.Init("game.log", 2, 2, "first again", nullptr, nullptr, nullptr);
    EXPECT_STREQ(first.GetFileName(), "game.log") << "a log started again keeps its own file";
    second.Init("game.log", 0, 2, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(second.GetFileName(), "");
  }
  // By this point the three logs above have been destroyed, so a new log asking for game.log gets
  // the plain name.
  Tessarix_ILogSystem later;
  later.Init("game.log", 2, 2, "later", nullptr, nullptr, nullptr);
  EXPECT_STREQ(later.GetFileName(), "game.log") << "the name is free once its holder is gone";
}
