// netplay.cpp - lockstep over the kit's network layer: the host lets in one player and
// refuses the rest, both sides agree an input delay from the measured round trip, frames
// of keys travel as user data relayed by the host's server, every wait is bounded.
//
// Messages (user data; integers little-endian; "token" is the game's, from the welcome):
//   'K' token(4) frame(4) count(1) keys (key symbol in 2 bytes, pressed in 1)   keys of a frame
//   'W' token(4) length(1) player's login, host's login       the host lets that player in
//   'F' login                                                  the host refuses that login
//   'P' token(4) number(1)  /  'Q' token(4) number(1)          ping from the host, its answer
//   'S' token(4) delay(1) round trip(2)                        the input delay, the game starts
//
// Depends on: tessarix.h (INetwork, ILogSystem), replay.h, player.h.
// Build settings: none.

#include "netplay.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "player.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kKeysTag = 'K';
constexpr char kWelcomeTag = 'W';
constexpr char kFullTag = 'F';
constexpr char kPingTag = 'P';
constexpr char kAnswerTag = 'Q';
constexpr char kStartTag = 'S';
constexpr size_t kKeysHeader = 10;  // tag, token, frame, count
constexpr size_t kKeySize = 3;
constexpr char kLogMode = 2;  // the network's logs go to their files
constexpr char kLocalHost[] = "127.0.0.1";
constexpr Uint32 kLingerMilliseconds = 2000;
constexpr Uint32 kPollMilliseconds = 1;
constexpr Uint32 kWaitPollMilliseconds = 10;
constexpr int kMostMessagesPerPoll = 64;
constexpr int kRoundTripSamples = 3;
constexpr Uint32 kLogicMilliseconds = 1000 / LOGIC_RATE;
constexpr size_t kLongestLogin = 15;
constexpr char kCancelledText[] = "attempt to connect to server was cancelled by ESCAPE key";

// ---- Internal helpers ----------------------------------------------------

// Milliseconds of real time since `start`.
Uint32 Since(Uint32 start) { return SDL_GetTicks() - start; }

// True when the player closed the window or pressed Escape while the game connects or waits.
bool PlayerGaveUp() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return true;
  }
  return false;
}

// True when an Escape press or a closed window waits in the queue; the events stay there
// for the game's own loop.
bool LeaveRequested() {
  SDL_PumpEvents();
  SDL_Event events[32];
  if (SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_QUITMASK) > 0) return true;
  const int presses = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_KEYDOWNMASK);
  for (int i = 0; i < presses; ++i)
    if (events[i].key.keysym.sym == SDLK_ESCAPE) return true;
  return false;
}

// The login name of the host's own player, kept apart from the names others may choose.
std::string HostLoginName(const std::string& name) { return ("@" + name).substr(0, kLongestLogin); }

// Four bytes of a number, little-endian, and back.
std::string Bytes32(Uint32 value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}
Uint32 Read32(const std::string& bytes, size_t at) {
  Uint32 value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return value;
}

// A nonzero token for a game.
Uint32 NewToken() {
  std::random_device random;
  Uint32 token = 0;
  while (token == 0) token = random();
  return token;
}

// The length of a file in bytes (0 when it cannot be read).
std::streamoff FileLength(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  return file ? static_cast<std::streamoff>(file.tellg()) : 0;
}

// The text of a file from `offset` on.
std::string FileTextFrom(const std::string& path, std::streamoff offset) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "";
  file.seekg(offset);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the network layer's Quit, but ends the program with `status` when it has not
// returned within kLeaveMilliseconds: leaving a game never hangs on the network.
void QuitWithin(int status) {
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (wake.wait_for(lock, std::chrono::milliseconds(kLeaveMilliseconds), [&] { return done; })) return;
    std::fprintf(stderr, "mazeblast: the network did not close within %u s; leaving without it\n",
                 unsigned(kLeaveMilliseconds / 1000));
    std::fflush(nullptr);
    _exit(status);
  });
  INetwork->Quit();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  wake.notify_one();
  watch.join();
}

}  // namespace

