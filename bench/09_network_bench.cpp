// 09_network_bench.cpp - DataNets over loopback against raw SDL_net sockets in the same run.
//
// Every message is 12 + 64 bytes on the wire (a DataNet header and a 64-byte payload).
//   BM_RoundTripAgainstRaw   in turn: one raw round trip (send 76 bytes, an echo thread
//                            sends them back, the sender reads them); the same with a
//                            reader thread on the sender's side that hands each answer to
//                            the sender through a locked queue which the sender polls, as
//                            the interface's client thread does ("raw_threaded"); one
//                            DataNet round trip of a logged-in peer (it sends a DataNet,
//                            the server's callback answers 0, so the server echoes it to
//                            the sender alone as DN_DATA_DENIED, the peer reads it); and the
//                            same through the interface (SendData, then ReceiveData polled
//                            until the client thread has queued the answer). Medians in µs,
//                            and over turns "ratio" = DataNet / raw, "ratio_interface" =
//                            interface / raw_threaded (the same threads on both sides; the
//                            target of both is at most 1.5) and "ratio_interface_plain" =
//                            interface / raw.
//   BM_StreamAgainstRaw      5,000 messages one way: raw in one send each, raw in two sends
//                            each (header, payload), and as DataNets until the server has
//                            read them all, in turn; medians in k messages/s and "ratio",
//                            the median over turns of DataNet / raw one-send rate: the
//                            target is at least 0.9. "send_cpu_ns_raw" and
//                            "send_cpu_ns_datanet": the sending thread's processor time per
//                            message (one-send raw and SendData), less noisy than rates.
//   BM_RelayToFourteen       one client sends 10,000 DataNets a second for a second; the
//                            server relays each to 14 other clients (raw sockets that count
//                            bytes). "backlog_mid" and "backlog_end" are the messages the
//                            slowest receiver lacks half-way and at the end of the sending
//                            (no growth means the relay keeps up), "drain_ms" the time the
//                            last message then takes to arrive everywhere.
//   BM_RelayMemory           one 16 MiB payload relayed to 13 readers: "peak_mib", the
//                            resident memory the relay added at its highest, "after_mib"
//                            what stays once all have read it.
// The machine is shared and noisy: read the ratios and medians, not single figures.
// In the stream the sender runs on processor 0 and every other thread on processor 1 (see
// PinnedSenderAndReaders); TSX_BENCH_UNPINNED=1 leaves the placement to the scheduler.

#include <benchmark/benchmark.h>

#include <SDL/SDL_net.h>

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "internal/datanet.h"
#include "internal/network.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr Uint16 kServerPort = 41731;
constexpr Uint16 kEchoPort = kServerPort + 1;
constexpr Uint16 kSinkPort = kServerPort + 2;
constexpr Uint16 kThreadedEchoPort = kServerPort + 3;
constexpr Uint32 kPassword = 777;
constexpr int kPayloadSize = 64;
constexpr int kMessageSize = tsx::net::kHeaderSize + kPayloadSize;
constexpr int kStreamMessages = 5000;
constexpr int kRelayReceivers = 14;
constexpr int kRelayRate = 10000;  // messages a second
constexpr int kRelaySeconds = 1;

// How often the end of a stream is looked for (the same for both sides).
constexpr std::chrono::microseconds kPollPause(50);

using Clock = std::chrono::steady_clock;
using Micro = std::chrono::duration<double, std::micro>;

// For the length of a scope, keeps the calling thread on processor 0 and every other
// thread of the process (the server, the client, the echo and sink threads) on processor 1,
// when the machine has more than one and TSX_BENCH_UNPINNED is not set. In a one-way
// stream, where the scheduler happens to put the reader (next to the sender, which it then
// preempts, or not) changes a rate more than anything measured; pinned, raw sockets and
// DataNets get the same placement.
class PinnedSenderAndReaders {
 public:
  PinnedSenderAndReaders() {
#if defined(__linux__)
    if (std::getenv("TSX_BENCH_UNPINNED") || std::thread::hardware_concurrency() < 2) return;
    pinned_ = true;
    const pid_t sender = static_cast<pid_t>(syscall(SYS_gettid));
    for (pid_t thread : Threads()) SetProcessors(thread, thread == sender ? 0 : 1);
#endif
  }
  ~PinnedSenderAndReaders() {
#if defined(__linux__)
    if (!pinned_) return;
    for (pid_t thread : Threads()) SetProcessors(thread, -1);
#endif
  }

