// 09_Network.cpp - the network interface: its life (Init, Quit, Info), its settings, its
// logs and the two locked entry points every DataNet goes through.
//
// Depends on: 09_DataNet (wire form), 09_NetworkServer, 09_NetworkClient, 02_LogSystem,
// SDL_net, SDL threads and mutexes.
//
// Locks: socket, send and receive (one of each per role), clients information (the queue
// has its own), none held while another is taken; and a log lock that lets one thread at a time write to the
// log objects that the network threads share with the game's thread (the main log and
// "Network.log").

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "internal/log.h"
#include "internal/main.h"
#include "internal/network.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/network.h"

using namespace tsx::net;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kNetworkLogName[] = "Network.log";
constexpr char kNetworkLogTitle[] = "INetwork Debug Information";
constexpr char kNetworkLogDetail = 2;

constexpr char kInitNotEngine[] = " \xB7 [INetwork->Init()] Error: Tessarix was not initialized.\n";
constexpr char kInitTwice[] = " \xB7 [INetwork->Init()] Warning: INetwork is already initialized.\n";
constexpr char kInitSocketLayer[] = " \xB7 [INetwork->Init()] Error: %s\n";
constexpr char kQuitNotInit[] = " \xB7 [INetwork->Quit()] Warning: INetwork is not initialized.\n";
constexpr char kQuitClosingClient[] = " [CLIENT] Warning: Quit() is going to close the client!.\n";
constexpr char kQuitClosedClient[] = " [CLIENT] Warning: Quit() has just closed the client!.\n";
constexpr char kQuitClosingServer[] = " [SERVER] Warning: Quit() is going to close the server!.\n";
constexpr char kQuitClosedServer[] = " [SERVER] Warning: Quit() has just closed the server!.\n";
constexpr char kQuitUnhandled[] = " [CLIENT] Info: %d DataNets were deleted before quit due to they were not handled.\n";
constexpr char kAuthoritativeMode[] = " [SERVER] Entering in %sauthoritative mode\n";
constexpr char kDump[] = " %s Info: DataNet 0x%x: - Type: %d - Cmd: %d - Aux: %d - Size: %d\n";
constexpr char kSendFailedServer[] = " \xB7 [INetwork->SendDataNet(%d,%d)] Error(%d): %s (Sent by server).\n";
constexpr char kSendFailedClient[] = " \xB7 [INetwork->SendDataNet(%d,%d)] Error(%d): %s (Sent by '%s').\n";
constexpr char kReceiveFailed[] = " \xB7 [INetwork->ReceiveDataNet(%d,%d)] Error(%d): %s\n";
constexpr char kConnectionFailed[] = "network connection failed!";
constexpr char kHackingAttack[] = "refused a hacking attack!";

constexpr char kClientStatistics[] = "\n \xB7 INetwork Client Statistics:\n";
constexpr char kServerStatistics[] = "\n \xB7 INetwork Server Statistics:\n";
constexpr char kQueueStatistics[] = "   -> Incoming queue: DN waiting %d - Maximum population %d/%d - DN dropped %d\n";
constexpr char kIncomingStatistics[] = "   -> Incoming:  System DataNet  %d - User DataNet %d - Total data size %d bytes\n";
constexpr char kOutgoingStatistics[] = "   -> Outcoming: System DataNet  %d - User DataNet %d - Total data size %d bytes\n";

// ---- Internal helpers ----------------------------------------------------

// Whether the engine core has been started.
bool EngineStarted() { return Tessarix.IInternal && Tessarix.IInternal->initialised; }

// The network locks, for creating and destroying them together.
std::array<SDL_mutex**, 7> AllLocks(scInternalNetwork& net) {
  return {&net.socketLock, &net.sendLocks[kClientRole], &net.sendLocks[kServerRole],
          &net.receiveLocks[kClientRole], &net.receiveLocks[kServerRole], &net.clientsInfoLock, &net.logLock};
}

// Creates the locks.
void CreateLocks(scInternalNetwork& net) {
  for (SDL_mutex** lock : AllLocks(net)) *lock = SDL_CreateMutex();
}

