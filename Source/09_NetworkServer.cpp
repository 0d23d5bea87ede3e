// 09_NetworkServer.cpp - the server role: the listening socket, logins, pings, the
// clients list, relaying user data through the CoreServer callback, dropping clients.
//
// Depends on: 09_DataNet (wire form), 09_Network (locks, logs), SDL_net, SDL threads,
// the network's clock (ping period, latencies, login, payload and write deadlines).
//
// One thread serves everything and never waits on one peer: new connections wait in a
// small table of their own until their login request is complete (or their time is up),
// a payload is read as it arrives, and what is written to a client waits in its outbox
// for as much as its socket takes: a client whose outbox has not emptied within
// kSendWaitMs is dropped. Failed logins are counted per address and throttled.

#include <cstdlib>
#include <cstring>

#include "internal/network.h"
#include "platform/net.h"
#include "tessarix/log.h"
#include "tessarix/network.h"

using namespace tsx::net;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kServerVersion[] = "v4.00";
constexpr char kServerThreadLog[] = "NetworkServerT.log";
constexpr char kServerThreadTitle[] = "INetwork Server Dedicated Thread";
constexpr int kHostNameSize = 256;
constexpr int kListenBacklog = 128;        // connections the system keeps waiting for the accept
constexpr int kSocketWaitFailed = 10;

// CreateServer errors.
constexpr int kErrNotInit = 1, kErrResolve = 3, kErrOpen = 4, kErrSet = 5, kErrAdd = 6, kErrThread = 7;
constexpr char kNotInitText[] = "you must init network interface.";
constexpr char kCreateFailed[] = " \xB7 [INetwork->CreateServer(%d,%d,%d)] Error(%d): %s\n";

constexpr char kInfoVersion[] = " [SERVER] Info: INetwork Server %s\n";
constexpr char kInfoAddress[] = " [SERVER] Info: IP %d.%d.%d.%d\n";
constexpr char kInfoHostName[] = " [SERVER] Info: host name   : %s\n";
constexpr char kInfoPort[] = " [SERVER] Info: port        : %d\n\n";
constexpr char kInternalFailure[] = " [SERVER] Error: internal failure! (bFlagErr:%d).\n";
constexpr char kServerClosedNetwork[] = " [SERVER] Info: Server closed.\n";
constexpr char kServerClosedThread[] = " [SERVER] Info: server closed.\n";
constexpr char kPingFailed[] = " [SERVER] Error: client '%s' doesn't respond to Ping signal. Removing client.\n";
constexpr char kSendToFailed[] = " [SERVER] Error: DataNet could not be sent to '%s'.\n";
constexpr char kSocketSetFailed[] = " \xB7 [Network->UpdateSocketSet()] Error: %s\n";

constexpr char kDeniedName[] = " [SERVER] Warning: access denied to '%s': invalid client name.\n";
constexpr char kDeniedDuplicate[] = " [SERVER] Warning: access denied to '%s': duplicated client name.\n";
constexpr char kDeniedFull[] = " [SERVER] Warning: access denied to '%s': server can not add more client (limit:%d).\n";
constexpr char kLoggedIn[] = " [SERVER] Info: client '%s' logged in, it's using socket 0x%x.\n";
constexpr char kLoggedOut[] = " [SERVER] Info: client '%s' logged out,it was using socket 0x%x.\n";
constexpr char kThrottled[] = " [SERVER] Warning: too many failed logins from '%d.%d.%d.%d': connection closed.\n";
constexpr char kTooManyPending[] = " [SERVER] Warning: too many connections waiting to log in: connection from '%d.%d.%d.%d' closed.\n";
constexpr char kLoginTimeout[] = " [SERVER] Warning: connection from '%d.%d.%d.%d' did not log in within %d ms.\n";
constexpr char kPayloadTimeout[] = " [SERVER] Warning: client '%s' did not complete a DataNet within %d ms. Removing client.\n";
constexpr char kNoPayload[] = " [SERVER] Warning: user DataNet without data from '%s' dropped.\n";

