// mazeblast over the network: two headless processes on 127.0.0.1 play one game in
// lockstep and end as a one-process game of the same keys does; a peer that goes away
// ends the game for the other within a bounded time; the keys' wire form refuses garbage.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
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
    std::remove((directory + "/" + output).c_str());  // no word of an earlier run is read as this one's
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
  void Signal(int signal) { kill(pid, signal); }
  // True while the program runs.
  bool Running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid = -1;
};

TEST(NetworkKeys, KeysTravelAndGarbageIsRefused) {
  const FrameInput keys = {{SDLK_a, true}, {SDLK_LSHIFT, false}};
  const std::string bytes = NetPlay::EncodeKeys(0xC0FFEE01, 42, keys);
  Uint32 token = 0;
  int frame = 0;
  FrameInput read;
  ASSERT_TRUE(NetPlay::DecodeKeys(bytes.data(), unsigned(bytes.size()), &token, &frame, &read));
  EXPECT_EQ(token, 0xC0FFEE01u);
  EXPECT_EQ(frame, 42);
  EXPECT_EQ(read, keys);
  std::string badKey = bytes;
  badKey[10] = badKey[11] = '\xFF';
  std::string badPress = bytes;
  badPress[12] = '\x02';
  for (const std::string& bad : {std::string(), std::string("K"), bytes.substr(0, bytes.size() - 1), bytes + "x",
                                 "X" + bytes.substr(1), badKey, badPress}) {
    EXPECT_FALSE(NetPlay::DecodeKeys(bad.data(), unsigned(bad.size()), &token, &frame, &read)) << bad.size();
  }
  EXPECT_FALSE(NetPlay::DecodeKeys(nullptr, 10, &token, &frame, &read));
}

// The input delay a run printed ("the game starts: input delay N logic frames"), or -1.
int PrintedInputDelay(const std::string& output) {
  const std::string said = "the game starts: input delay ";
  const size_t at = output.find(said);
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + said.size());
}

// Waits (at most `seconds`) until a file holds the text.
bool WaitForText(const std::string& path, const std::string& text, int seconds) {
  for (int tenth = 0; tenth < seconds * 10; ++tenth) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    usleep(100000);
  }
  return false;
}

// Starts a game of two with no end in the background, the host first (the other player
// logging in with `joinName`); true once it is under way.
bool StartEndlessGame(const std::string& dir, const std::string& port, const std::string& joinName,
                      std::unique_ptr<Background>* host, std::unique_ptr<Background>* join) {
  *host = std::make_unique<Background>(dir, "--host " + port + " --name host --frames 10000000", "host.out");
  if (!WaitForText(dir + "/host.out", "waiting", 30)) return false;
  *join = std::make_unique<Background>(dir, "--join 127.0.0.1:" + port + joinName + " --frames 10000000", "join.out");
  return WaitForText(dir + "/join.out", "the game starts", 30);
}

TEST(NetworkDelay, TheRoundTripChoosesADelayThatKeepsTheFullLogicRate) {
  const struct {
    Uint32 roundTrip;
    int delay;
  } cases[] = {{0, kInputDelay}, {100, 2}, {101, 2}, {102, 3}, {200, 3}, {300, 4}, {400, 5}, {60000, kMostInputDelay}};
  for (const auto& c : cases) {
    const int delay = NetPlay::InputDelayFor(c.roundTrip);
    EXPECT_EQ(delay, c.delay) << c.roundTrip << " ms";
    // The keys of a frame travel one way within the delay, a frame to spare: 20 frames a second hold.
    if (delay < kMostInputDelay) {
      EXPECT_GE((delay - 1) * 1000 / LOGIC_RATE, int(c.roundTrip / 2)) << c.roundTrip;
    }
  }
}

TEST(NetworkJoin, EveryRefusalNamesItsCause) {
  const std::string call = " \xB7 [INetwork->ConnectTo('127.0.0.1',7777,'ana',0)] ";
  const struct {
    const char* said;
    const char* cause;
  } cases[] = {
      {"Info: connecting........\n", ""},
      {"Error(6): Connection refused\n", "nobody is serving a game at 127.0.0.1:7777"},
      {"Error(12): access denied: unknown reason.\n", "wrong password for the game at 127.0.0.1:7777"},
      {"Error(10): access denied: duplicated client name.\n", "the name 'ana' is taken in the game at 127.0.0.1:7777"},
      {"Error(11): access denied: server can not add more client.\n", "game full"},
      {"Error(3): maximun length of user name reached.\n", "a name has 1 to 15 characters"},
      {"Error(5): it was not possible to resolve the host name.\n", "no computer called '127.0.0.1'"},
      {"Error(15): unknown network activity!.\n", "did not answer the login as a game does"},
  };
  for (const auto& c : cases) {
    const std::string cause = NetPlay::JoinFailure(call + c.said, "127.0.0.1:7777", "ana");
    if (*c.cause == '\0') EXPECT_EQ(cause, "") << c.said;
    else EXPECT_NE(cause.find(c.cause), std::string::npos) << c.said << " gave '" << cause << "'";
  }
}

TEST(NetworkRun, TwoProcessesPlayTheGameOneProcessPlaysWithTheKeysDelayed) {
  const std::string dir = GameDirectory("lockstep");
  WriteFile(dir + "/blast.txt", kBlastScript);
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
  const int delay = PrintedInputDelay(join.output);
  ASSERT_GE(delay, kInputDelay) << join.output;
  EXPECT_EQ(PrintedInputDelay(ReadFile(dir + "/host.out")), delay) << "both sides play with one delay";
  WriteFile(dir + "/delayed.txt", Delayed(kBlastScript, delay));
  // Two programs in one folder keep logs of their own.
  for (const char* log : {"mazeblast", "Network", "NetworkClientT"}) {
    EXPECT_NE(ReadFile(dir + "/" + log + ".log").find("\n"), std::string::npos) << log;
    EXPECT_NE(ReadFile(dir + "/" + log + "-2.log").find("\n"), std::string::npos) << log;
  }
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
  EXPECT_NE(join.output.find("mazeblast: nobody is serving a game at 127.0.0.1:"), std::string::npos) << join.output;
}