// Destroys the locks.
void DestroyLocks(scInternalNetwork& net) {
  for (SDL_mutex** lock : AllLocks(net)) {
    if (*lock) SDL_DestroyMutex(*lock);
    *lock = nullptr;
  }
}

// Writes the three statistics lines of one role.
void WriteRoleStatistics(scInternalNetwork& net, const Counters& counters) {
  NetLog(net, 2, kIncomingStatistics, counters.inSystem, counters.inUser, counters.inBytes);
  NetLog(net, 2, kOutgoingStatistics, counters.outSystem, counters.outUser, counters.outBytes);
}

// Copies a role's counters, taking its send and then its receive lock.
Counters SnapshotCounters(scInternalNetwork& net, int role) {
  const Counters& live = role == kServerRole ? net.serverStats : net.clientStats;
  Counters copy;
  {
    ScopedLock lock(net.sendLocks[role]);
    copy.outSystem = live.outSystem, copy.outUser = live.outUser, copy.outBytes = live.outBytes;
  }
  ScopedLock lock(net.receiveLocks[role]);
  copy.inSystem = live.inSystem, copy.inUser = live.inUser, copy.inBytes = live.inBytes;
  return copy;
}

// The interfaces whose threads must stop when the program ends (a game that returns
// from main while serving), before the logs they write to are destroyed. The list lives
// for the whole program; the stop runs in the destructor of a guard made at the first
// Init, after the main log, and so destroyed before it.
class ExitGuard {
 public:
  // The guard, its stop set up to run at exit.
  static ExitGuard& Get() {
    static const Trigger trigger;
    return Instance();
  }
  void Watch(scInternalNetwork* net) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(watched_.begin(), watched_.end(), net) == watched_.end()) watched_.push_back(net);
  }
  void Forget(scInternalNetwork* net) {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), net), watched_.end());
  }

 private:
  // The one list, never destroyed (an interface may be forgotten after the stop ran).
  static ExitGuard& Instance() {
    static ExitGuard* const guard = new ExitGuard;
    return *guard;
  }
  // Stops the threads of every interface watched, when the program ends.
  struct Trigger {
    ~Trigger() {
      ExitGuard& guard = Instance();
      std::lock_guard<std::mutex> lock(guard.mutex_);
      for (scInternalNetwork* net : guard.watched_) {
        StopClient(*net);
        StopServer(*net);
      }
    }
  };
  std::mutex mutex_;
  std::vector<scInternalNetwork*> watched_;
};

}  // namespace

// ---- Shared with the server and client halves --------------------------------

namespace tsx::net {

// Formats a message and writes it to a log under the log lock.
static void WriteLine(scInternalNetwork& net, Tessarix_ILogSystem& log, char level, const char* format, va_list values) {
  char line[1024];
  std::vsnprintf(line, sizeof(line), format, values);
  ScopedLock lock(net.logLock);
  log.Msg(level, "%s", line);
}

// Writes to the network log when it is open.
void NetLog(scInternalNetwork& net, char level, const char* format, ...) {
  if (!net.log) return;
  va_list values;
  va_start(values, format);
  WriteLine(net, *net.log, level, format, values);
  va_end(values);
}

// Writes to the main log.
void MainLog(scInternalNetwork& net, char level, const char* format, ...) {
  va_list values;
  va_start(values, format);
  WriteLine(net, ILogSystem, level, format, values);
  va_end(values);
}

// Makes a log stamp its lines with the network's clock, from the interface's start.
static void StampWithNetworkClock(scInternalNetwork& net, Tessarix_ILogSystem& log) {
  log.ShowTime(1);
  log.IInternal->stampClock = Now;
  log.IInternal->stampOrigin = net.startTicks;
}

// Starts a thread log with the network log's mode, detail level 2 and time stamps.
void OpenThreadLog(scInternalNetwork& net, Tessarix_ILogSystem& log, const char* fileName, const char* title) {
  ScopedLock lock(net.logLock);  // the banner reads the C library's shared time buffers
  log.Init(fileName, net.logMode, kNetworkLogDetail, title, nullptr, nullptr, nullptr);
  StampWithNetworkClock(net, log);
}

// Writes the one-line dump of a DataNet record (no password: 0 for a login's Aux).
void DumpDataNet(scInternalNetwork& net, const DataNet& record) {
  const bool login = record.Type == DN_SYSTEM && record.Cmd == DN_LOGIN;
  NetLog(net, 0, kDump, net.serverRunning ? "[SERVER]" : "[CLIENT]",
         static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(&record)), record.Type, record.Cmd,
         login ? 0 : record.Aux, static_cast<int>(record.Size));
}