constexpr char kRequestedInfo[] = " [SERVER] Client '%s' has requested a CLIENTS INFO signal.\n";
constexpr char kUnlogged[] = " [SERVER] Info: %d more requests from '%s' were not written.\n";
constexpr char kRequestedQuit[] = " [SERVER] Client '%s' has requested a QUIT CLIENT signal.\n";
constexpr char kRequestedClose[] = " [SERVER] Client '%s' has requested a CLOSE SERVER signal.\n";
constexpr char kClientLine[] = " [SERVER] '%s' - IP '%d.%d.%d.%d' - Current %dms - Average %dms.\n";
constexpr char kRelaying[] = " [SERVER] Info: sending data from '%s' to others (%d bytes).\n";
constexpr char kValidated[] = " [SERVER] Info: received data from '%s' was validated by CoreServer callback.\n";
constexpr char kDenied[] = " [SERVER] Info: received data from '%s' was denied by CoreServer callback.\n";
constexpr char kUnknownVerdict[] = " [SERVER] Warning: unknown CoreServer_Callback() returned value %d. Doing nothing!\n";

// Login refusal reasons.
constexpr Uint16 kReasonAccepted = 0, kReasonInvalid = 0, kReasonName = 1, kReasonDuplicate = 2, kReasonFull = 3;

constexpr int kEveryone = -1;

// The server thread's own log and pass state.
struct ServerPass {
  scInternalNetwork& net;
  Tessarix_ILogSystem& log;
  int errorCode = 0;
  bool moreBuffered = false;    // a client has whole DataNets read but not yet served
  bool outboxesBehind = false;  // a client's outbox holds bytes its socket did not take yet
};

// How long a pass waits for input while some outbox still holds bytes.
constexpr Uint32 kBehindWaitMs = 5;

// DataNets served from one client in one pass, at most (then the next client's turn).
constexpr int kBurstPerPass = 1024;

// ---- Internal helpers ----------------------------------------------------

// A value that identifies a connection in the log.
unsigned int SocketHandle(TCPsocket socket) {
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(socket));
}

// A name from a login payload, made printable whatever the payload holds.
void PrintableName(const DataNet& request, char (&out)[kNameSize + 1]) {
  const std::size_t length = request.Data ? (request.Size < kNameSize ? request.Size : kNameSize) : 0;
  if (length > 0) std::memcpy(out, request.Data, length);
  out[length] = '\0';
}

// Whether the login payload is a name of 1 to 15 characters terminated within it.
bool IsValidName(const DataNet& request) {
  if (!request.Data || request.Size < 2 || request.Size > kNameSize) return false;
  const void* end = std::memchr(request.Data, '\0', request.Size);
  return end && end != request.Data;
}

// Rebuilds the socket set: the listening socket, every client, every pending login.
void UpdateSocketSet(scInternalNetwork& net) {
  ScopedLock lock(net.socketLock);
  if (net.serverSet) SDLNet_FreeSocketSet(net.serverSet);
  int pending = 0;
  for (const sPendingLogin& entry : net.pending) pending += entry.link.socket ? 1 : 0;
  net.serverSet = SDLNet_AllocSocketSet(net.clientCount + pending + 1);
  if (!net.serverSet) {
    MainLog(net, 2, kSocketSetFailed, SDL_GetError());
    net.socketSetBroken = true;
    return;
  }
  SDLNet_TCP_AddSocket(net.serverSet, net.listener);
  for (int i = 0; i < net.clientCount; ++i) SDLNet_TCP_AddSocket(net.serverSet, net.clients[i].link.socket);
  for (const sPendingLogin& entry : net.pending)
    if (entry.link.socket) SDLNet_TCP_AddSocket(net.serverSet, entry.link.socket);
}

// Sends one record to client `only`, or to every client but `except` (kEveryone: none
// excluded); the payload is prepared once for all of them.
void SendToClients(scInternalNetwork& net, const DataNet& record, int except, int only = kEveryone) {
  bool prepared = false;
  const int first = only == kEveryone ? 0 : only;
  const int last = only == kEveryone ? net.clientCount : only + 1;
  for (int i = first; i < last && i < net.clientCount; ++i) {
    sClientSlot& slot = net.clients[i];
    if (i == except || !slot.link.socket) continue;
    if (!prepared) PreparePayload(net.relay, record.Data, record.Data ? record.Size : 0);
    prepared = true;
    DataNet copy = record;
    if (SendDataNet(net, kServerRole, &slot.link, &copy, &net.relay) == 0) {
      NetLog(net, 0, kSendToFailed, slot.name);
      DumpDataNet(net, copy);
    }
  }
  // A large payload lives on only in the outboxes that still send it.
  if (net.relay.size > kInboxSize) net.relay = PreparedPayload{};
}

