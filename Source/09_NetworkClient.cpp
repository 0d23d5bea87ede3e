// 09_NetworkClient.cpp - the client role: connecting and logging in, the client thread
// that answers pings and keeps the clients list, the incoming queue of 32 DataNets, and
// the application's calls to send, receive and query.
//
// Depends on: 09_DataNet (wire form, the network's clock), 09_Network (locks, logs), the
// platform layer (the connection), SDL_net (host names), SDL threads and events.
//
// The thread appends what the application should see to the queue; the application
// takes entries with ReceiveData and gives payloads back with FreeData. Payloads are
// handed over without copying.

#include <cstdlib>
#include <cstring>
#include <utility>

#include "internal/network.h"
#include "platform/net.h"
#include "tessarix/log.h"
#include "tessarix/network.h"

using namespace tsx::net;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kClientVersion[] = "v4.00";
constexpr char kClientThreadLog[] = "NetworkClientT.log";
constexpr char kClientThreadTitle[] = "INetwork Client Dedicated Thread";
constexpr Uint32 kConnectWaitMs = 10000;
constexpr Uint32 kConnectSliceMs = 20;   // a connection attempt looks at Escape and its time this often
constexpr Uint32 kRetryWaitMs = 250;     // pause between connection attempts
constexpr int kMaxNameLength = kNameSize - 1;

// ConnectTo errors and their texts (a null text stands for SDL_GetError()).
enum ConnectError {
  kErrNotInit = 0, kErrPort = 1, kErrHost = 2, kErrName = 3, kErrSet = 4, kErrResolve = 5, kErrConnect = 6,
  kErrAdd = 7, kErrLoginSend = 8, kErrDeniedName = 9, kErrDeniedDuplicate = 10, kErrDeniedFull = 11,
  kErrDeniedOther = 12, kErrUnexpected = 13, kErrInvalid = 14, kErrNoReply = 15, kErrBroken = 16,
  kErrThread = 17, kErrCancelled = -1
};
constexpr char kNotInitText[] = "you must init network interface.";
constexpr char kPortText[] = "remote server port parameter is null.";
constexpr char kHostText[] = "remote server name parameter is null.";
constexpr char kNameText[] = "user name parameter is null.";
constexpr char kNameLengthText[] = "maximun length of user name reached.";
constexpr char kResolveText[] = "it was not possible to resolve the host name.";
constexpr char kLoginSendText[] = "we can not log in server, wrong password?.";
constexpr char kDeniedNameText[] = "access denied: invalid client name.";
constexpr char kDeniedDuplicateText[] = "access denied: duplicated client name.";
constexpr char kDeniedFullText[] = "access denied: server can not add more client.";
constexpr char kDeniedOtherText[] = "access denied: unknown reason.";
constexpr char kUnexpectedText[] = "unexpected DataNet type after a login attempt.";
constexpr char kInvalidText[] = "DataNet received was invalid.";
constexpr char kNoReplyText[] = "unknown network activity!.";
constexpr char kBrokenText[] = "broken pipe with server.";

constexpr char kConnecting[] = " \xB7 [INetwork->ConnectTo('%d.%d.%d.%d',%d,'%s',%d)] Info: connecting..";
constexpr char kConnectFailed[] = " \xB7 [INetwork->ConnectTo('%d.%d.%d.%d',%d,'%s',%d)] Error(%d): %s\n";
constexpr char kCancelled[] = "\n \xB7 [INetwork->ConnectTo()] Info: attempt to connect to server was cancelled by ESCAPE key.\n";
constexpr char kConnected[] = "connected!\n";
constexpr char kInfoVersion[] = " [CLIENT] Info: INetwork Client %s.\n";
constexpr char kInfoServer[] = " [CLIENT] Info: connected to server '%d.%d.%d.%d' at port %d.\n";
constexpr char kInfoUsing[] = " [CLIENT] Info: using IP '%d.%d.%d.%d' and name '%s'.\n";
constexpr char kAccessDenied[] = " [CLIENT] Warning: access to server was denied to '%s'.\n";
constexpr char kClientClosed[] = " [CLIENT] Info: client closed.\n";
constexpr char kSendDataFailed[] = " \xB7 [INetwork->SendData(%d)] Error: data send failed.\n";