 private:
#if defined(__linux__)
  // The process's threads.
  static std::vector<pid_t> Threads() {
    std::vector<pid_t> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
      while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
      closedir(tasks);
    }
    return threads;
  }
  // Lets a thread run on one processor, or on all of them (-1).
  static void SetProcessors(pid_t thread, int processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 0; i < count; ++i)
      if (processor < 0 || i == processor) CPU_SET(i, &set);
    sched_setaffinity(thread, sizeof(set), &set);
  }
#endif
  bool pinned_ = false;
};

// Processor time of the calling thread so far, in ns.
double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e9 + now.tv_nsec;
}

// Opens a connection to 127.0.0.1 at that port.
TCPsocket Connect(Uint16 port) {
  IPaddress address;
  SDLNet_ResolveHost(&address, "127.0.0.1", port);
  for (int i = 0; i < 100; ++i) {
    if (TCPsocket socket = SDLNet_TCP_Open(&address)) return socket;
    SDL_Delay(10);
  }
  return nullptr;
}

// Accepts one connection on a fresh listener at that port (bounded wait).
TCPsocket AcceptOne(TCPsocket listener) {
  for (int i = 0; i < 1000; ++i) {
    if (TCPsocket socket = SDLNet_TCP_Accept(listener)) return socket;
    SDL_Delay(2);
  }
  return nullptr;
}