// Sends a notice carrying a client's name (and its NUL) to every client but one.
void SendNameNotice(scInternalNetwork& net, Uint8 command, const char* name, int except) {
  DataNet notice{DN_SYSTEM, command, 0, static_cast<Uint32>(std::strlen(name) + 1), 0, const_cast<char*>(name)};
  SendToClients(net, notice, except);
}

// Removes client i, telling it first with a kill signal when asked; the table stays
// without gaps and the others hear that it left.
void RemoveClient(scInternalNetwork& net, int i, bool kill) {
  if (i < 0 || i >= net.clientCount || !net.clients[i].link.socket) return;
  sClientSlot& slot = net.clients[i];
  char name[kNameSize];
  std::memcpy(name, slot.name, kNameSize);
  if (kill) {
    DataNet signal{DN_SYSTEM, DN_KILL, 0, 0, 0, nullptr};
    SendDataNet(net, kServerRole, &slot.link, &signal);
  }
  FlushOutbox(slot.link);  // what was gathered for it (the kill signal last); failures ignored
  const unsigned int handle = SocketHandle(slot.link.socket);
  {
    ScopedLock lock(net.socketLock);
    slot.link.Close();
  }
  NetLog(net, 2, kLoggedOut, name, handle);
  for (int j = i; j + 1 < net.clientCount; ++j) net.clients[j] = std::move(net.clients[j + 1]);
  net.clients[net.clientCount - 1] = sClientSlot{};
  --net.clientCount;
  UpdateSocketSet(net);
  SendNameNotice(net, DN_CLIENT_OUT, name, kEveryone);
}

// Closes a pending connection and frees its entry.
void ClosePending(scInternalNetwork& net, sPendingLogin& entry) {
  {
    ScopedLock lock(net.socketLock);
    entry.link.Close();
  }
  entry = sPendingLogin{};
  UpdateSocketSet(net);
}

// Whether one clock time came before another (the millisecond clock wraps).
bool Earlier(Uint32 first, Uint32 second) { return static_cast<Sint32>(first - second) < 0; }

// Whether a failed-login record still counts (its window has not ended).
bool IsCurrent(const scInternalNetwork& net, const sLoginFailures& entry, Uint32 now) {
  return entry.count > 0 && now - entry.windowStart < net.throttlePeriodMs;
}

// The failed-login record of an address: its own, else a free or lapsed one, else the
// oldest of those not yet turned away; null when every record holds an address turned
// away (so that failures from many addresses cannot flush the ones being throttled).
sLoginFailures* FailuresOf(scInternalNetwork& net, Uint32 address, Uint32 now) {
  sLoginFailures* lapsed = nullptr;
  sLoginFailures* oldest = nullptr;
  for (sLoginFailures& entry : net.failures) {
    if (entry.count > 0 && entry.IP == address) return &entry;
    if (!IsCurrent(net, entry, now)) lapsed = &entry;
    else if (entry.count < net.throttleFailures && (!oldest || Earlier(entry.windowStart, oldest->windowStart)))
      oldest = &entry;
  }
  sLoginFailures* spare = lapsed ? lapsed : oldest;
  if (spare) *spare = sLoginFailures{address, 0, now};
  return spare;
}

// Counts a failed login from an address.
void CountFailedLogin(scInternalNetwork& net, Uint32 address) {
  if (net.throttleFailures == 0) return;
  const Uint32 now = Now();
  sLoginFailures* entry = FailuresOf(net, address, now);
  if (!entry) return;
  if (!IsCurrent(net, *entry, now)) *entry = sLoginFailures{address, 0, now};
  ++entry->count;
}

// Whether connections from an address are turned away for now.
bool IsThrottled(scInternalNetwork& net, Uint32 address) {
  const unsigned int limit = net.throttleFailures;
  if (limit == 0) return false;
  for (sLoginFailures& entry : net.failures) {
    if (entry.count == 0 || entry.IP != address) continue;
    if (Now() - entry.windowStart >= net.throttlePeriodMs) {
      entry = sLoginFailures{};
      return false;
    }
    return entry.count >= limit;
  }
  return false;
}