constexpr char kClientIn[] = " [CLIENT] Client '%s' logged in.\n";
constexpr char kClientOut[] = " [CLIENT] Client '%s' logged out.\n";
constexpr char kKillSignal[] = " [CLIENT] Server send us kill signal.\n";
constexpr char kClientsList[] = " [CLIENT] Server send us the list of clients with updated information.\n";
constexpr char kPingSignal[] = " [CLIENT] Server send us ping signal.\n";
constexpr char kLostConnection[] = " [CLIENT] Error(%d): client lost connection with server.\n";
constexpr char kQueueFull[] = " [CLIENT] Warning: client has dropped an incoming %s DataNet due to full queue.\n";

// Client thread errors.
constexpr int kThreadNoInName = 1, kThreadNoOutName = 2, kThreadUnknownSystem = 3, kThreadNoUserData = 4,
              kThreadUnknownType = 5, kThreadWaitFailed = 10, kThreadReadFailed = 33;

// ---- Internal helpers ----------------------------------------------------

// Whether a payload holds a NUL-terminated name.
bool HoldsName(const DataNet& record) {
  return record.Data && record.Size > 0 && record.Data[record.Size - 1] == '\0';
}

// Copies a received clients list over the clients-info table.
void StoreClientsList(scInternalNetwork& net, const DataNet& record) {
  const Uint32 count = record.Size / kClientInfoSize;
  ScopedLock lock(net.clientsInfoLock);
  for (sClientInfo& info : net.clientsInfo) info.IP = 0;
  for (Uint32 i = 0; i < count && i < static_cast<Uint32>(kClientSlots); ++i)
    GetClientInfo(reinterpret_cast<const std::uint8_t*>(record.Data) + i * kClientInfoSize, net.clientsInfo[i]);
}

// Handles a DataNet from the server; 0 or the thread error number. Sets *stop after a kill.
int HandleServerDataNet(scInternalNetwork& net, Tessarix_ILogSystem& log, DataNet& record, bool* stop) {
  if (record.Type == DN_USER) return record.Data && record.Size > 0 ? 0 : kThreadNoUserData;
  if (record.Type != DN_SYSTEM) return kThreadUnknownType;
  switch (record.Cmd) {
    case DN_CLIENT_IN:
      if (!HoldsName(record)) return kThreadNoInName;
      log.Msg(2, kClientIn, record.Data);
      return 0;
    case DN_CLIENT_OUT:
      if (!HoldsName(record)) return kThreadNoOutName;
      log.Msg(2, kClientOut, record.Data);
      return 0;
    case DN_KILL:
      log.Msg(2, "%s", kKillSignal);
      *stop = true;
      return 0;
    case DN_CLIENTS_INFO:
      log.Msg(5, "%s", kClientsList);
      StoreClientsList(net, record);
      std::free(record.Data);
      record.Data = nullptr;
      record.Size = 0;
      return 0;
    case DN_PING:
      log.Msg(5, "%s", kPingSignal);
      SendDataNet(net, kClientRole, &net.clientLink, &record);
      return 0;
    default:
      return kThreadUnknownSystem;
  }
}

// Appends a DataNet to the queue, or drops it when the queue is full.
void Enqueue(scInternalNetwork& net, Tessarix_ILogSystem& log, const DataNet& record) {
  if (net.queue.Append(record)) return;
  std::free(record.Data);
  log.Msg(2, kQueueFull, record.Type == DN_USER ? "User" : "System");
}