// Receives exactly that many bytes; false when the connection ends first.
bool ReceiveAll(TCPsocket socket, char* buffer, int count) {
  for (int got = 0; got < count;) {
    const int n = SDLNet_TCP_Recv(socket, buffer + got, count - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

// A listening socket at that port on all interfaces.
TCPsocket Listen(Uint16 port) {
  IPaddress any;
  SDLNet_ResolveHost(&any, nullptr, port);
  return SDLNet_TCP_Open(&any);
}

// Echoes every message of one accepted connection back to its sender.
void Echo(TCPsocket listener) {
  TCPsocket socket = AcceptOne(listener);
  char buffer[kMessageSize];
  while (socket && ReceiveAll(socket, buffer, kMessageSize)) SDLNet_TCP_Send(socket, buffer, kMessageSize);
  if (socket) SDLNet_TCP_Close(socket);
}

// Answers read on the sender's side by a thread of their own and queued for the sender,
// which polls the queue: the raw counterpart of the interface's client thread.
struct ThreadedReader {
  TCPsocket socket = nullptr;
  std::mutex lock;
  std::vector<char*> queue;   // answers read, oldest first
  std::atomic<int> waiting{0};
  std::thread reader;

  void Start(TCPsocket connected) {
    socket = connected;
    reader = std::thread([this] {
      char buffer[kMessageSize];
      while (ReceiveAll(socket, buffer, kMessageSize)) {
        char* answer = static_cast<char*>(std::malloc(kMessageSize));
        std::memcpy(answer, buffer, kMessageSize);
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back(answer);
        ++waiting;
      }
    });
  }
  // The oldest answer (the caller frees it), or null when none is waiting; never blocks.
  char* Take() {
    if (waiting == 0) return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    char* answer = queue.front();
    queue.erase(queue.begin());
    --waiting;
    return answer;
  }
};

// The raw side: two echo threads (one answering a sender that reads itself, one answering
// a sender with a reader thread) and a sink thread that counts bytes.
struct RawPeers {
  TCPsocket echoListener = nullptr, threadedEchoListener = nullptr, sinkListener = nullptr;
  TCPsocket echoClient = nullptr, sinkClient = nullptr;
  ThreadedReader threaded;
  std::atomic<long long> sunk{0};
  std::thread echo, threadedEcho, sink;

  void Start() {
    echoListener = Listen(kEchoPort);
    threadedEchoListener = Listen(kThreadedEchoPort);
    sinkListener = Listen(kSinkPort);
    echo = std::thread(Echo, echoListener);
    threadedEcho = std::thread(Echo, threadedEchoListener);
    sink = std::thread([this] {
      TCPsocket socket = AcceptOne(sinkListener);
      std::vector<char> buffer(1 << 16);
      int n;
      while (socket && (n = SDLNet_TCP_Recv(socket, buffer.data(), int(buffer.size()))) > 0) sunk += n;
      if (socket) SDLNet_TCP_Close(socket);
    });
    echoClient = Connect(kEchoPort);
    threaded.Start(Connect(kThreadedEchoPort));
    sinkClient = Connect(kSinkPort);
  }
};

// The server's verdict for round trips: deny, so the answer goes back to the sender alone.
int EchoToSender(void*, int) { return 0; }

// The engine, the network interface, a server, one interface client, the raw peers.
RawPeers& StartAll() {
  static RawPeers* raw = nullptr;
  if (raw) return *raw;
  Tessarix.Init(SDL_INIT_TIMER);
  INetwork->Init(0);
  INetwork->CreateServer(kServerPort, kPassword, 0);
  INetwork->ConnectTo("127.0.0.1", kServerPort, "bench", kPassword);
  raw = new RawPeers;
  raw->Start();
  // Take the clients list and anything else the login brought.
  for (int i = 0; i < 200; ++i) {
    char* data = nullptr;
    INetwork->ReceiveData(&data, nullptr);
    if (data) INetwork->FreeData(data);
    SDL_Delay(1);
  }
  return *raw;
}

// User DataNets the server has read so far.
Uint32 ServerUserIn() {
  scInternalNetwork& net = *INetwork->IInternal;
  tsx::net::ScopedLock lock(net.receiveLocks[tsx::net::kServerRole]);
  return net.serverStats.inUser;
}

// A logged-in client speaking DataNet on a socket of its own, waiting in the socket layer.
struct ProtocolPeer {
  tsx::net::Link link;
  tsx::net::Counters counters;
  SDLNet_SocketSet set = nullptr;

  ~ProtocolPeer() {
    if (set) SDLNet_FreeSocketSet(set);
    link.Close();
    SDL_Delay(300);  // the server notices and drops it
  }

  bool Start(const char* name) {
    link.socket = Connect(kServerPort);
    if (!link.socket) return false;
    set = SDLNet_AllocSocketSet(1);
    SDLNet_TCP_AddSocket(set, link.socket);
    DataNet login{DN_SYSTEM, DN_LOGIN, static_cast<Uint16>(kPassword), Uint32(std::strlen(name) + 1), 0,
                  const_cast<char*>(name)};
    int error = 0;
    tsx::net::WriteDataNet(link, login, counters, &error);
    DataNet reply{};
    if (!Next(&reply) || reply.Cmd != DN_LOGIN_OK) return false;
    link.SeedSequences(reply.Aux);
    return true;
  }
  // Waits for the next DataNet (payload dropped); false when the connection failed.
  bool Next(DataNet* record) {
    int error = 0;
    for (;;) {
      tsx::net::ReadStep step = tsx::net::TakeDataNet(link, 0, counters, record, &error);
      if (step == tsx::net::ReadStep::kPending && SDLNet_CheckSockets(set, 1000) > 0)
        step = tsx::net::ReadDataNet(link, 0, counters, record, &error);
      if (step == tsx::net::ReadStep::kFailed) return false;
      if (step == tsx::net::ReadStep::kDone) {
        std::free(record->Data);
        record->Data = nullptr;
        return true;
      }
    }
  }
  // Sends a payload and waits for the server's echo of it (answering pings).
  void RoundTrip(const char* payload, Uint32 size) {
    DataNet record{DN_USER, DN_DATA_FLAG0, 0, size, 0, const_cast<char*>(payload)};
    int error = 0;
    tsx::net::WriteDataNet(link, record, counters, &error);
    DataNet answer{};
    while (Next(&answer) && answer.Cmd != DN_DATA_DENIED) {
      if (answer.Type == DN_SYSTEM && answer.Cmd == DN_PING) tsx::net::WriteDataNet(link, answer, counters, &error);
    }
  }
};

void BM_RoundTripAgainstRaw(benchmark::State& state) {
  RawPeers& raw = StartAll();
  INetwork->SetCoreServerCallback(EchoToSender);
  // The peer leaves at the end (closing its socket), so later benchmarks relay to nobody.
  auto peer = std::make_unique<ProtocolPeer>();
  if (!peer->Start("peer")) {
    state.SkipWithError("the peer could not log in");
    return;
  }
  char message[kMessageSize] = {};
  char answer[kMessageSize];
  std::vector<double> rawTimes, threadedTimes, peerTimes, netTimes;
  // Turn by turn, against that turn's raw trips.
  std::vector<double> ratios, interfaceRatios, interfacePlainRatios;
  auto peerTrip = [&] {
    const auto start = Clock::now();
    peer->RoundTrip(message, kPayloadSize);
    peerTimes.push_back(Micro(Clock::now() - start).count());
  };
  auto rawTrip = [&] {
    const auto start = Clock::now();
    SDLNet_TCP_Send(raw.echoClient, message, kMessageSize);
    ReceiveAll(raw.echoClient, answer, kMessageSize);
    rawTimes.push_back(Micro(Clock::now() - start).count());
  };
  auto threadedTrip = [&] {
    const auto start = Clock::now();
    SDLNet_TCP_Send(raw.threaded.socket, message, kMessageSize);
    char* data;
    while (!(data = raw.threaded.Take())) std::this_thread::yield();
    std::free(data);
    threadedTimes.push_back(Micro(Clock::now() - start).count());
  };
  auto netTrip = [&] {
    const auto start = Clock::now();
    INetwork->SendData(message, kPayloadSize, 0);
    for (;;) {
      char* data = nullptr;
      const unsigned char cmd = INetwork->ReceiveData(&data, nullptr);
      if (data) INetwork->FreeData(data);
      if (cmd == DN_DATA_DENIED || cmd == DN_DISCONNECTED) break;
      std::this_thread::yield();
    }
    netTimes.push_back(Micro(Clock::now() - start).count());
  };
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      switch ((turn + k) % 4) {
        case 0: rawTrip(); break;
        case 1: threadedTrip(); break;
        case 2: peerTrip(); break;
        default: netTrip(); break;
      }
    }
    ratios.push_back(peerTimes.back() / rawTimes.back());
    interfaceRatios.push_back(netTimes.back() / threadedTimes.back());
    interfacePlainRatios.push_back(netTimes.back() / rawTimes.back());
    ++turn;
  }
  INetwork->SetCoreServerCallback(nullptr);
  state.counters["raw_us"] = Median(rawTimes);
  state.counters["raw_threaded_us"] = Median(threadedTimes);
  state.counters["datanet_us"] = Median(peerTimes);
  state.counters["interface_us"] = Median(netTimes);
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_interface"] = Median(interfaceRatios);
  state.counters["ratio_interface_plain"] = Median(interfacePlainRatios);
}
BENCHMARK(BM_RoundTripAgainstRaw)->Iterations(4000)->Unit(benchmark::kMicrosecond);

void BM_StreamAgainstRaw(benchmark::State& state) {
  RawPeers& raw = StartAll();
  const PinnedSenderAndReaders placement;
  INetwork->SetCoreServerCallback(nullptr);
  char message[kMessageSize] = {};
  std::vector<double> oneSend, twoSends, datanet;  // k messages a second
  std::vector<double> ratios;                      // DataNet / raw one-send, turn by turn
  std::vector<double> rawCpu, datanetCpu;           // sending thread's ns a message
  auto rate = [](Clock::time_point start) {
    return kStreamMessages / (std::chrono::duration<double>(Clock::now() - start).count() * 1000.0);
  };
  auto rawStream = [&](bool split, std::vector<double>& into) {
    const long long target = raw.sunk + static_cast<long long>(kStreamMessages) * kMessageSize;
    const auto start = Clock::now();
    const double cpu = ThreadCpuNs();
    for (int i = 0; i < kStreamMessages; ++i) {
      if (split) {
        SDLNet_TCP_Send(raw.sinkClient, message, tsx::net::kHeaderSize);
        SDLNet_TCP_Send(raw.sinkClient, message + tsx::net::kHeaderSize, kPayloadSize);
      } else {
        SDLNet_TCP_Send(raw.sinkClient, message, kMessageSize);
      }
    }
    if (!split) rawCpu.push_back((ThreadCpuNs() - cpu) / kStreamMessages);
    while (raw.sunk < target) std::this_thread::sleep_for(kPollPause);
    into.push_back(rate(start));
  };
  auto netStream = [&] {
    const Uint32 target = ServerUserIn() + kStreamMessages;
    const auto start = Clock::now();
    const double cpu = ThreadCpuNs();
    for (int i = 0; i < kStreamMessages; ++i) INetwork->SendData(message, kPayloadSize, 0);
    datanetCpu.push_back((ThreadCpuNs() - cpu) / kStreamMessages);
    while (ServerUserIn() < target) std::this_thread::sleep_for(kPollPause);
    datanet.push_back(rate(start));
  };
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0: rawStream(false, oneSend); break;
        case 1: rawStream(true, twoSends); break;
        default: netStream(); break;
      }
    }
    ratios.push_back(datanet.back() / oneSend.back());
    ++turn;
  }
  state.counters["raw_one_send_kmsg_s"] = Median(oneSend);
  state.counters["raw_two_sends_kmsg_s"] = Median(twoSends);
  state.counters["datanet_kmsg_s"] = Median(datanet);
  state.counters["ratio"] = Median(ratios);
  state.counters["send_cpu_ns_raw"] = Median(rawCpu);
  state.counters["send_cpu_ns_datanet"] = Median(datanetCpu);
}
BENCHMARK(BM_StreamAgainstRaw)->Iterations(80)->Unit(benchmark::kMillisecond);