// Login validation: 0 when the client was added to the table, else the refusal reason.
Uint16 ValidateLogin(scInternalNetwork& net, sPendingLogin& entry, const DataNet& request) {
  char name[kNameSize + 1];
  PrintableName(request, name);
  if (!IsValidName(request)) {
    NetLog(net, 2, kDeniedName, name);
    return kReasonName;
  }
  for (int i = 0; i < net.clientCount; ++i) {
    if (SDL_strcasecmp(net.clients[i].name, name) == 0) {
      NetLog(net, 2, kDeniedDuplicate, name);
      return kReasonDuplicate;
    }
  }
  if (net.clientCount >= kMaxClients) {
    NetLog(net, 2, kDeniedFull, name, kClientSlots);
    return kReasonFull;
  }
  sClientSlot& slot = net.clients[net.clientCount++];
  slot = sClientSlot{};
  slot.link = std::move(entry.link);
  slot.link.deferWrites = true;  // its DataNets of a pass leave together at the pass's end
  std::memcpy(slot.name, name, kNameSize);
  slot.IP = entry.IP;
  entry = sPendingLogin{};
  UpdateSocketSet(net);
  NetLog(net, 2, kLoggedIn, slot.name, SocketHandle(slot.link.socket));
  return kReasonAccepted;
}

// Answers a complete login request: adds the client or refuses it and closes.
void AnswerLogin(scInternalNetwork& net, sPendingLogin& entry, DataNet& request) {
  const bool valid = request.Type == DN_SYSTEM && request.Cmd == DN_LOGIN &&
                     static_cast<Uint32>(request.Aux) == net.password;
  const Uint32 address = entry.IP;
  const Uint16 reason = valid ? ValidateLogin(net, entry, request) : kReasonInvalid;
  if (valid && reason == kReasonAccepted) {
    sClientSlot& slot = net.clients[net.clientCount - 1];
    DataNet reply = request;
    reply.Cmd = DN_LOGIN_OK;
    reply.Aux = kLoginSeed;
    SendDataNet(net, kServerRole, &slot.link, &reply);
    slot.link.SeedSequences(kLoginSeed);
    SendNameNotice(net, DN_CLIENT_IN, slot.name, net.clientCount - 1);
    return;
  }
  DataNet refusal{DN_SYSTEM, DN_LOGIN_DENIED, reason, 0, 0, nullptr};
  SendDataNet(net, kServerRole, &entry.link, &refusal);
  if (reason == kReasonInvalid) CountFailedLogin(net, address);
  ClosePending(net, entry);
}

// The number of login slots an address holds.
int SlotsHeldBy(const scInternalNetwork& net, Uint32 address) {
  int held = 0;
  for (const sPendingLogin& entry : net.pending) held += entry.link.socket && entry.IP == address ? 1 : 0;
  return held;
}

// A login slot for a connection from `address`: a free one; else, when the table is full,
// the oldest slot of the address holding the most (at least two, and more than `address`
// holds), whose connection is closed, so that one address cannot keep the others out;
// else null.
sPendingLogin* FreeLoginSlot(scInternalNetwork& net, Uint32 address) {
  sPendingLogin* greediest = nullptr;
  int most = 1;
  for (sPendingLogin& entry : net.pending) {
    if (!entry.link.socket) return &entry;
    const int held = SlotsHeldBy(net, entry.IP);
    if (held > most || (held == most && greediest && greediest->IP == entry.IP && Earlier(entry.since, greediest->since))) {
      greediest = &entry;
      most = held;
    }
  }
  if (!greediest || most <= SlotsHeldBy(net, address)) return nullptr;
  const Uint32 evicted = greediest->IP;
  NetLog(net, 2, kTooManyPending, Octet(evicted, 0), Octet(evicted, 1), Octet(evicted, 2), Octet(evicted, 3));
  ClosePending(net, *greediest);
  return greediest;
}

// Takes one connection waiting on the listening socket into the pending table (or turns
// it away); false when none was waiting.
bool AcceptConnection(scInternalNetwork& net) {
  TCPsocket socket;
  Uint32 address;
  {
    ScopedLock lock(net.socketLock);
    socket = SDLNet_TCP_Accept(net.listener);
    address = PeerAddress(socket);
  }
  if (!socket) return false;
  sPendingLogin* free = FreeLoginSlot(net, address);
  const bool throttled = IsThrottled(net, address);
  if (throttled || !free) {
    NetLog(net, 2, throttled ? kThrottled : kTooManyPending, Octet(address, 0), Octet(address, 1),
           Octet(address, 2), Octet(address, 3));
    ScopedLock lock(net.socketLock);
    SDLNet_TCP_Close(socket);
    return true;
  }
  free->link.socket = socket;
  free->IP = address;
  free->since = Now();
  UpdateSocketSet(net);
  return true;
}