// One thing the network layer handed over: its command and its payload.
struct NetPlay::Message {
  unsigned char command;
  std::string bytes;
};

// ---- Internal helpers (members) -------------------------------------------

// Starts the network layer; false with a message.
bool NetPlay::Start(std::string* error) {
  if (INetwork->Init(kLogMode) != 1) {
    *error = std::string("the network could not be started (see ") + ILogSystem.GetFileName() + ")";
    return false;
  }
  started = true;
  return true;
}

// Logs in; false with the cause the log gives, or cancelled (no message) by Escape.
bool NetPlay::Connect(const std::string& host, int port, const std::string& name, unsigned int password,
                      std::string* error) {
  const std::string log = ILogSystem.GetFileName();
  const std::streamoff before = log.empty() ? 0 : FileLength(log);
  if (INetwork->ConnectTo(host.c_str(), static_cast<unsigned short>(port), name.c_str(), password) == 1) {
    ownLogin = name;
    return true;
  }
  const std::string said = log.empty() ? "" : FileTextFrom(log, before);
  const std::string address = host + ":" + std::to_string(port);
  cancelled = said.find(kCancelledText) != std::string::npos;
  if (cancelled) return false;
  *error = JoinFailure(said, address, name);
  if (error->empty())
    *error = "cannot join the game at " + address + " (see " + (log.empty() ? "the log" : log) + " for the reason)";
  return false;
}

// Shows a state of the game on the terminal and wherever the game asked.
void NetPlay::Show(const std::string& status) const {
  std::printf("mazeblast: %s\n", status.c_str());
  std::fflush(stdout);
  if (showStatus) showStatus(status);
}

// Sends one message to the others (a lost connection shows up as the game goes on).
void NetPlay::Send(const std::string& bytes) {
  INetwork->SendData(bytes.data(), static_cast<int>(bytes.size()), 0);
}

// Takes everything the network layer holds since the last call.
void NetPlay::Poll() {
  for (int count = 0; count < kMostMessagesPerPoll; ++count) {
    char* data = nullptr;
    unsigned int size = 0;
    const unsigned char command = INetwork->ReceiveData(&data, &size);
    if (command == 0) return;
    Message message{command, data ? std::string(data, size) : std::string()};
    if (data) INetwork->FreeData(data);
    Handle(message);
    if (command == DN_DISCONNECTED) return;
  }
}

// Acts on one message: logins and logouts, the server's end, and the game's own data.
void NetPlay::Handle(const Message& message) {
  const std::string name = message.bytes.substr(0, message.bytes.find('\0'));
  switch (message.command) {
    case DN_DISCONNECTED:
    case DN_KILL: peerGone = true; break;
    case DN_CLIENT_OUT:
      if (!peerLogin.empty() && name == peerLogin) peerGone = true;  // others' leaving is not ours
      break;
    case DN_CLIENT_IN:
      if (!hosting || name == ownLogin || name.empty()) break;
      if (peerLogin.empty()) {
        peerLogin = name;
        Send(std::string(1, kWelcomeTag) + Bytes32(token) + char(name.size()) + name + ownLogin);
      } else if (name != peerLogin) {
        Send(std::string(1, kFullTag) + name);
      }
      break;
    case DN_DATA: HandleData(message.bytes); break;
    default: break;
  }
}