// Whether a queued DataNet is handed to the application (ping, kill and clients-list
// notices carry nothing for it and leave the queue when taken).
bool IsDelivered(const DataNet& record) {
  return !(record.Type == DN_SYSTEM &&
           (record.Cmd == DN_PING || record.Cmd == DN_KILL || record.Cmd == DN_CLIENTS_INFO));
}

// Closes the client's connection (the send lock keeps a concurrent send off the socket).
void CloseConnection(scInternalNetwork& net) {
  ScopedLock lock(net.sendLocks[kClientRole]);
  net.clientLink.Close();
}

// Takes the next DataNet: one already read, else one read waits (a bounded time) for.
ReadStep NextFromServer(scInternalNetwork& net, DataNet* record) {
  const ReadStep step = TakeBufferedDataNet(net, kClientRole, &net.clientLink, record);
  return step == ReadStep::kPending ? ReceiveDataNet(net, kClientRole, &net.clientLink, record) : step;
}

// Ends the client thread's connection after an error: the log lines, the record's payload.
void LoseConnection(scInternalNetwork& net, Tessarix_ILogSystem& log, DataNet& record, int error) {
  std::free(record.Data);
  record.Data = nullptr;
  log.Msg(2, kLostConnection, error);
  DumpDataNet(net, record);
}

// The client thread: reads what the server sends until told to stop or the link fails.
// Every read waits at most kSocketWaitMs, so a stop is seen within that time.
int ClientThread(void* data) {
  scInternalNetwork& net = *static_cast<scInternalNetwork*>(data);
  {
    Tessarix_ILogSystem log;
    OpenThreadLog(net, log, kClientThreadLog, kClientThreadTitle);
    bool stop = false;
    while (!stop && net.clientRunning) {
      DataNet record{};
      const ReadStep step = NextFromServer(net, &record);
      if (step == ReadStep::kPending) continue;
      const int error = step == ReadStep::kFailed ? kThreadReadFailed : HandleServerDataNet(net, log, record, &stop);
      if (error == 0) {
        Enqueue(net, log, record);
        continue;
      }
      LoseConnection(net, log, record, error);
      stop = true;
    }
    log.Msg(2, "%s", kClientClosed);
  }
  CloseConnection(net);
  NetLog(net, 2, "%s", kClientClosed);
  net.userName[0] = '\0';
  net.clientRunning = 0;
  net.clientThreadAlive = false;
  return 0;
}

// Takes the waiting events; true when one was a press of Escape (the others are dropped).
bool EscapePressed() {
  SDL_Event event;
  bool pressed = false;
  while (SDL_PollEvent(&event))
    pressed = pressed || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
  return pressed;
}

// The outcome of waiting while a connection is tried.
enum class Attempt { kConnected, kFailed, kCancelled, kOutOfTime };

// Waits for a started connection, watching Escape and the time since `start`.
Attempt AwaitConnection(int descriptor, Uint32 start) {
  for (;;) {
    const int state = tsx::platform::FinishConnect(descriptor, static_cast<int>(kConnectSliceMs));
    if (state != 0) return state > 0 ? Attempt::kConnected : Attempt::kFailed;
    if (EscapePressed()) return Attempt::kCancelled;
    if (Now() - start >= kConnectWaitMs) {
      SDL_SetError("Couldn't connect to remote host: no answer");
      return Attempt::kOutOfTime;
    }
  }
}

// Pauses before the next try, watching Escape and the time since `start`.
Attempt PauseBeforeRetry(Uint32 start) {
  const Uint32 pauseStart = Now();
  for (;;) {
    if (EscapePressed()) return Attempt::kCancelled;
    if (Now() - start >= kConnectWaitMs) return Attempt::kOutOfTime;
    if (Now() - pauseStart >= kRetryWaitMs) return Attempt::kFailed;
    SDL_Delay(kConnectSliceMs);
  }
}