// Logged-in receivers (fourteen unless told) on raw sockets, counting the bytes they get.
struct RelayReceivers {
  explicit RelayReceivers(int count = kRelayReceivers) : count(count), bytes(count) {}
  const int count;
  std::vector<std::unique_ptr<tsx::net::Link>> links;
  std::vector<std::atomic<long long>> bytes;
  std::atomic<bool> stop{false};
  std::thread reader;

  bool Start() {
    tsx::net::Counters counters;
    for (int i = 0; i < count; ++i) {
      auto link = std::make_unique<tsx::net::Link>();
      link->socket = Connect(kServerPort);
      const std::string name = "relay" + std::to_string(i);
      DataNet login{DN_SYSTEM, DN_LOGIN, static_cast<Uint16>(kPassword), Uint32(name.size() + 1), 0,
                    const_cast<char*>(name.c_str())};
      int error = 0;
      if (!link->socket || !tsx::net::WriteDataNet(*link, login, counters, &error)) return false;
      links.push_back(std::move(link));
    }
    reader = std::thread([this] {
      SDLNet_SocketSet set = SDLNet_AllocSocketSet(count);
      for (auto& link : links) SDLNet_TCP_AddSocket(set, link->socket);
      std::vector<char> buffer(1 << 16);
      while (!stop) {
        if (SDLNet_CheckSockets(set, 50) <= 0) continue;
        for (int i = 0; i < count; ++i) {
          if (!SDLNet_SocketReady(links[i]->socket)) continue;
          const int n = SDLNet_TCP_Recv(links[i]->socket, buffer.data(), int(buffer.size()));
          if (n > 0) bytes[i] += n;
        }
      }
      SDLNet_FreeSocketSet(set);
    });
    return true;
  }
  long long Slowest() const {
    long long least = bytes[0];
    for (const auto& count : bytes) least = std::min<long long>(least, count);
    return least;
  }
  ~RelayReceivers() {
    stop = true;
    if (reader.joinable()) reader.join();
  }
};