// Acts on the game's own data; what belongs to no game of ours is left alone.
void NetPlay::HandleData(const std::string& bytes) {
  if (bytes.empty()) return;
  const char tag = bytes[0];
  if (tag == kFullTag) {
    if (!hosting && bytes.substr(1) == ownLogin) refused = true;
    return;
  }
  if (tag == kWelcomeTag && !hosting && peerLogin.empty() && bytes.size() > 6) {
    const size_t length = static_cast<unsigned char>(bytes[5]);
    if (bytes.size() > 6 + length && bytes.substr(6, length) == ownLogin) {
      token = Read32(bytes, 1);
      peerLogin = bytes.substr(6 + length);
    }
    return;
  }
  if (bytes.size() < 5 || token == 0 || Read32(bytes, 1) != token) return;  // not our game's
  if (tag == kPingTag && !hosting && bytes.size() == 6) Send(std::string(1, kAnswerTag) + bytes.substr(1));
  if (tag == kAnswerTag && hosting && bytes.size() == 6) pingAnswered = static_cast<unsigned char>(bytes[5]);
  if (tag == kStartTag && !hosting && bytes.size() == 8) {
    inputDelay = std::clamp(int(static_cast<unsigned char>(bytes[5])), kInputDelay, kMostInputDelay);
    roundTrip = static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8;
    nextRemoteFrame = inputDelay;  // the host's keys may follow in this very poll
    startReceived = true;
  }
  if (tag != kKeysTag) return;
  Uint32 keysToken = 0;
  int frame = 0;
  FrameInput keys;
  bool fits = DecodeKeys(bytes.data(), unsigned(bytes.size()), &keysToken, &frame, &keys) && frame == nextRemoteFrame;
  for (const KeyInput& key : keys) fits = fits && Player::IsPlayerKey(1 - localPlayer, SDLKey(key.key));
  if (fits) remoteKeys[nextRemoteFrame++] = std::move(keys);
  else peerBroken = true;
}

// Polls until `done`, at most `limit` ms; false with a message on the time running out, the
// server closing, or the player giving up (no message, `cancelled` set).
bool NetPlay::WaitUntil(const std::function<bool()>& done, Uint32 limit, const char* timeout, std::string* error) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    Poll();
    if (done()) return true;
    if (PlayerGaveUp()) {
      cancelled = true;
      return false;
    }
    if (Since(start) > limit) *error = timeout;
    else if (!INetwork->IsClient()) *error = "the game's server closed the connection";
    if (!error->empty()) return false;
    SDL_Delay(kWaitPollMilliseconds);
  }
}

// Host: waits for the first other login and lets it in (a login that came before the host's
// own is found in the clients list).
bool NetPlay::AdmitPlayer(std::string* error) {
  return WaitUntil(
      [this] {
        sClientInfo* clients = nullptr;
        const int count = INetwork->GetClientsInfo(&clients);
        for (int i = 0; i < count && peerLogin.empty(); ++i) {
          const std::string name = clients[i].szName;
          if (name != ownLogin) Handle({DN_CLIENT_IN, name});
        }
        return !peerLogin.empty();
      },
      kJoinWaitMilliseconds, "nobody joined the game in time", error);
}

// Host: pings the other player a few times; the longest round trip decides the input delay.
bool NetPlay::MeasureRoundTrip(std::string* error) {
  Uint32 longest = 0;
  for (int number = 0; number < kRoundTripSamples; ++number) {
    const Uint32 sent = SDL_GetTicks();
    Send(std::string(1, kPingTag) + Bytes32(token) + char(number));
    if (!WaitUntil([&] { return pingAnswered == number || peerGone; }, kStallMilliseconds,
                   "the other player stopped answering", error))
      return false;
    if (peerGone) {
      *error = "the other player left the game";
      return false;
    }
    longest = std::max(longest, Since(sent));
  }
  roundTrip = int(std::min<Uint32>(longest, 0xFFFF));
  inputDelay = InputDelayFor(longest);
  nextRemoteFrame = inputDelay;
  Send(std::string(1, kStartTag) + Bytes32(token) + char(inputDelay) + char(roundTrip & 0xFF) + char(roundTrip >> 8));
  return true;
}

// Joiner: waits for the host's welcome (or its refusal) and then for the input delay.
bool NetPlay::WaitToBeLetIn(std::string* error) {
  if (!WaitUntil([this] { return !peerLogin.empty() || refused; }, kJoinWaitMilliseconds,
                 "the host did not let you in in time", error))
    return false;
  if (!refused && !WaitUntil([this] { return startReceived || refused || peerGone; }, kStallMilliseconds,
                             "the host stopped answering", error))
    return false;
  if (refused) return false;  // Join names the game that is full
  if (peerGone) *error = "the other player left the game";
  return error->empty();
}

