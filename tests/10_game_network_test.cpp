// mazeblast over the network: two headless processes on 127.0.0.1 play one game in
// lockstep and end as a one-process game of the same keys does; a peer that goes away
// ends the game for the other within a bounded time; the keys' wire form refuses garbage.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "10_game_program.h"
#include "10_game_support.h"
#include "netplay.h"

using mazeblast::test::GameCommand;
using mazeblast::test::GameDirectory;
using mazeblast::test::GameRun;
using mazeblast::test::kBlastScript;
using mazeblast::test::RunGame;
using tsx::test::ReadFile;
using tsx::test::WriteFile;

namespace {

// A port of this test process's own, so that suites running side by side do not meet.
int TestPort(int offset) { return 20000 + (getpid() % 20000) + offset; }

// The script with every key moved `frames` logic frames later.
std::string Delayed(const std::string& script, int frames) {
  std::istringstream lines(script);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int frame = 0;
    std::string rest;
    if (line.empty() || line[0] == '#' || !(words >> frame)) continue;
    std::getline(words, rest);
    out += std::to_string(frame + frames) + rest + "\n";
  }
  return out;
}

// A program started in the background; killed if the test leaves it running.
class Background {
 public:
  Background(const std::string& directory, const std::string& arguments, const std::string& output) {
    const std::string command = "cd '" + directory + "' && exec '" MAZEBLAST_PROGRAM "' " + arguments + " > '" +
                                output + "' 2>&1";
    pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Background() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Waits (at most `seconds`) for the program to end; its exit status, or -1.
  int Wait(int seconds) {
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(100000);
    }
    return -1;
  }
  void Kill() { kill(pid, SIGKILL); }

 private:
  pid_t pid = -1;
};

TEST(NetworkKeys, KeysTravelAndGarbageIsRefused) {
  const FrameInput keys = {{SDLK_a, true}, {SDLK_LSHIFT, false}};
  const std::string bytes = NetPlay::EncodeKeys(42, keys);
  int frame = 0;
  FrameInput read;
  ASSERT_TRUE(NetPlay::DecodeKeys(bytes.data(), unsigned(bytes.size()), &frame, &read));
  EXPECT_EQ(frame, 42);
  EXPECT_EQ(read, keys);
  std::string badKey = bytes;
  badKey[6] = badKey[7] = '\xFF';
  std::string badPress = bytes;
  badPress[8] = '\x02';
  for (const std::string& bad : {std::string(), std::string("K"), bytes.substr(0, bytes.size() - 1), bytes + "x",
                                 "X" + bytes.substr(1), badKey, badPress}) {
    EXPECT_FALSE(NetPlay::DecodeKeys(bad.data(), unsigned(bad.size()), &frame, &read)) << bad.size();
  }
  EXPECT_FALSE(NetPlay::DecodeKeys(nullptr, 6, &frame, &read));
}

TEST(NetworkRun, TwoProcessesPlayTheGameOneProcessPlaysWithTheKeysDelayed) {
  const std::string dir = GameDirectory("lockstep");
  WriteFile(dir + "/blast.txt", kBlastScript);
  WriteFile(dir + "/delayed.txt", Delayed(kBlastScript, kInputDelay));
  const std::string port = std::to_string(TestPort(0));
  const std::string files = " --frames 100 --script blast.txt --dump 70:%s70.txt --dump 100:%s.txt --shot 100:%s.bmp";
  auto arguments = [&](const char* side) {
    std::string text = files;
    for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, side);
    return text;
  };
  Background host(dir, "--host " + port + arguments("host"), "host.out");
  const GameRun join = RunGame(dir, "--join 127.0.0.1:" + port + " --name ana" + arguments("join"));
  EXPECT_EQ(host.Wait(30), 0) << ReadFile(dir + "/host.out");
  ASSERT_EQ(join.status, 0) << join.output;
  const GameRun alone = RunGame(dir, "--frames 100 --script delayed.txt --dump 70:alone70.txt --dump 100:alone.txt "
                                     "--shot 100:alone.bmp");
  ASSERT_EQ(alone.status, 0) << alone.output;

  const std::string state = ReadFile(dir + "/alone.txt");
  EXPECT_NE(state.find("state=DYING"), std::string::npos) << "both players' keys acted:\n" << state;
  EXPECT_NE(state.find("player1 x=96 y=35"), std::string::npos) << state;
  EXPECT_EQ(ReadFile(dir + "/host.txt"), state);
  EXPECT_EQ(ReadFile(dir + "/join.txt"), state);
  EXPECT_EQ(ReadFile(dir + "/host70.txt"), ReadFile(dir + "/alone70.txt"));
  EXPECT_EQ(ReadFile(dir + "/join70.txt"), ReadFile(dir + "/alone70.txt"));
  EXPECT_EQ(ReadFile(dir + "/host.bmp"), ReadFile(dir + "/alone.bmp"));
  EXPECT_EQ(ReadFile(dir + "/join.bmp"), ReadFile(dir + "/alone.bmp"));
}

TEST(NetworkRun, TheHostKilledMidGameEndsTheOtherSideWithAMessage) {
  const std::string dir = GameDirectory("killed");
  const std::string port = std::to_string(TestPort(1));
  Background host(dir, "--host " + port + " --frames 1000000", "host.out");
  Background join(dir, "--join 127.0.0.1:" + port + " --frames 1000000", "join.out");
  for (int tenth = 0; tenth < 100 && ReadFile(dir + "/host.out").find("waiting") == std::string::npos; ++tenth)
    usleep(100000);
  usleep(1500000);  // the game is under way
  const auto killed = std::chrono::steady_clock::now();
  host.Kill();
  const int status = join.Wait(int(kStallMilliseconds / 1000) + 10);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  const std::string output = ReadFile(dir + "/join.out");
  EXPECT_EQ(status, 1) << output;
  EXPECT_LT(seconds, kStallMilliseconds / 1000.0 + 2) << output;
  EXPECT_TRUE(output.find("mazeblast: the other player left the game") != std::string::npos ||
              output.find("mazeblast: the connection to the other player was lost") != std::string::npos ||
              output.find("mazeblast: the other player stopped answering") != std::string::npos)
      << output;
}

TEST(NetworkRun, JoiningWhereNoGameIsServedFailsWithAMessage) {
  const std::string dir = GameDirectory("nogame");
  const GameRun join = RunGame(dir, "--join 127.0.0.1:" + std::to_string(TestPort(2)) + " --frames 10");
  EXPECT_EQ(join.status, 1);
  EXPECT_NE(join.output.find("mazeblast: cannot join the game at 127.0.0.1:"), std::string::npos) << join.output;
}

}  // namespace