TEST(NetworkRun, AWrongPasswordIsToldAsSuch) {
  const std::string dir = GameDirectory("password");
  const std::string port = std::to_string(TestPort(3));
  Background host(dir, "--host " + port + " --password 5 --frames 10", "host.out");
  ASSERT_TRUE(WaitForText(dir + "/host.out", "waiting", 30)) << ReadFile(dir + "/host.out");
  const GameRun join = RunGame(dir, "--join 127.0.0.1:" + port + " --password 6 --frames 10");
  EXPECT_EQ(join.status, 1);
  EXPECT_NE(join.output.find("mazeblast: wrong password for the game at 127.0.0.1:" + port), std::string::npos)
      << join.output;
}

// The player stops waiting (Escape, a closed window; SDL turns SIGTERM into the same quit
// request): that is the player's choice, not a failure.
TEST(NetworkRun, GivingUpTheWaitWhileHostingEndsWithStatusZero) {
  const std::string dir = GameDirectory("giveup");
  Background host(dir, "--host " + std::to_string(TestPort(4)) + " --frames 10", "host.out");
  ASSERT_TRUE(WaitForText(dir + "/host.out", "waiting for a player on port", 30)) << ReadFile(dir + "/host.out");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(5), 0) << ReadFile(dir + "/host.out");
}

// A game takes exactly two players: a third login is refused with the reason (its name is
// taken, or the game is full), and neither it, its keys nor its leaving end the game.
TEST(NetworkRun, AThirdLoginIsRefusedAndNeitherItsKeysNorItsLeavingEndTheGame) {
  const std::string dir = GameDirectory("third");
  const std::string port = std::to_string(TestPort(5));
  std::unique_ptr<Background> hostRun, joinRun;
  ASSERT_TRUE(StartEndlessGame(dir, port, " --name ana", &hostRun, &joinRun)) << ReadFile(dir + "/join.out");
  Background &host = *hostRun, &join = *joinRun;

  const GameRun taken = RunGame(dir, "--join 127.0.0.1:" + port + " --name ana --frames 10");
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.output.find("the name 'ana' is taken"), std::string::npos) << taken.output;
  const GameRun full = RunGame(dir, "--join 127.0.0.1:" + port + " --name carl --frames 10");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.output.find("mazeblast: game full"), std::string::npos) << full.output;

  // A program of another kind sends keys and junk into the game, then leaves.
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER), 1);
  ASSERT_EQ(INetwork->Init(2), 1);
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", static_cast<unsigned short>(std::stoi(port)), "mallory", 0), 1);
  const std::string keys = NetPlay::EncodeKeys(12345, 3, {{SDLK_w, true}});
  for (const std::string& junk : {keys, std::string("K"), std::string("not a frame of keys at all")})
    INetwork->SendData(junk.data(), int(junk.size()), 0);
  SDL_Delay(300);
  INetwork->QueryKillClient();
  INetwork->Quit();
  Tessarix.Quit();

  usleep(1500000);
  EXPECT_TRUE(host.Running()) << ReadFile(dir + "/host.out");
  EXPECT_TRUE(join.Running()) << ReadFile(dir + "/join.out");
  join.Kill();
  EXPECT_EQ(host.Wait(int(kStallMilliseconds / 1000) + 5), 1);
  const std::string hostOutput = ReadFile(dir + "/host.out");
  EXPECT_EQ(hostOutput.find("not a frame of keys"), std::string::npos) << hostOutput;
}

// The host stopped for 8 s (SIGSTOP) and then resumed: the other side gives up after the
// stall limit and leaves within a bounded time, whatever the network layer does; the host,
// resumed, ends too.
TEST(NetworkRun, AHostStoppedForEightSecondsEndsBothSidesInBoundedTime) {
  const std::string dir = GameDirectory("stopped");
  const std::string port = std::to_string(TestPort(6));
  std::unique_ptr<Background> hostRun, joinRun;
  ASSERT_TRUE(StartEndlessGame(dir, port, "", &hostRun, &joinRun)) << ReadFile(dir + "/join.out");
  Background &host = *hostRun, &join = *joinRun;
  usleep(500000);
  host.Signal(SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  const int joinStatus = join.Wait(8);
  const double joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
  usleep(std::max(0, int((8 - joinSeconds) * 1e6)));
  host.Signal(SIGCONT);
  const auto resumed = std::chrono::steady_clock::now();
  const int hostStatus = host.Wait(int((kStallMilliseconds + kLeaveMilliseconds) / 1000) + 5);
  const double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
  const std::string joinOutput = ReadFile(dir + "/join.out");
  EXPECT_EQ(joinStatus, 1) << "the other side still runs 8 s after the host stopped:\n" << joinOutput;
  EXPECT_NE(joinOutput.find("mazeblast: the other player stopped answering"), std::string::npos) << joinOutput;
  EXPECT_EQ(hostStatus, 1) << ReadFile(dir + "/host.out");
  EXPECT_LT(hostSeconds, (kStallMilliseconds + kLeaveMilliseconds) / 1000.0 + 3) << ReadFile(dir + "/host.out");
}

}  // namespace