// Tells the terminal and the log that the game starts, with the input delay agreed.
void NetPlay::AnnounceStart() const {
  std::printf("mazeblast: the game starts: input delay %d logic frames for a round trip of %d ms\n", inputDelay,
              roundTrip);
  std::fflush(stdout);
  ILogSystem.Msg(2, " \xB7 [mazeblast] Info: input delay %d logic frames for a round trip of %d ms\n", inputDelay,
                 roundTrip);
}

// ---- Public interface ----------------------------------------------------

// Leaves whatever game is still open.
NetPlay::~NetPlay() { Leave(); }

// Serves a game on the port, logs in as player 1, lets player 2 in and agrees the input delay.
bool NetPlay::Host(int port, const std::string& name, unsigned int password, std::string* error) {
  hosting = true;
  localPlayer = 0;
  token = NewToken();
  if (!Start(error)) return false;
  if (INetwork->CreateServer(static_cast<unsigned short>(port), password, 0) != 1) {
    *error = "cannot serve a game on port " + std::to_string(port) + " (is it in use?)";
    return false;
  }
  if (!Connect(kLocalHost, port, HostLoginName(name), password, error)) {
    if (!cancelled) *error = "cannot log into the game's own server on port " + std::to_string(port);
    return false;
  }
  Show("waiting for a player on port " + std::to_string(port) + " (Escape stops)");
  if (!AdmitPlayer(error)) return false;
  Show("'" + peerLogin + "' joined; measuring the connection");
  if (!MeasureRoundTrip(error)) return false;
  AnnounceStart();
  return true;
}

// Logs into the game on host:port as player 2 and waits to be let in.
bool NetPlay::Join(const std::string& host, int port, const std::string& name, unsigned int password,
                   std::string* error) {
  localPlayer = 1;
  const std::string address = host + ":" + std::to_string(port);
  if (name.empty() || name.size() > kLongestLogin) {
    *error = "the name '" + name + "' does not do: a name has 1 to " + std::to_string(kLongestLogin) + " characters";
    return false;
  }
  if (!Start(error)) return false;
  Show("connecting to " + address + " (Escape cancels)");
  if (!Connect(host, port, name, password, error)) return false;
  Show("connected to " + address + "; waiting for the host to let you in");
  if (!WaitToBeLetIn(error)) {
    if (refused) *error = "game full: two players are already playing at " + address;
    return false;
  }
  AnnounceStart();
  return true;
}

// Leaves the game; after a finished game the host lets the other side finish first.
void NetPlay::Leave(bool finished, int status) {
  if (!started) return;
  started = false;
  if (hosting && finished) {
    const Uint32 start = SDL_GetTicks();
    while (!peerGone && INetwork->IsServer() && Since(start) < kLingerMilliseconds) {
      Poll();
      SDL_Delay(kPollMilliseconds);
    }
  } else if (!hosting && INetwork->IsClient()) {
    INetwork->QueryKillClient();
  }
  QuitWithin(status);
}

// Sends this side's keys for frame + the input delay, once per frame.
bool NetPlay::SendKeys(int frame, const FrameInput& keys, std::string* error) {
  if (frame < nextSentFrame) return true;
  localKeys[frame + inputDelay] = keys;
  nextSentFrame = frame + 1;
  const std::string message = EncodeKeys(token, frame + inputDelay, keys);
  if (INetwork->SendData(message.data(), static_cast<int>(message.size()), 0) != 1) {
    *error = "the connection to the other player was lost";
    return false;
  }
  return true;
}

// The keys of logic frame `frame` for both players, player 1's first.
bool NetPlay::ReceiveKeys(int frame, FrameInput* both, std::string* error) {
  const Uint32 start = SDL_GetTicks();
  while (frame >= inputDelay && !remoteKeys.count(frame)) {
    Poll();
    if (remoteKeys.count(frame)) break;
    if (peerBroken) *error = "the other player sent something that is not a frame of keys";
    else if (peerGone) *error = "the other player left the game";
    else if (Since(start) > kStallMilliseconds) *error = "the other player stopped answering";
    if (!error->empty() || LeaveRequested()) return false;
    SDL_Delay(kPollMilliseconds);
  }
  FrameInput mine = std::move(localKeys[frame]), theirs = std::move(remoteKeys[frame]);
  localKeys.erase(frame);
  remoteKeys.erase(frame);
  *both = localPlayer == 0 ? mine : theirs;
  const FrameInput& second = localPlayer == 0 ? theirs : mine;
  both->insert(both->end(), second.begin(), second.end());
  return true;
}