// Tries to open the connection for up to ten seconds, one "." per failed try; Escape
// cancels at once. The descriptor, or -1 when none.
int OpenConnection(scInternalNetwork& net, const IPaddress& address, unsigned short port, bool* cancelled) {
  const Uint32 start = Now();
  Attempt attempt = Attempt::kFailed;
  while (attempt == Attempt::kFailed) {
    const int descriptor = tsx::platform::StartConnect(HostOrder(address), port);
    attempt = descriptor < 0 ? Attempt::kFailed : AwaitConnection(descriptor, start);
    if (attempt == Attempt::kConnected) {
      MainLog(net, 2, "%s", kConnected);
      return descriptor;
    }
    tsx::platform::CloseDescriptor(descriptor);
    if (attempt == Attempt::kFailed) {
      MainLog(net, 2, ".");
      attempt = PauseBeforeRetry(start);
    }
  }
  if (attempt == Attempt::kCancelled) MainLog(net, 2, "%s", kCancelled);
  *cancelled = attempt == Attempt::kCancelled;
  return -1;
}

// Waits (at most the login wait) for the server's answer to the login request.
int ReadLoginReply(scInternalNetwork& net, DataNet* reply) {
  const Uint32 start = Now();
  BoundReadWait(net.clientLink, kSocketWaitMs);
  while (Now() - start < kLoginWaitMs) {
    const ReadStep step = ReceiveDataNet(net, kClientRole, &net.clientLink, reply);
    if (step == ReadStep::kDone) return 0;
    if (step == ReadStep::kFailed) return kErrInvalid;
  }
  return kErrNoReply;
}

// The ConnectTo error of a refusal reason.
int RefusalError(Uint16 reason) {
  switch (reason) {
    case 1: return kErrDeniedName;
    case 2: return kErrDeniedDuplicate;
    case 3: return kErrDeniedFull;
    default: return kErrDeniedOther;
  }
}

// The text of a ConnectTo error.
const char* ConnectErrorText(int error, bool nameTooLong) {
  switch (error) {
    case kErrNotInit: return kNotInitText;
    case kErrPort: return kPortText;
    case kErrHost: return kHostText;
    case kErrName: return nameTooLong ? kNameLengthText : kNameText;
    case kErrResolve: return kResolveText;
    case kErrLoginSend: return kLoginSendText;
    case kErrDeniedName: return kDeniedNameText;
    case kErrDeniedDuplicate: return kDeniedDuplicateText;
    case kErrDeniedFull: return kDeniedFullText;
    case kErrDeniedOther: return kDeniedOtherText;
    case kErrUnexpected: return kUnexpectedText;
    case kErrInvalid: return kInvalidText;
    case kErrNoReply: return kNoReplyText;
    case kErrBroken: return kBrokenText;
    default: return SDL_GetError();
  }
}

// Logs a ConnectTo failure and undoes what it had set up; returns 0.
unsigned char FailConnect(scInternalNetwork& net, int error, const char* text, Uint32 server, unsigned short port,
                          const char* name) {
  if (error >= kErrDeniedName && error <= kErrBroken) {
    NetLog(net, 2, kAccessDenied, name ? name : "");
    NetLog(net, 2, "%s", kClientClosed);
  }
  if (error != kErrCancelled) {
    MainLog(net, 2, kConnectFailed, Octet(server, 0), Octet(server, 1), Octet(server, 2), Octet(server, 3), port,
                   name ? name : "(null)", 0, error, text);
  }
  CloseConnection(net);
  net.userName[0] = '\0';
  net.clientRunning = 0;
  return 0;
}

// The first check of ConnectTo's arguments that fails, or -2 when all pass.
int CheckConnectArguments(scInternalNetwork& net, const char* host, unsigned short port, const char* name) {
  if (!net.initialised) return kErrNotInit;
  if (port == 0) return kErrPort;
  if (!host) return kErrHost;
  if (!name || std::strlen(name) > static_cast<std::size_t>(kMaxNameLength)) return kErrName;
  return -2;
}

