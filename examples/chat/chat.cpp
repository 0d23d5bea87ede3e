// chat.cpp - a terminal chat on the Tessarix network layer: one server, several clients.
//
//   tessarix_chat server PORT PASSWORD              serve until a client sends /shutdown
//   tessarix_chat client HOST PORT NAME PASSWORD    chat: type a line and Enter to send it
//
// In a client: /who lists the clients and their ping times, /quit leaves, /shutdown
// closes the server for everyone. The logs go to chat.log, Network.log and the thread
// logs in the working directory (with a number added, such as Network-2.log, while another
// running program holds the name).

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tessarix.h>

namespace {

constexpr int kPollMs = 50;
constexpr int kLineSize = 512;
constexpr Uint32 kLeaveWaitMs = 3000;

// Prints how to start the program.
int Usage() {
  std::fprintf(stderr,
               "usage: tessarix_chat server PORT PASSWORD\n"
               "       tessarix_chat client HOST PORT NAME PASSWORD\n");
  return 2;
}

// Reads a whole decimal number in [low, high]; false otherwise.
bool ReadNumber(const char* text, unsigned long low, unsigned long high, unsigned long* value) {
  if (!text || !*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 10) return false;
  *value = std::strtoul(text, nullptr, 10);
  return *value >= low && *value <= high;
}

// Runs the server in this thread until a client asks it to shut down.
int RunServer(unsigned short port, unsigned int password) {
  std::printf("serving on port %u; a client's /shutdown ends it\n", port);
  return INetwork->CreateServer(port, password, 1) ? 0 : 1;
}

// Prints the clients list.
void PrintClients() {
  sClientInfo* clients = nullptr;
  const int count = INetwork->GetClientsInfo(&clients);
  std::printf("-- %d connected:", count);
  for (int i = 0; i < count; ++i)
    std::printf(" %s (%d ms, average %d ms)", clients[i].szName, clients[i].iLatency, clients[i].iLatencyAvg);
  std::printf("\n");
}

// Shows what the server sent; false once the connection has ended. After our own /quit
// (`leaving`), the server's closing of the connection is the answer to it.
bool ShowIncoming(bool leaving) {
  for (;;) {
    char* data = nullptr;
    unsigned int size = 0;
    const unsigned char command = INetwork->ReceiveData(&data, &size);
    if (command == 0) return true;
    if (command == DN_DISCONNECTED) return false;
    const std::string text = data ? std::string(data, size) : std::string();
    if (command == DN_DATA) std::printf("%s\n", text.c_str());
    else if (command == DN_CLIENT_IN) std::printf("-- %s joined\n", text.c_str());
    else if (command == DN_CLIENT_OUT) std::printf("-- %s left\n", text.c_str());
    else if (command == DN_KILL) std::printf(leaving ? "-- you left the chat\n" : "-- the server closed the connection\n");
    std::fflush(stdout);
    if (data) INetwork->FreeData(data);
  }
}

// Reads one line from the terminal if one is ready; false when nothing is ready.
bool ReadLine(std::string* line, bool* ended) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, kPollMs) <= 0) return false;
  char buffer[kLineSize];
  if (!std::fgets(buffer, sizeof(buffer), stdin)) {
    *ended = true;
    return false;
  }
  buffer[std::strcspn(buffer, "\r\n")] = '\0';
  *line = buffer;
  return true;
}

// Chats until the user quits or the connection ends.
int RunClient(const char* host, unsigned short port, const char* name, unsigned int password) {
  if (!INetwork->ConnectTo(host, port, name, password)) {
    std::fprintf(stderr, "could not log in (see %s for the reason)\n", ILogSystem.GetFileName());
    return 1;
  }
  std::printf("logged in as %s; /who, /quit, /shutdown\n", name);
  bool ended = false, leaving = false;
  Uint32 leftAt = 0;
  // After /quit the server's answer is still shown (for a moment at most), also when the
  // input has ended.
  while (ShowIncoming(leaving) && (!ended || leaving) && !(leaving && SDL_GetTicks() - leftAt > kLeaveWaitMs)) {
    std::string line;
    if (ended) SDL_Delay(kPollMs);
    if (ended || !ReadLine(&line, &ended) || line.empty()) continue;
    if (line == "/who") {
      PrintClients();
    } else if (line == "/quit") {
      leaving = INetwork->QueryKillClient() != 0;
      leftAt = SDL_GetTicks();
    } else if (line == "/shutdown") {
      INetwork->QueryKillServer();
    } else {
      const std::string message = std::string("<") + name + "> " + line;
      INetwork->SendData(message.data(), static_cast<int>(message.size()), 0);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const bool server = std::strcmp(argv[1], "server") == 0;
  if ((server && argc != 4) || (!server && (std::strcmp(argv[1], "client") != 0 || argc != 6))) return Usage();
  unsigned long port = 0, password = 0;
  const char* portText = server ? argv[2] : argv[3];
  const char* passwordText = server ? argv[3] : argv[5];
  if (!ReadNumber(portText, 1, 65535, &port) || !ReadNumber(passwordText, 0, 0xFFFFFFFFul, &password)) {
    std::fprintf(stderr, "a port is a number from 1 to 65535 and a password a number from 0 up\n");
    return Usage();
  }
  ILogSystem.Init("chat.log", 2, 2, "Tessarix chat", nullptr, nullptr, nullptr);
  if (Tessarix.Init(SDL_INIT_TIMER) != 1 || !INetwork->Init(2)) {
    std::fprintf(stderr, "could not start the network\n");
    return 1;
  }
  const int status = server ? RunServer(static_cast<unsigned short>(port), static_cast<unsigned int>(password))
                            : RunClient(argv[2], static_cast<unsigned short>(port), argv[4],
                                        static_cast<unsigned int>(password));
  INetwork->Quit();
  Tessarix.Quit();
  return status;
}