void ServePendingLogins(scInternalNetwork& net);

// Whether every waiting-login slot is taken.
bool LoginSlotsFull(const scInternalNetwork& net) {
  for (const sPendingLogin& entry : net.pending)
    if (!entry.link.socket) return false;
  return true;
}

// Accepts every connection waiting; when the slots fill up, the logins that have arrived
// are answered first, so that a burst of connections logging in at once all get in.
void AcceptConnections(scInternalNetwork& net) {
  for (int i = 0; i < kListenBacklog; ++i) {
    if (LoginSlotsFull(net)) ServePendingLogins(net);
    if (!AcceptConnection(net)) return;
  }
}

// Reads the login requests that have arrived and closes connections past their time.
void ServePendingLogins(scInternalNetwork& net) {
  for (sPendingLogin& entry : net.pending) {
    if (!entry.link.socket) continue;
    if (Now() - entry.since >= kLoginWaitMs) {
      // A hard deadline: bytes dripping in do not buy more time.
      NetLog(net, 2, kLoginTimeout, Octet(entry.IP, 0), Octet(entry.IP, 1), Octet(entry.IP, 2),
             Octet(entry.IP, 3), static_cast<int>(kLoginWaitMs));
      CountFailedLogin(net, entry.IP);
      ClosePending(net, entry);
      continue;
    }
    DataNet request{};  // a read that finds nothing is cheap: every connection is tried
    int error = 0;
    const ReadStep step = ReceiveDataNet(net, kServerRole, &entry.link, &request, &error);
    if (step == ReadStep::kPending) continue;
    if (step == ReadStep::kDone) {
      AnswerLogin(net, entry, request);
      std::free(request.Data);
      continue;
    }
    if (error == kRecvTooLarge) {
      // A request too large to hold a name: refused like any other bad request.
      request.Data = nullptr;
      request.Size = 0;
      AnswerLogin(net, entry, request);
      continue;
    }
    CountFailedLogin(net, entry.IP);
    ClosePending(net, entry);
  }
}

// Pings every client once a second (every client present when the round starts).
void PingRound(ServerPass& pass) {
  scInternalNetwork& net = pass.net;
  const Uint32 now = Now();
  if (now - net.lastPing < kPingPeriodMs) return;
  net.lastPing = now;
  TCPsocket round[kClientSlots];
  const int count = net.clientCount;
  for (int i = 0; i < count; ++i) round[i] = net.clients[i].link.socket;
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < net.clientCount; ++i) {
      sClientSlot& slot = net.clients[i];
      if (slot.link.socket != round[k]) continue;
      slot.pingTime = Now();
      DataNet ping{DN_SYSTEM, DN_PING, 0, 0, 0, nullptr};
      if (SendDataNet(net, kServerRole, &slot.link, &ping) == 0) {
        NetLog(net, 2, kPingFailed, slot.name);
        RemoveClient(net, i, false);
      }
      break;
    }
  }
}

// Whether a request of a client is written to the log: once per kRequestLogPeriodMs, so
// that one client cannot grow the log faster than that; the requests left out in between
// are counted and the count written with the next one.
bool MayLogRequest(ServerPass& pass, sClientSlot& slot) {
  const Uint32 now = Now();
  if (slot.logged && now - slot.loggedAt < kRequestLogPeriodMs) {
    ++slot.unlogged;
    return false;
  }
  if (slot.unlogged > 0) pass.log.Msg(2, kUnlogged, slot.unlogged, slot.name);
  slot.logged = true;
  slot.loggedAt = now;
  slot.unlogged = 0;
  return true;
}