// SendDataNet under the role's send lock.
int SendDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record, const PreparedPayload* prepared) {
  if (!record || !link || role < kClientRole || role > kServerRole) return 0;
  int error = 0;
  int written;
  {
    ScopedLock lock(net.sendLocks[role]);
    Counters& counters = role == kServerRole ? net.serverStats : net.clientStats;
    written = prepared ? WritePrepared(*link, *record, *prepared, counters, &error)
                       : WriteDataNet(*link, *record, counters, &error);
  }
  if (written == 0) {
    if (role == kServerRole) MainLog(net, 2, kSendFailedServer, record->Type, record->Cmd, error, SDL_GetError());
    else MainLog(net, 2, kSendFailedClient, record->Type, record->Cmd, error, SDL_GetError(), net.userName);
  }
  return written;
}

// Reads (or only takes) one DataNet; logs a failure. The read itself fills the link's own
// buffers (its thread alone uses them) and may wait, so it runs outside the receive lock;
// checking, sequencing and counting what arrived run under it.
static ReadStep ReceiveUnderLock(scInternalNetwork& net, int role, Link* link, DataNet* record, int* errorOut, bool read) {
  int error = 0;
  if (errorOut) *errorOut = 0;
  if (!record || !link || !link->IsOpen() || role < kClientRole || role > kServerRole) return ReadStep::kFailed;
  ReadStep step = read ? FillInbox(*link, record, &error) : ReadStep::kDone;
  if (step != ReadStep::kFailed) {
    ScopedLock lock(net.receiveLocks[role]);
    // A server reads no more than a user name from a connection that has not logged in.
    const Uint32 limit = role != kServerRole ? kNoPayloadLimit : link->sequenced ? net.maxPayload.load() : kNameSize;
    Counters& counters = role == kServerRole ? net.serverStats : net.clientStats;
    step = TakeDataNet(*link, limit, counters, record, &error);
  }
  if (step == ReadStep::kFailed) {
    const bool broken = error == kRecvClosed || error == kRecvNoMemory || error == kRecvPayloadCut;
    MainLog(net, 2, kReceiveFailed, record->Type, record->Cmd, error, broken ? kConnectionFailed : kHackingAttack);
    if (errorOut) *errorOut = error;
  }
  return step;
}

// ReceiveDataNet: one read, then the next DataNet under the role's receive lock.
ReadStep ReceiveDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record, int* error) {
  return ReceiveUnderLock(net, role, link, record, error, true);
}

// The next DataNet already read in whole, under the role's receive lock.
ReadStep TakeBufferedDataNet(scInternalNetwork& net, int role, Link* link, DataNet* record, int* error) {
  return ReceiveUnderLock(net, role, link, record, error, false);
}

// Joins a thread that has finished its work (its alive flag is down).
void JoinFinishedThread(SDL_Thread*& thread, const std::atomic<bool>& alive) {
  if (thread && !alive) {
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
  }
}

}  // namespace tsx::net

// ---- Public interface ----------------------------------------------------

// Creates the interface, not yet initialised.
Tessarix_INetwork::Tessarix_INetwork() : IInternal(new scInternalNetwork) {
  ILogSystem.Msg(5, " \xB7 [INetwork] %s\n", tsx::text::kInterfaceCreated);
}

// Stops anything still running and frees the interface.
Tessarix_INetwork::~Tessarix_INetwork() {
  if (IInternal->initialised) Quit();
  ExitGuard::Get().Forget(IInternal);
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [INetwork] %s\n", tsx::text::kInterfaceDeleted);
}

