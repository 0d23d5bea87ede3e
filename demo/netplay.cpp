// netplay.cpp - lockstep over the kit's network layer: frames of keys as user data relayed
// by the host's server, a bounded wait for the other side, and an orderly leave.
//
// A frame of keys travels as 'K', the frame number (4 bytes), the key count (1 byte) and
// the keys (key symbol in 2 bytes, pressed in 1); integers little-endian.
//
// Depends on: tessarix.h (INetwork), replay.h, player.h.
// Build settings: none.

#include "netplay.h"

#include <cstdio>

#include "player.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kKeysTag = 'K';
constexpr size_t kKeysHeader = 6;  // tag, frame, count
constexpr size_t kKeySize = 3;
constexpr char kLogMode = 2;  // the network's logs go to their files
constexpr char kLocalHost[] = "127.0.0.1";
constexpr Uint32 kLingerMilliseconds = 2000;
constexpr Uint32 kPollMilliseconds = 1;
constexpr int kMostMessagesPerPoll = 64;

// ---- Internal helpers ----------------------------------------------------

// Milliseconds of real time since `start`.
Uint32 Since(Uint32 start) { return SDL_GetTicks() - start; }

// True when the player closed the window or pressed Escape while the game waits.
bool PlayerGaveUp() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return true;
  }
  return false;
}

// The login name of the host's own player, kept apart from the names others may choose.
std::string HostLoginName(const std::string& name) { return ("@" + name).substr(0, 15); }

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// Starts the network layer; false with a message.
bool NetPlay::Start(std::string* error) {
  if (INetwork->Init(kLogMode) != 1) {
    *error = "the network could not be started (see mazeblast.log)";
    return false;
  }
  started = true;
  return true;
}

// Takes everything the other side sent since the last call.
void NetPlay::Poll() {
  for (int message = 0; message < kMostMessagesPerPoll; ++message) {
    char* data = nullptr;
    unsigned int size = 0;
    const unsigned char command = INetwork->ReceiveData(&data, &size);
    if (command == 0) return;
    if (command == DN_DISCONNECTED || command == DN_KILL || command == DN_CLIENT_OUT) peerGone = true;
    if (command == DN_CLIENT_IN) peerJoined = true;
    if (command == DN_DATA) {
      int frame = 0;
      FrameInput keys;
      bool fits = DecodeKeys(data, size, &frame, &keys) && frame == nextRemoteFrame;
      for (const KeyInput& key : keys) fits = fits && Player::IsPlayerKey(1 - localPlayer, SDLKey(key.key));
      if (fits) remoteKeys[nextRemoteFrame++] = std::move(keys);
      else peerBroken = true;
    }
    if (data) INetwork->FreeData(data);
    if (command == DN_DISCONNECTED) return;
  }
}

// Waits until both players are logged in, whoever came first; false with a message when the
// other does not come. (Keys sent before the other side is logged in would reach nobody.)
bool NetPlay::WaitForPeer(std::string* error) {
  const Uint32 start = SDL_GetTicks();
  while (!peerJoined) {
    Poll();
    sClientInfo* clients = nullptr;
    if (INetwork->GetClientsInfo(&clients) >= 2) peerJoined = true;
    if (peerJoined) break;
    if (Since(start) > kJoinWaitMilliseconds) *error = "nobody joined the game in time";
    else if (PlayerGaveUp()) *error = "stopped waiting for the other player";
    else if (!INetwork->IsClient()) *error = "the game's server closed the connection";
    if (!error->empty()) return false;
    SDL_Delay(10);
  }
  peerGone = false;
  return true;
}

// ---- Public interface ----------------------------------------------------

// Leaves whatever game is still open.
NetPlay::~NetPlay() { Leave(); }

// Serves a game on the port, logs in as player 1 and waits for player 2.
bool NetPlay::Host(int port, const std::string& name, unsigned int password, std::string* error) {
  hosting = true;
  localPlayer = 0;
  if (!Start(error)) return false;
  if (INetwork->CreateServer(static_cast<unsigned short>(port), password, 0) != 1) {
    *error = "cannot serve a game on port " + std::to_string(port) + " (is it in use?)";
    return false;
  }
  if (INetwork->ConnectTo(kLocalHost, static_cast<unsigned short>(port), HostLoginName(name).c_str(), password) != 1) {
    *error = "cannot log into the game's own server on port " + std::to_string(port);
    return false;
  }
  std::printf("mazeblast: waiting for player 2 on port %d\n", port);
  std::fflush(stdout);
  return WaitForPeer(error);
}

// Logs into the game on host:port as player 2.
bool NetPlay::Join(const std::string& host, int port, const std::string& name, unsigned int password,
                   std::string* error) {
  localPlayer = 1;
  if (!Start(error)) return false;
  if (INetwork->ConnectTo(host.c_str(), static_cast<unsigned short>(port), name.c_str(), password) != 1) {
    *error = "cannot join the game at " + host + ":" + std::to_string(port) +
             " (no game there, a wrong password, or the name is taken; see mazeblast.log)";
    return false;
  }
  return WaitForPeer(error);
}

// Leaves the game; after a finished game the host lets the other side finish first.
void NetPlay::Leave(bool finished) {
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
  INetwork->Quit();
}

// The keys of logic frame `frame` for both players, player 1's first.
bool NetPlay::Exchange(int frame, const FrameInput& keys, FrameInput* both, std::string* error) {
  localKeys[frame + kInputDelay] = keys;
  const std::string message = EncodeKeys(frame + kInputDelay, keys);
  if (INetwork->SendData(message.data(), static_cast<int>(message.size()), 0) != 1) {
    *error = "the connection to the other player was lost";
    return false;
  }
  const Uint32 start = SDL_GetTicks();
  while (frame >= kInputDelay && !remoteKeys.count(frame)) {
    Poll();
    if (remoteKeys.count(frame)) break;
    if (peerBroken) *error = "the other player sent something that is not a frame of keys";
    else if (peerGone) *error = "the other player left the game";
    else if (Since(start) > kStallMilliseconds) *error = "the other player stopped answering";
    if (!error->empty()) return false;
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

// The bytes of one frame's keys as they travel.
std::string NetPlay::EncodeKeys(int frame, const FrameInput& keys) {
  std::string out(1, kKeysTag);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((Uint32(frame) >> (8 * i)) & 0xFF);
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
bool NetPlay::DecodeKeys(const char* data, unsigned int size, int* frame, FrameInput* keys) {
  if (!data || size < kKeysHeader || data[0] != kKeysTag) return false;
  const auto byte = [data](size_t at) { return Uint32(static_cast<unsigned char>(data[at])); };
  const Uint32 number = byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
  const size_t count = byte(5);
  if (number > 0x7FFFFFFF || size != kKeysHeader + count * kKeySize) return false;
  keys->clear();
  for (size_t k = 0; k < count; ++k) {
    const size_t at = kKeysHeader + k * kKeySize;
    const Uint32 key = byte(at) | byte(at + 1) << 8;
    if (key == 0 || key >= SDLK_LAST || byte(at + 2) > 1) return false;
    keys->push_back({static_cast<Uint16>(key), byte(at + 2) == 1});
  }
  *frame = static_cast<int>(number);
  return true;
}