// Builds the clients list into the clients-info table and a wire copy of it; returns N.
// The list goes to the log when `logged`.
int BuildClientsList(ServerPass& pass, std::uint8_t* wire, bool logged) {
  scInternalNetwork& net = pass.net;
  sClientInfo built[kClientSlots];
  const int count = net.clientCount;
  for (int i = 0; i < count; ++i) {
    const sClientSlot& slot = net.clients[i];
    sClientInfo& info = built[i];
    std::memcpy(info.szName, slot.name, kNameSize);
    info.IP = slot.IP;
    info.iLatency = slot.samples[slot.position - 1];
    int sum = 0;
    for (int sample : slot.samples) sum += sample;
    info.iLatencyAvg = sum / kLatencySamples;
    PutClientInfo(wire + i * kClientInfoSize, info);
  }
  {
    // The whole table: records of clients gone must not stay behind the list.
    ScopedLock lock(net.clientsInfoLock);
    for (int i = 0; i < kClientSlots; ++i) net.clientsInfo[i] = i < count ? built[i] : sClientInfo{};
  }
  for (int i = 0; i < count && logged; ++i) {
    const sClientInfo& info = built[i];
    pass.log.Msg(2, kClientLine, info.szName, Octet(info.IP, 0), Octet(info.IP, 1), Octet(info.IP, 2),
                 Octet(info.IP, 3), info.iLatency, info.iLatencyAvg);
  }
  return count;
}

// Answers a clients-list request with the list, to the requester only.
void AnswerClientsInfo(ServerPass& pass, int i, DataNet& record) {
  sClientSlot& slot = pass.net.clients[i];
  const bool logged = MayLogRequest(pass, slot);
  if (logged) pass.log.Msg(2, kRequestedInfo, slot.name);
  std::uint8_t wire[kClientSlots * kClientInfoSize];
  const int count = BuildClientsList(pass, wire, logged);
  if (count < 1) return;
  DataNet reply = record;
  reply.Size = static_cast<Uint32>(count * kClientInfoSize);
  reply.Data = reinterpret_cast<char*>(wire);
  SendToClients(pass.net, reply, kEveryone, i);
}

// Adds a ping round trip to client i's latency samples.
void RecordLatency(sClientSlot& slot) {
  if (slot.position == kLatencySamples) slot.position = 0;
  slot.samples[slot.position] = static_cast<int>(Now() - slot.pingTime);
  slot.position += 1;
}

// Relays user data of client i, through the CoreServer callback when one is installed.
void RelayUserData(ServerPass& pass, int i, DataNet& record) {
  scInternalNetwork& net = pass.net;
  const char* name = net.clients[i].name;
  if (!record.Data || record.Size == 0) {
    // Every client drops its connection on user data without a payload: pass none on.
    if (MayLogRequest(pass, net.clients[i])) pass.log.Msg(2, kNoPayload, name);
    return;
  }
  const Tessarix_CoreServerCallback callback = net.callback.load();
  if (!callback) {
    record.Cmd = DN_DATA;
    pass.log.Msg(5, kRelaying, name, static_cast<int>(record.Size));
    SendToClients(net, record, i);
    return;
  }
  const int verdict = callback(record.Data, static_cast<int>(record.Size));
  if (verdict == 1) {
    pass.log.Msg(5, kValidated, name);
    record.Cmd = DN_DATA_VALIDATED;
    SendToClients(net, record, kEveryone, i);
    record.Cmd = DN_DATA;
    SendToClients(net, record, i);
  } else if (verdict == 0) {
    pass.log.Msg(5, kDenied, name);
    record.Cmd = DN_DATA_DENIED;
    SendToClients(net, record, kEveryone, i);
  } else {
    pass.log.Msg(0, kUnknownVerdict, verdict);
  }
}

// Handles one DataNet from client i; returns false when client i was removed.
bool HandleClientDataNet(ServerPass& pass, int i, DataNet& record) {
  scInternalNetwork& net = pass.net;
  sClientSlot& slot = net.clients[i];
  if (record.Type == DN_USER) {
    RelayUserData(pass, i, record);
    return true;
  }
  if (record.Type != DN_SYSTEM) {
    RemoveClient(net, i, true);
    return false;
  }
  switch (record.Cmd) {
    case DN_CLIENTS_INFO:
      AnswerClientsInfo(pass, i, record);
      return true;
    case DN_CLIENT_OUT:
      pass.log.Msg(2, kRequestedQuit, slot.name);
      RemoveClient(net, i, true);
      return false;
    case DN_KILL:
      pass.log.Msg(2, kRequestedClose, slot.name);
      net.stopServer = true;
      return true;
    case DN_PING:
      RecordLatency(slot);
      return true;
    default:
      net.stopServer = true;
      pass.errorCode = (record.Cmd + 100) % 256;
      return true;
  }
}