// Starts the socket layer, the locks and the network log; 1 on success.
unsigned char Tessarix_INetwork::Init(char logMode) {
  scInternalNetwork& net = *IInternal;
  if (!EngineStarted()) {
    MainLog(net, 2, "%s", kInitNotEngine);
    return 0;
  }
  if (net.initialised) {
    MainLog(net, 2, "%s", kInitTwice);
    return 0;
  }
  if (SDLNet_Init() != 0) MainLog(net, 2, kInitSocketLayer, SDL_GetError());
  else net.initialised = 1;
  net.logMode = logMode;
  CreateLocks(net);
  net.queue.ResetFigures();  // entries delivered before an earlier Quit stay for FreeData
  net.clientStats = Counters{};
  net.serverStats = Counters{};
  for (sLoginFailures& entry : net.failures) entry = sLoginFailures{};
  ExitGuard::Get().Watch(&net);
  net.startTicks = Now();
  net.log = std::make_unique<Tessarix_ILogSystem>();
  net.log->Init(kNetworkLogName, logMode, kNetworkLogDetail, kNetworkLogTitle, nullptr, nullptr, nullptr);
  StampWithNetworkClock(net, *net.log);
  return net.initialised;
}

// Stops both roles, drops what nobody read and stops the socket layer.
void Tessarix_INetwork::Quit() {
  scInternalNetwork& net = *IInternal;
  if (!net.initialised) {
    MainLog(net, 2, "%s", kQuitNotInit);
    return;
  }
  if (net.clientRunning || net.clientThreadAlive) {
    NetLog(net, 0, "%s", kQuitClosingClient);
    StopClient(net);
    NetLog(net, 0, "%s", kQuitClosedClient);
  }
  StopClient(net);  // joins a client thread that ended by itself
  if (net.serverRunning || net.serverThreadAlive) {
    NetLog(net, 0, "%s", kQuitClosingServer);
    StopServer(net);
    NetLog(net, 0, "%s", kQuitClosedServer);
  }
  StopServer(net);
  const int released = net.queue.DropWaiting();
  if (released != 0) NetLog(net, 0, kQuitUnhandled, released);
  SDLNet_Quit();
  net.initialised = 0;
  net.log.reset();
  DestroyLocks(net);
}

// Writes the statistics of each role that has received system DataNets.
void Tessarix_INetwork::Info() {
  scInternalNetwork& net = *IInternal;
  if (!net.initialised) return;
  const Counters client = SnapshotCounters(net, kClientRole);
  const Counters server = SnapshotCounters(net, kServerRole);
  if (client.inSystem != 0) {
    const IncomingQueue::Figures queue = net.queue.Snapshot();
    NetLog(net, 2, "%s", kClientStatistics);
    NetLog(net, 2, kQueueStatistics, queue.waiting, queue.highest + 1, kQueueSize, queue.dropped);
    WriteRoleStatistics(net, client);
  }
  if (server.inSystem != 0) {
    NetLog(net, 2, "%s", kServerStatistics);
    WriteRoleStatistics(net, server);
  }
}

// Installs (or with null removes) the validating callback of the server.
void Tessarix_INetwork::SetCoreServerCallback(Tessarix_CoreServerCallback callback) {
  scInternalNetwork& net = *IInternal;
  if (!net.initialised) return;
  net.callback = callback;
  if (!net.serverRunning) NetLog(net, 2, kAuthoritativeMode, callback ? "" : "non-");
}

// 1 while the interface is initialised and the server role runs.
unsigned char Tessarix_INetwork::IsServer() {
  return IInternal->initialised && IInternal->serverRunning ? 1 : 0;
}

// Largest payload a logged-in client may send.
void Tessarix_INetwork::SetMaxPayload(unsigned int bytes) { IInternal->maxPayload = bytes; }

// Failed logins from one address allowed within a period before it is turned away.
void Tessarix_INetwork::SetLoginThrottle(unsigned int failures, unsigned int periodMs) {
  IInternal->throttleFailures = failures;
  IInternal->throttlePeriodMs = periodMs;
}

// Starts the server role (see 09_NetworkServer).
unsigned char Tessarix_INetwork::CreateServer(unsigned short port, unsigned int password, unsigned char wait) {
  return StartServer(*IInternal, port, password, wait);
}