// Resolves the host and opens the connection (writing the connecting line and its dots);
// 0, or the ConnectTo error (kErrCancelled after Escape).
int Connect(scInternalNetwork& net, const char* host, unsigned short port, const char* name, Uint32* server) {
  net.clientPort = port;
  IPaddress address{};
  bool resolved;
  {
    ScopedLock lock(net.socketLock);
    resolved = SDLNet_ResolveHost(&address, host, port) == 0;
  }
  if (!resolved) return kErrResolve;
  *server = HostOrder(address);
  const Uint32 at = *server;
  MainLog(net, 2, kConnecting, Octet(at, 0), Octet(at, 1), Octet(at, 2), Octet(at, 3), port, name, 0);
  bool cancelled = false;
  const int descriptor = OpenConnection(net, address, port, &cancelled);
  if (cancelled) return kErrCancelled;
  MainLog(net, 2, "\n");
  if (descriptor < 0) return kErrConnect;
  net.clientLink.descriptor = descriptor;
  net.remoteAddress = at;
  return 0;
}

// Sends the login request and reads the server's answer; 0 (and the sequence seed), or
// the ConnectTo error.
int LogIn(scInternalNetwork& net, const char* name, unsigned int password, Uint16* seed) {
  std::strncpy(net.userName, name, kNameSize - 1);
  net.userName[kNameSize - 1] = '\0';
  DataNet request{DN_SYSTEM, DN_LOGIN, static_cast<Uint16>(password & 0xFFFFu),
                  static_cast<Uint32>(std::strlen(net.userName) + 1), 0, net.userName};
  if (SendDataNet(net, kClientRole, &net.clientLink, &request) == 0) return kErrLoginSend;
  DataNet reply{};
  const int replyError = ReadLoginReply(net, &reply);
  if (replyError != 0) return replyError;
  std::free(reply.Data);
  if (reply.Type != DN_SYSTEM || (reply.Cmd != DN_LOGIN_OK && reply.Cmd != DN_LOGIN_DENIED)) return kErrUnexpected;
  if (reply.Cmd == DN_LOGIN_DENIED) return RefusalError(reply.Aux);
  *seed = reply.Aux;
  return 0;
}

// Writes the connection's lines to the network log and starts the client thread; 0 or
// kErrThread.
int StartClientThread(scInternalNetwork& net, Uint32 server, unsigned short port, Uint16 seed) {
  NetLog(net, 2, kInfoVersion, kClientVersion);
  NetLog(net, 2, kInfoServer, Octet(server, 0), Octet(server, 1), Octet(server, 2), Octet(server, 3), port);
  NetLog(net, 2, kInfoUsing, Octet(server, 0), Octet(server, 1), Octet(server, 2), Octet(server, 3), net.userName);
  net.clientRunning = 1;
  net.clientLink.SeedSequences(seed);
  net.clientThreadAlive = true;
  net.clientThread = SDL_CreateThread(ClientThread, &net);
  if (net.clientThread) return 0;
  net.clientThreadAlive = false;
  return kErrThread;
}

}  // namespace

// ---- Shared with the interface ----------------------------------------------