// Serves each logged-in client: one read when its socket has bytes, then the whole
// DataNets read so far, up to a burst per pass. A client whose read fails, or whose
// DataNet stays incomplete too long, is removed.
void ServeClients(ServerPass& pass) {
  scInternalNetwork& net = pass.net;
  pass.moreBuffered = false;
  for (int i = 0; i < net.clientCount; ++i) {
    sClientSlot& slot = net.clients[i];
    DataNet record{};
    ReadStep step = SDLNet_SocketReady(slot.link.socket) ? ReceiveDataNet(net, kServerRole, &slot.link, &record)
                                                          : TakeBufferedDataNet(net, kServerRole, &slot.link, &record);
    bool removed = false;
    for (int served = 0; step == ReadStep::kDone; ++served) {
      net.lastRecord = record;
      net.lastRecord.Data = nullptr;
      removed = !HandleClientDataNet(pass, i, record);
      std::free(record.Data);
      if (removed || net.stopServer) break;
      if (served + 1 == kBurstPerPass) {
        pass.moreBuffered = true;
        break;
      }
      step = TakeBufferedDataNet(net, kServerRole, &slot.link, &record);
    }
    if (removed) {
      --i;
      continue;
    }
    if (step == ReadStep::kFailed) {
      net.lastRecord = record;
      RemoveClient(net, i--, false);
    } else if (step == ReadStep::kPending && slot.link.StalledFor(Now(), kPayloadWaitMs)) {
      NetLog(net, 2, kPayloadTimeout, slot.name, static_cast<int>(kPayloadWaitMs));
      RemoveClient(net, i--, false);
    }
  }
}

// Writes what each client's socket takes of its outbox; a client whose connection failed,
// or whose outbox has not emptied within kSendWaitMs, is removed. True when some outbox
// still holds bytes.
bool FlushClients(scInternalNetwork& net) {
  bool behind = false;
  for (int i = 0; i < net.clientCount; ++i) {
    sClientSlot& slot = net.clients[i];
    if (FlushOutbox(slot.link) == 0 && !slot.link.BehindFor(Now(), kSendWaitMs)) {
      behind = behind || slot.link.behind;
      continue;
    }
    NetLog(net, 0, kSendToFailed, slot.name);
    RemoveClient(net, i--, false);
  }
  return behind;
}

// Closes the server: every client gets a kill signal, then the sockets go.
void CloseServer(scInternalNetwork& net) {
  while (net.clientCount > 0) RemoveClient(net, 0, true);
  for (sPendingLogin& entry : net.pending) {
    ScopedLock lock(net.socketLock);
    entry.link.Close();
    entry = sPendingLogin{};
  }
  {
    ScopedLock lock(net.socketLock);
    if (net.serverSet) SDLNet_FreeSocketSet(net.serverSet);
    net.serverSet = nullptr;
    if (net.listener) SDLNet_TCP_Close(net.listener);
    net.listener = nullptr;
  }
  NetLog(net, 2, "%s", kServerClosedNetwork);
  net.serverRunning = 0;
}

// The server thread: waits for activity, pings, accepts, serves, until told to stop.
int ServerThread(void* data) {
  scInternalNetwork& net = *static_cast<scInternalNetwork*>(data);
  {
    Tessarix_ILogSystem threadLog;
    OpenThreadLog(net, threadLog, kServerThreadLog, kServerThreadTitle);
    ServerPass pass{net, threadLog};
    net.stopServer = false;
    net.socketSetBroken = false;
    net.lastRecord = DataNet{};
    net.lastPing = Now();
    while (!net.stopServer && net.serverRunning) {
      const Uint32 wait = pass.moreBuffered ? 0 : pass.outboxesBehind ? kBehindWaitMs : kSocketWaitMs;
      const int ready = SDLNet_CheckSockets(net.serverSet, wait);
      if (ready < 0) {
        pass.errorCode = kSocketWaitFailed;
        break;
      }
      PingRound(pass);
      if (ready > 0 && SDLNet_SocketReady(net.listener)) AcceptConnections(net);
      ServePendingLogins(net);
      ServeClients(pass);
      pass.outboxesBehind = FlushClients(net);
      if (net.socketSetBroken) {
        pass.errorCode = kSocketWaitFailed;
        break;
      }
    }
    if (pass.errorCode != 0) {
      threadLog.Msg(2, kInternalFailure, pass.errorCode);
      DumpDataNet(net, net.lastRecord);
    }
    CloseServer(net);
    threadLog.Msg(2, "%s", kServerClosedThread);
  }
  net.serverThreadAlive = false;
  return 0;
}

