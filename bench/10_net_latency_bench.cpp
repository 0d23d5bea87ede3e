// mazeblast's lockstep at internet latencies: two headless mazeblast processes play a
// 200-frame network game on 127.0.0.1, the joiner's connection going through a proxy that
// holds every byte for half the round trip in each direction. The input delay comes from
// the round trip the game measures at its start; the goal is the full logic rate (20 logic
// frames per second) up to at least 300 ms of round trip.
//   BM_GameThroughDelayingProxy/RTT   "logic_fps": the slower side's logic frames per second
//                                     of real time (headless games run as fast as the
//                                     lockstep lets them, so 20 or more means a window game
//                                     keeps its full rate); "input_delay" the agreed delay in
//                                     logic frames; "both_equal" 1 when both sides ended in
//                                     the same state.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 200;
constexpr int kHostPort = 41911;
constexpr int kProxyPort = 41912;

// Bytes read at one time, due to be written on at `due`.
struct HeldBytes {
  Clock::time_point due;
  std::string bytes;
};

// One direction of the proxy: what was read from `from` and waits to go to `to`.
struct Direction {
  int from, to;
  std::deque<HeldBytes> held;
};

// A TCP proxy on 127.0.0.1 for one connection to the host's port, holding every byte for
// `oneWayMs` in each direction.
class DelayingProxy {
 public:
  explicit DelayingProxy(int oneWayMs) : delay(std::chrono::milliseconds(oneWayMs)) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = LocalAddress(kProxyPort);
    ready = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 4) == 0;
    if (ready) thread = std::thread([this] { Run(); });
  }
  ~DelayingProxy() {
    stop = true;
    if (thread.joinable()) thread.join();
    close(listener);
  }
  DelayingProxy(const DelayingProxy&) = delete;
  DelayingProxy& operator=(const DelayingProxy&) = delete;
  bool ready = false;

 private:
  static sockaddr_in LocalAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Accepts the joiner, connects to the host, then carries bytes both ways until stopped.
  void Run() {
    pollfd waiting{listener, POLLIN, 0};
    while (!stop && poll(&waiting, 1, 50) <= 0) {}
    if (stop) return;
    const int joiner = accept(listener, nullptr, nullptr);
    const int host = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = LocalAddress(kHostPort);
    if (joiner < 0 || connect(host, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const int yes = 1;
    for (int end : {joiner, host}) setsockopt(end, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Direction ways[2] = {{joiner, host, {}}, {host, joiner, {}}};
    bool open = true;
    while (!stop && open) {
      pollfd ends[2] = {{joiner, POLLIN, 0}, {host, POLLIN, 0}};
      poll(ends, 2, 1);
      for (int i = 0; i < 2; ++i) {
        if (ends[i].revents & (POLLIN | POLLHUP | POLLERR)) open = Read(ways[i]) && open;
        Forward(ways[i]);
      }
    }
    close(joiner);
    close(host);
  }

  // Reads what is waiting; false when the connection ended.
  bool Read(Direction& way) {
    char buffer[4096];
    const ssize_t count = recv(way.from, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    way.held.push_back({Clock::now() + delay, std::string(buffer, size_t(count))});
    return true;
  }

  // Writes on what has been held long enough.
  void Forward(Direction& way) {
    while (!way.held.empty() && way.held.front().due <= Clock::now()) {
      const std::string& bytes = way.held.front().bytes;
      if (send(way.to, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return;
      way.held.pop_front();
    }
  }

  Clock::duration delay;
  int listener = -1;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// A headless mazeblast in its data folder, its output into a file; its exit status on Wait.
class Game {
 public:
  Game(const std::string& arguments, const std::string& output) : output(output) {
    pid = fork();
    if (pid != 0) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(MAZEBLAST_DATA_DIR) != 0) _exit(126);
    const std::string command = "exec '" MAZEBLAST_PROGRAM "' " + arguments + " > '" + output + "' 2>&1";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ~Game() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const {
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  pid_t pid = -1;
  std::string output;
};

// The number that follows `label` in a text, or -1.
double NumberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

// The logic frames per second a run printed ("network game: N logic frames per second").
double LogicRate(const std::string& output) { return NumberAfter(output, "network game: "); }

void BM_GameThroughDelayingProxy(benchmark::State& state) {
  const int roundTrip = int(state.range(0));
  double fps = 0, delay = 0, equal = 0;
  for (auto _ : state) {
    DelayingProxy proxy(roundTrip / 2);
    if (!proxy.ready) return state.SkipWithError("the proxy could not listen");
    const std::string frames = " --headless --frames " + std::to_string(kFrames);
    const std::string dumps = " --dump " + std::to_string(kFrames) + ":";
    Game host("--host " + std::to_string(kHostPort) + frames + dumps + "/tmp/latency_host.txt",
              "/tmp/latency_host.out");
    usleep(300000);
    Game join("--join 127.0.0.1:" + std::to_string(kProxyPort) + frames + dumps + "/tmp/latency_join.txt",
              "/tmp/latency_join.out");
    const int joinStatus = join.Wait(), hostStatus = host.Wait();
    if (joinStatus != 0 || hostStatus != 0) return state.SkipWithError((join.Output() + host.Output()).c_str());
    fps = std::min(LogicRate(host.Output()), LogicRate(join.Output()));
    delay = NumberAfter(join.Output(), "the game starts: input delay ");
    std::ifstream hostState("/tmp/latency_host.txt"), joinState("/tmp/latency_join.txt");
    std::stringstream a, b;
    a << hostState.rdbuf();
    b << joinState.rdbuf();
    equal = !a.str().empty() && a.str() == b.str();
  }
  state.counters["logic_fps"] = fps;
  state.counters["input_delay"] = delay;
  state.counters["both_equal"] = equal;
}
BENCHMARK(BM_GameThroughDelayingProxy)
    ->Arg(0)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