// SendKeys, then ReceiveKeys.
bool NetPlay::Exchange(int frame, const FrameInput& keys, FrameInput* both, std::string* error) {
  return SendKeys(frame, keys, error) && ReceiveKeys(frame, both, error);
}

// The input delay for a round trip: half of it one way, in whole logic frames, plus one.
int NetPlay::InputDelayFor(Uint32 roundTripMilliseconds) {
  const Uint32 oneWay = roundTripMilliseconds / 2;
  const int frames = int((oneWay + kLogicMilliseconds - 1) / kLogicMilliseconds) + 1;
  return std::clamp(frames, kInputDelay, kMostInputDelay);
}

// Why joining failed, from the error number of ConnectTo's last error line in the log.
std::string NetPlay::JoinFailure(const std::string& logText, const std::string& address, const std::string& name) {
  const size_t call = logText.rfind("[INetwork->ConnectTo(");
  const size_t at = call == std::string::npos ? call : logText.find("] Error(", call);
  if (at == std::string::npos) return "";
  const int number = std::atoi(logText.c_str() + at + 8);
  switch (number) {
    case 3: return "the name '" + name + "' does not do: a name has 1 to 15 characters";
    case 5: return "no computer called '" + address.substr(0, address.rfind(':')) + "' was found";
    case 6: return "nobody is serving a game at " + address;
    case 9: return "the game at " + address + " refused the name '" + name + "'";
    case 10: return "the name '" + name + "' is taken in the game at " + address + "; choose another";
    case 11: return "game full: the game at " + address + " takes nobody else";
    case 12: return "wrong password for the game at " + address;
    case 8: case 13: case 14: case 15: case 16: return address + " did not answer the login as a game does";
    default: return "";
  }
}

// The bytes of one frame's keys as they travel.
std::string NetPlay::EncodeKeys(Uint32 token, int frame, const FrameInput& keys) {
  std::string out = std::string(1, kKeysTag) + Bytes32(token) + Bytes32(Uint32(frame));
  const size_t count = keys.size() < kMostKeysPerFrame ? keys.size() : kMostKeysPerFrame;
  out += static_cast<char>(count);
  for (size_t k = 0; k < count; ++k) {
    out += static_cast<char>(keys[k].key & 0xFF);
    out += static_cast<char>(keys[k].key >> 8);
    out += static_cast<char>(keys[k].press ? 1 : 0);
  }
  return out;
}

// Reads one frame's keys; false when the bytes are not exactly that.
bool NetPlay::DecodeKeys(const char* data, unsigned int size, Uint32* token, int* frame, FrameInput* keys) {
  if (!data || size < kKeysHeader || data[0] != kKeysTag) return false;
  const std::string bytes(data, size);
  const Uint32 number = Read32(bytes, 5);
  const size_t count = static_cast<unsigned char>(bytes[9]);
  if (number > 0x7FFFFFFF || size != kKeysHeader + count * kKeySize) return false;
  keys->clear();
  for (size_t k = 0; k < count; ++k) {
    const size_t at = kKeysHeader + k * kKeySize;
    const Uint32 key = Uint32(static_cast<unsigned char>(bytes[at])) | Uint32(static_cast<unsigned char>(bytes[at + 1])) << 8;
    const unsigned char press = static_cast<unsigned char>(bytes[at + 2]);
    if (key == 0 || key >= SDLK_LAST || press > 1) return false;
    keys->push_back({static_cast<Uint16>(key), press == 1});
  }
  *token = Read32(bytes, 1);
  *frame = static_cast<int>(number);
  return true;
}
