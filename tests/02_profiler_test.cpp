// Profiler: nested sections, own shares of the frame, the smoothed figures, unbalanced
// sections and full tables, on a clock the test drives.

#include <string>
#include <vector>

#include "tsx_test.h"

using tsx::test::ManualClock;
using tsx::test::ReadFile;

namespace {

constexpr char kTitle[] = "\n \xB7 [ILogSystem::Profile] - Profile table:\n";
constexpr char kHeading[] = "\n    Ave |   Min |   Max |   # | Profile Name\n";
constexpr char kRule[] = "  --------------------------------------------\n";
constexpr char kBeginWithoutEnd[] = " \xB7 [ILogSystem::ProfileBegin] Warning: ProfileBegin called without a ProfileEnd.\n";
constexpr char kEndWithoutBegin[] = " \xB7 [ILogSystem::ProfileBegin] Warning: ProfileEnd called without a ProfileBegin.\n";

// A log object of its own (so every test starts without profiler tables) writing to a
// file, and a clock the test moves; what each show adds to the file can be read back.
class Profiler : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.Init("profiler.log", 2, 5, "profiler", nullptr, nullptr, nullptr);
    mark_ = ReadFile("profiler.log").size();
  }

  // Everything written to the log since the last call.
  std::string Written() {
    const std::string text = ReadFile("profiler.log");
    const std::string added = text.substr(mark_);
    mark_ = text.size();
    return added;
  }

  // The full text of a table with those lines.
  static std::string Table(const std::vector<std::string>& lines) {
    std::string table = std::string(kTitle) + kHeading + kRule;
    for (const std::string& line : lines) table += line;
    return table + "\n";
  }

  // Runs a section that takes that many milliseconds of its own.
  void Run(const char* name, Uint32 milliseconds) {
    log_.ProfileBegin(name);
    clock_.Advance(milliseconds);
    log_.ProfileEnd(name);
  }

  ManualClock clock_{1000};
  Tessarix_ILogSystem log_;
  std::string::size_type mark_ = 0;
};

}  // namespace

TEST_F(Profiler, NestedSectionsAreIndentedAndCountOnlyTheirOwnTime) {
  log_.ProfileBegin("frame");
  clock_.Advance(10);
  log_.ProfileBegin("draw");
  clock_.Advance(20);
  log_.ProfileBegin("sprites");
  clock_.Advance(5);
  log_.ProfileEnd("sprites");
  clock_.Advance(5);
  log_.ProfileEnd("draw");
  clock_.Advance(10);
  log_.ProfileEnd("frame");
  Run("sound", 10);
  clock_.Advance(40);
  log_.ProfileShow();  // a frame of 100 ms
  EXPECT_EQ(Written(), Table({
                           "   20.0 |  20.0 |  20.0 |   1 | frame\n",
                           "   25.0 |  25.0 |  25.0 |   1 |    draw\n",
                           "    5.0 |   5.0 |   5.0 |   1 |       sprites\n",
                           "   10.0 |  10.0 |  10.0 |   1 | sound\n",
                       }));
}

// A game clock that stands still within a frame (headless, replays) leaves the measuring
// to the real clock: sections still take their time.
Uint32 StandingGameClock(void*) { return 5000; }

TEST_F(Profiler, SectionsAreTimedOnTheRealClockWhateverClockTheGameRunsOn) {
  const auto manual = tsx::clock::Installed();
  tsx::clock::Install(StandingGameClock, nullptr, nullptr);
  Run("logic", 30);
  clock_.Advance(70);
  log_.ProfileShow();
  tsx::clock::Install(manual.ticks, manual.delay, manual.context);
  EXPECT_EQ(Written(), Table({"   30.0 |  30.0 |  30.0 |   1 | logic\n"}));
}

TEST_F(Profiler, SectionsBegunAtTheSameInstantNestInTheOrderTheyBegan) {
  log_.ProfileBegin("outer");
  log_.ProfileBegin("inner");  // same millisecond: still inside "outer"
  clock_.Advance(10);
  Run("leaf", 10);
  clock_.Advance(10);
  log_.ProfileEnd("inner");
  clock_.Advance(10);
  log_.ProfileEnd("outer");
  clock_.Advance(60);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({
                           "   10.0 |  10.0 |  10.0 |   1 | outer\n",
                           "   20.0 |  20.0 |  20.0 |   1 |    inner\n",
                           "   10.0 |  10.0 |  10.0 |   1 |       leaf\n",
                       }));
}