// Writes the failure message of CreateServer and releases what it had opened.
unsigned char FailCreateServer(scInternalNetwork& net, unsigned short port, unsigned char wait, int error,
                               const char* text) {
  MainLog(net, 2, kCreateFailed, port, 0, wait, error, text);
  ScopedLock lock(net.socketLock);
  if (net.serverSet) SDLNet_FreeSocketSet(net.serverSet);
  net.serverSet = nullptr;
  if (net.listener) SDLNet_TCP_Close(net.listener);
  net.listener = nullptr;
  return 0;
}

// The server's own address: the machine's host name resolved, as a host-order number.
Uint32 OwnAddress(const char* hostName, unsigned short port) {
  IPaddress own{};
  if (!hostName || SDLNet_ResolveHost(&own, hostName, port) != 0) return 0;
  return HostOrder(own);
}

// Opens the listening socket (with a wide backlog) and writes the server's lines to the
// network log; 0 or the CreateServer error.
int OpenListener(scInternalNetwork& net, unsigned short port) {
  net.serverPort = port;
  IPaddress any{};
  char hostName[kHostNameSize] = {};
  bool resolved;
  {
    ScopedLock lock(net.socketLock);
    resolved = SDLNet_ResolveHost(&any, nullptr, port) == 0;
    if (resolved) {
      if (!tsx::platform::LocalHostName(hostName, kHostNameSize)) hostName[0] = '\0';
      net.listener = SDLNet_TCP_Open(&any);
      if (net.listener) net.serverAddress = OwnAddress(hostName[0] ? hostName : nullptr, port);
    }
  }
  if (!resolved) return kErrResolve;
  if (!net.listener) return kErrOpen;
  tsx::platform::WidenBacklog(net.listener, kListenBacklog);
  const Uint32 own = net.serverAddress;
  NetLog(net, 2, kInfoVersion, kServerVersion);
  NetLog(net, 2, kInfoAddress, Octet(own, 0), Octet(own, 1), Octet(own, 2), Octet(own, 3));
  NetLog(net, 2, kInfoHostName, hostName[0] ? hostName : "N/A");
  NetLog(net, 2, kInfoPort, port);
  return 0;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

namespace tsx::net {

// Opens the listening socket and starts the server thread; 1 on success.
unsigned char StartServer(scInternalNetwork& net, unsigned short port, unsigned int password, unsigned char wait) {
  JoinFinishedThread(net.serverThread, net.serverThreadAlive);
  // A thread whose server has closed is on its way out (a client asked to close the server):
  // wait for it rather than refuse, since the game already sees no server running.
  if (net.serverThread && !net.serverRunning) {
    SDL_WaitThread(net.serverThread, nullptr);
    net.serverThread = nullptr;
  }
  if (net.serverThread) return 0;
  if (!net.initialised) return FailCreateServer(net, port, wait, kErrNotInit, kNotInitText);
  const int listenError = OpenListener(net, port);
  if (listenError != 0) return FailCreateServer(net, port, wait, listenError, SDL_GetError());
  {
    ScopedLock lock(net.socketLock);
    net.serverSet = SDLNet_AllocSocketSet(1);
  }
  if (!net.serverSet) return FailCreateServer(net, port, wait, kErrSet, SDL_GetError());
  if (SDLNet_TCP_AddSocket(net.serverSet, net.listener) < 1)
    return FailCreateServer(net, port, wait, kErrAdd, SDL_GetError());
  net.password = password;
  for (sClientSlot& slot : net.clients) slot = sClientSlot{};
  net.clientCount = 0;
  net.serverRunning = 1;
  net.serverThreadAlive = true;
  net.serverThread = SDL_CreateThread(ServerThread, &net);
  if (!net.serverThread) {
    net.serverRunning = 0;
    net.serverThreadAlive = false;
    return FailCreateServer(net, port, wait, kErrThread, SDL_GetError());
  }
  if (wait) {
    SDL_WaitThread(net.serverThread, nullptr);
    net.serverThread = nullptr;
  }
  return 1;
}

// Lowers the server flag and waits for the thread to close the server.
void StopServer(scInternalNetwork& net) {
  net.serverRunning = 0;
  if (net.serverThread) SDL_WaitThread(net.serverThread, nullptr);
  net.serverThread = nullptr;
}

}  // namespace tsx::net
