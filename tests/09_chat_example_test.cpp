// The chat example as a user meets it: a port that is not a number gets the usage, and
// leaving with /quit is told as the user's own leaving, not as the server's doing.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tsx_test.h"

using tsx::test::ReadFile;

namespace {

// A port of this test process's own.
std::string ChatPort() { return std::to_string(30000 + getpid() % 20000); }

// Runs the chat with those arguments and that standard input; its status and output.
std::pair<int, std::string> RunChat(const std::string& arguments, const std::string& input = "") {
  const std::string command = "printf '" + input + "' | '" CHAT_PROGRAM "' " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[512];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ChatExample, APortOrPasswordThatIsNotANumberGetsTheUsage) {
  for (const char* arguments : {"client 127.0.0.1 seven ana 0", "client 127.0.0.1 0 ana 0", "client 127.0.0.1 70000 ana 0",
                                "client 127.0.0.1 7777 ana secret", "server 7x 0", "server 7777 -1"}) {
    const auto [status, output] = RunChat(arguments);
    EXPECT_EQ(status, 2) << arguments << "\n" << output;
    EXPECT_NE(output.find("usage: tessarix_chat"), std::string::npos) << arguments << "\n" << output;
    EXPECT_EQ(output.find("could not log in"), std::string::npos) << arguments;
  }
}

TEST(ChatExample, QuitIsToldAsLeavingNotAsTheServerClosing) {
  const std::string port = ChatPort();
  const pid_t server = fork();
  if (server == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(CHAT_PROGRAM, "tessarix_chat", "server", port.c_str(), "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(500000);
  const auto [status, output] = RunChat("client 127.0.0.1 " + port + " ana 0", "/quit\\n");
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("logged in as ana"), std::string::npos) << output;
  EXPECT_NE(output.find("-- you left the chat"), std::string::npos) << output;
  EXPECT_EQ(output.find("the server closed the connection"), std::string::npos) << output;
}

}  // namespace