namespace tsx::net {

// Appends a DataNet as waiting after the last entry in use.
bool IncomingQueue::Append(const DataNet& record) {
  std::lock_guard<std::mutex> hold(lock_);
  if (entries_[kQueueSize - 1].state != State::kFree) {
    ++dropped_;
    return false;
  }
  int index = 0;
  while (entries_[index].state != State::kFree) ++index;
  entries_[index] = Entry{record, State::kWaiting};
  if (static_cast<Uint32>(index) > highest_) highest_ = static_cast<Uint32>(index);
  ++waiting_;
  return true;
}

// Takes the oldest waiting DataNet.
bool IncomingQueue::TakeOldest(DataNet* out, bool (*delivered)(const DataNet&)) {
  std::lock_guard<std::mutex> hold(lock_);
  int i = 0;
  while (i < kQueueSize && entries_[i].state != State::kWaiting) ++i;
  if (i == kQueueSize) return false;
  --waiting_;
  *out = entries_[i].record;
  if (delivered(*out)) {
    entries_[i].state = State::kDelivered;
    return true;
  }
  std::free(out->Data);
  out->Data = nullptr;
  Remove(i);
  return true;
}

// Releases a delivered payload.
bool IncomingQueue::Release(const char* payload) {
  std::lock_guard<std::mutex> hold(lock_);
  for (int i = 0; i < kQueueSize; ++i) {
    if (entries_[i].state != State::kDelivered || entries_[i].record.Data != payload) continue;
    std::free(entries_[i].record.Data);
    Remove(i);
    return true;
  }
  return false;
}

// Releases every waiting entry; delivered ones move up and stay.
int IncomingQueue::DropWaiting() {
  std::lock_guard<std::mutex> hold(lock_);
  int released = 0;
  int kept = 0;
  for (Entry& entry : entries_) {
    if (entry.state == State::kWaiting) {
      released += entry.record.Data ? 1 : 0;
      std::free(entry.record.Data);
    } else if (entry.state == State::kDelivered) {
      entries_[kept++] = entry;
    }
  }
  for (int i = kept; i < kQueueSize; ++i) entries_[i] = Entry{};
  waiting_ = 0;
  return released;
}

// The counters: waiting, highest index used, dropped.
IncomingQueue::Figures IncomingQueue::Snapshot() {
  std::lock_guard<std::mutex> hold(lock_);
  return {waiting_.load(), highest_, dropped_};
}

// Starts the counters afresh (delivered entries stay).
void IncomingQueue::ResetFigures() {
  std::lock_guard<std::mutex> hold(lock_);
  waiting_ = 0;
  highest_ = dropped_ = 0;
}

// Removes entry i, moving the ones behind it forward.
void IncomingQueue::Remove(int index) {
  for (int j = index; j + 1 < kQueueSize; ++j) entries_[j] = entries_[j + 1];
  entries_[kQueueSize - 1] = Entry{};
}

// Lowers the client flag and waits for the thread to close the connection.
void StopClient(scInternalNetwork& net) {
  net.clientRunning = 0;
  if (net.clientThread) SDL_WaitThread(net.clientThread, nullptr);
  net.clientThread = nullptr;
}

}  // namespace tsx::net

// ---- Public interface ----------------------------------------------------

// Connects to a server, logs in and starts the client thread; 1 on success.
unsigned char Tessarix_INetwork::ConnectTo(const char* host, unsigned short port, const char* name,
                                           unsigned int password) {
  scInternalNetwork& net = *IInternal;
  JoinFinishedThread(net.clientThread, net.clientThreadAlive);
  if (net.clientThread) return 0;
  const int argumentError = CheckConnectArguments(net, host, port, name);
  if (argumentError != -2) {
    MainLog(net, 2, kConnectFailed, 0, 0, 0, 0, port, name ? name : "(null)", 0, argumentError,
                   ConnectErrorText(argumentError, name != nullptr));
    return 0;
  }
  Uint32 server = 0;
  Uint16 seed = 0;
  int error = Connect(net, host, port, name, &server);
  if (error == 0) error = LogIn(net, name, password, &seed);
  if (error == 0) error = StartClientThread(net, server, port, seed);
  if (error != 0) return FailConnect(net, error, ConnectErrorText(error, false), server, port, name);
  QueryClientsInfo();
  return 1;
}