void BM_RelayToFourteen(benchmark::State& state) {
  StartAll();
  INetwork->SetCoreServerCallback(nullptr);
  RelayReceivers receivers;
  if (!receivers.Start()) {
    state.SkipWithError("receivers could not log in");
    return;
  }
  SDL_Delay(500);  // logins, notices and clients lists settle
  char message[kPayloadSize] = {};
  std::vector<double> mid, end, drain, sendRate;
  for (auto _ : state) {
    const long long base = receivers.Slowest();
    const int total = kRelayRate * kRelaySeconds;
    const auto start = Clock::now();
    for (int i = 0; i < total; ++i) {
      const auto due = start + std::chrono::microseconds(static_cast<long long>(i) * 1000000 / kRelayRate);
      while (Clock::now() < due) {
      }
      INetwork->SendData(message, kPayloadSize, 0);
      if (i == total / 2) mid.push_back(i - double(receivers.Slowest() - base) / kMessageSize);
    }
    const auto sent = Clock::now();
    sendRate.push_back(total / std::chrono::duration<double>(sent - start).count());
    end.push_back(total - double(receivers.Slowest() - base) / kMessageSize);
    const long long target = base + static_cast<long long>(total) * kMessageSize;
    while (receivers.Slowest() < target && Clock::now() - sent < std::chrono::seconds(10)) std::this_thread::yield();
    drain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  state.counters["sent_msg_s"] = Median(sendRate);
  state.counters["backlog_mid"] = Median(mid);
  state.counters["backlog_end"] = Median(end);
  state.counters["drain_ms"] = Median(drain);
}
BENCHMARK(BM_RelayToFourteen)->Iterations(5)->Unit(benchmark::kMillisecond);

// A figure of this process's memory from /proc/self/status ("VmRSS:", "VmHWM:"), in MiB.
double StatusMiB(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kib = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof(line), status))
    if (std::strncmp(line, field, length) == 0) kib = std::atof(line + length);
  std::fclose(status);
  return kib / 1024.0;
}