TEST_F(Profiler, FiguresBlendByTheFrameLength) {
  // First frame, 100 ms: the history starts at 40 %.
  for (int run = 0; run < 4; ++run) Run("update", 10);
  clock_.Advance(60);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"   40.0 |  40.0 |  40.0 |   4 | update\n"}));

  // 500 ms at 10 %: weight 0.4; the minimum drops to 10, average and maximum blend 40 -> 28.
  Run("update", 50);
  clock_.Advance(450);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"   28.0 |  10.0 |  28.0 |   1 | update\n"}));

  // 250 ms at 80 %: weight 0.2; the maximum jumps, the minimum blends 10 -> 24.
  Run("update", 200);
  clock_.Advance(50);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"   38.4 |  24.0 |  80.0 |   1 | update\n"}));

  // A frame of 2 s weighs 1: the figures are the latest percent.
  Run("update", 500);
  clock_.Advance(1500);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"   25.0 |  25.0 |  25.0 |   1 | update\n"}));
}

TEST_F(Profiler, NothingIsWrittenBeforeTheFirstBeginAndUnknownEndsChangeNothing) {
  log_.ProfileShow();
  log_.ProfileEnd("never begun");
  log_.ProfileShow();
  EXPECT_EQ(Written(), "");

  Run("known", 30);
  log_.ProfileEnd("never begun");
  log_.ProfileEnd(nullptr);
  log_.ProfileBegin(nullptr);
  clock_.Advance(70);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"   30.0 |  30.0 |  30.0 |   1 | known\n"}));

  // The table starts empty again after a show.
  clock_.Advance(100);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({}));
}

TEST_F(Profiler, UnbalancedSectionsAreReportedInTheNextTable) {
  Run("once", 10);
  log_.ProfileEnd("once");  // one end too many: counted, but no time passes in it
  log_.ProfileBegin("twice");
  clock_.Advance(10);
  log_.ProfileBegin("twice");  // counts from here
  clock_.Advance(20);
  log_.ProfileEnd("twice");
  clock_.Advance(60);
  log_.ProfileShow();
  // A section still open is not its own parent: "twice" is not indented and keeps its time.
  EXPECT_EQ(Written(), Table({
                           kEndWithoutBegin,
                           "   10.0 |  10.0 |  10.0 |   1 | once\n",
                           kBeginWithoutEnd,
                           "   20.0 |  20.0 |  20.0 |   2 | twice\n",
                       }));
}

TEST_F(Profiler, TheFiftyFirstNameIsRefusedWithOneWarning) {
  for (int i = 0; i < 50; ++i) Run(("section " + std::to_string(i)).c_str(), 1);
  const std::string warning = " \xB7 [ILogSystem::ProfileBegin] Warning: maximum samples(50) reached. \n";
  log_.ProfileBegin("one too many");
  EXPECT_EQ(Written(), warning);
  log_.ProfileBegin("two too many");
  log_.ProfileBegin("one too many");
  log_.ProfileEnd("one too many");
  EXPECT_EQ(Written(), "");

  Run("section 0", 1);  // known names still count
  clock_.Advance(49);
  log_.ProfileShow();
  const std::string table = Written();
  EXPECT_NE(table.find("    2.0 |   2.0 |   2.0 |   2 | section 0\n"), std::string::npos);
  EXPECT_NE(table.find("    1.0 |   1.0 |   1.0 |   1 | section 49\n"), std::string::npos);
  EXPECT_EQ(table.find("too many"), std::string::npos);

  // After the show the table has room again, but the warning is never repeated.
  Run("a new name", 1);
  clock_.Advance(99);
  log_.ProfileShow();
  // The history keeps the fifty names it has; a new one shows its percent alone.
  EXPECT_EQ(Written(), Table({" \xB7 [ILogSystem::Profile] Warning: maximum samples(50) reached. \n",
                              "    1.0 |   1.0 |   1.0 |   1 | a new name\n"}));
}

TEST_F(Profiler, NamesAreWrittenAsTheyStand) {
  const std::string longName(300, 'n');
  Run("100% %s %d", 10);
  Run(longName.c_str(), 10);
  Run(longName.substr(0, 255).c_str(), 10);  // the same section: names keep 255 characters
  clock_.Advance(70);
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({
                           "   10.0 |  10.0 |  10.0 |   1 | 100% %s %d\n",
                           "   20.0 |  20.0 |  20.0 |   2 | " + longName.substr(0, 255) + "\n",
                       }));
}

TEST_F(Profiler, AFrameOfNoLengthShowsZeroAndSpoilsNoAverage) {
  log_.ProfileBegin("instant");
  log_.ProfileEnd("instant");
  log_.ProfileShow();
  EXPECT_EQ(Written(), Table({"    0.0 |   0.0 |   0.0 |   1 | instant\n"}));
  Run("instant", 50);
  clock_.Advance(50);
  log_.ProfileShow();  // 100 ms at 50 %, weight 0.08
  EXPECT_EQ(Written(), Table({"    4.0 |   4.0 |  50.0 |   1 | instant\n"}));
}