// Sends application data to the server (flag 1 or any other value picks the command).
unsigned char Tessarix_INetwork::SendData(const char* data, int size, char flag) {
  scInternalNetwork& net = *IInternal;
  if (!net.clientThreadAlive) return 0;
  if (!data || size < 1) {
    MainLog(net, 2, kSendDataFailed, size);
    return 0;
  }
  DataNet record{DN_USER, flag == 1 ? DN_DATA_FLAG1 : DN_DATA_FLAG0, 0, static_cast<Uint32>(size), 0,
                 const_cast<char*>(data)};
  if (SendDataNet(net, kClientRole, &net.clientLink, &record) != size) {
    MainLog(net, 2, kSendDataFailed, size);
    return 0;
  }
  return 1;
}

// Takes the oldest waiting DataNet; its Cmd, 0 for none, DN_DISCONNECTED when not connected.
unsigned char Tessarix_INetwork::ReceiveData(char** data, unsigned int* size) {
  scInternalNetwork& net = *IInternal;
  const bool alive = net.clientThreadAlive;  // read first: the thread queues before it ends
  DataNet entry{};
  const bool taken = net.queue.HasWaiting() && net.queue.TakeOldest(&entry, IsDelivered);
  if (data) *data = taken ? entry.Data : nullptr;
  if (size) *size = taken && entry.Data ? entry.Size : 0;
  if (!taken) return alive ? 0 : DN_DISCONNECTED;
  if (entry.Type == DN_SYSTEM && (entry.Cmd == DN_CLIENT_IN || entry.Cmd == DN_CLIENT_OUT)) QueryClientsInfo();
  return entry.Cmd;
}

// Releases a payload that ReceiveData handed out and clears the caller's pointer.
void Tessarix_INetwork::FreeData(char*& data) {
  if (data && IInternal->queue.Release(data)) data = nullptr;
}

// Sends a system request without payload; 1 when sent.
static unsigned char SendRequest(scInternalNetwork& net, Uint8 command) {
  if (!net.clientRunning) return 0;
  DataNet request{DN_SYSTEM, command, 0, 0, 0, nullptr};
  return SendDataNet(net, kClientRole, &net.clientLink, &request) != 0 ? 1 : 0;
}

// Asks the server to shut down.
unsigned char Tessarix_INetwork::QueryKillServer() { return SendRequest(*IInternal, DN_KILL); }

// Asks the server to drop this client.
unsigned char Tessarix_INetwork::QueryKillClient() { return SendRequest(*IInternal, DN_CLIENT_OUT); }

// Asks the server for the clients list.
unsigned char Tessarix_INetwork::QueryClientsInfo() { return SendRequest(*IInternal, DN_CLIENTS_INFO); }

// The known clients: their number, and a table of them in *clients when there are any.
unsigned char Tessarix_INetwork::GetClientsInfo(sClientInfo** clients) {
  scInternalNetwork& net = *IInternal;
  for (sClientInfo& info : net.handOut) info = sClientInfo{};
  int count = 0;
  {
    ScopedLock lock(net.clientsInfoLock);
    while (count < kClientSlots && net.clientsInfo[count].IP != 0) ++count;  // the list ends at a gap
    for (int i = 0; i < count; ++i) net.handOut[i] = net.clientsInfo[i];
  }
  if (count > 0 && clients) *clients = net.handOut;
  return static_cast<unsigned char>(count);
}

// 1 while the interface is initialised and the client role runs.
unsigned char Tessarix_INetwork::IsClient() { return IInternal->initialised && IInternal->clientRunning ? 1 : 0; }

// The server's own address while serving, else the address of the server connected to.
unsigned int Tessarix_INetwork::GetMyIP() {
  scInternalNetwork& net = *IInternal;
  if (!net.initialised) return 0;
  if (net.serverRunning) return net.serverAddress;
  return net.clientRunning ? net.remoteAddress : 0;
}

// The user name while connected, else null.
char* Tessarix_INetwork::GetMyUserName() {
  scInternalNetwork& net = *IInternal;
  return net.initialised && net.clientRunning ? net.userName : nullptr;
}