// Starts measuring the peak resident memory afresh (from what is resident now).
void ResetPeakMemory() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// One 16 MiB payload relayed to 13 readers: "peak_mib", the resident memory the relay
// added at its highest, and "after_mib", what stays once every reader has it all.
void BM_RelayMemory(benchmark::State& state) {
  constexpr int kReaders = 13;
  constexpr int kBigPayload = 16 << 20;
  StartAll();
  INetwork->SetCoreServerCallback(nullptr);
  RelayReceivers receivers(kReaders);
  if (!receivers.Start()) {
    state.SkipWithError("receivers could not log in");
    return;
  }
  SDL_Delay(500);
  const std::vector<char> payload(kBigPayload, 'm');
  std::vector<double> peak, after;
  for (auto _ : state) {
    const long long base = receivers.Slowest();
    SDL_Delay(200);
    const double before = StatusMiB("VmRSS:");
    ResetPeakMemory();
    INetwork->SendData(payload.data(), kBigPayload, 0);
    const long long target = base + kBigPayload + tsx::net::kHeaderSize;
    const auto sent = Clock::now();
    while (receivers.Slowest() < target && Clock::now() - sent < std::chrono::seconds(30)) SDL_Delay(5);
    SDL_Delay(300);  // a server pass after the last bytes went
    peak.push_back(StatusMiB("VmHWM:") - before);
    after.push_back(StatusMiB("VmRSS:") - before);
  }
  state.counters["peak_mib"] = Median(peak);
  state.counters["after_mib"] = Median(after);
}
BENCHMARK(BM_RelayMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
