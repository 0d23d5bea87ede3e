// netplay.h - a game of two over the kit's network layer, in lockstep: each side sends the
// keys of its own player for a logic frame a little ahead (the input delay), and runs a
// logic frame only once it holds both players' keys for it, so both play the same game.
//
// The host runs the server and logs into it as player 1; the other side logs in as player 2.
// A peer that leaves, drops the connection or stops sending ends the game with a message.
//
// Depends on: tessarix.h (INetwork), replay.h (FrameInput), player.h (the players' keys).
// Build settings: none.

#pragma once

#include <map>
#include <string>

#include "replay.h"

// ---- Types and constants -------------------------------------------------

// Logic frames between a key and the frame it acts in.
constexpr int kInputDelay = 2;
// How long a side waits for the other's keys before it gives up (real milliseconds).
constexpr Uint32 kStallMilliseconds = 5000;
// How long a side waits for the other player to log in (real milliseconds).
constexpr Uint32 kJoinWaitMilliseconds = 60000;

// ---- Public interface ----------------------------------------------------

class NetPlay {
 public:
  NetPlay() = default;
  ~NetPlay();
  NetPlay(const NetPlay&) = delete;
  NetPlay& operator=(const NetPlay&) = delete;

  // Serves a game on the port, logs in as player 1 and waits for player 2; false with a message.
  bool Host(int port, const std::string& name, unsigned int password, std::string* error);
  // Logs into the game on host:port as player 2; false with a message.
  bool Join(const std::string& host, int port, const std::string& name, unsigned int password, std::string* error);
  // Leaves the game; after a game played to its end the host first lets the other side
  // finish (for a moment), so that the last keys it relays still arrive.
  void Leave(bool finished = false);

  // The player this side plays: 0 for the host, 1 for the other.
  int LocalPlayer() const { return localPlayer; }
  // The keys of logic frame `frame` for both players, player 1's first: sends this side's
  // `keys` for frame + kInputDelay and waits (bounded) for the other side's keys for
  // `frame`. False with a message when the other side left, broke the connection,
  // stalled or sent something that is not a frame of keys.
  bool Exchange(int frame, const FrameInput& keys, FrameInput* both, std::string* error);

  // The bytes of one frame's keys as they travel, and their reading (false when malformed).
  static std::string EncodeKeys(int frame, const FrameInput& keys);
  static bool DecodeKeys(const char* data, unsigned int size, int* frame, FrameInput* keys);

 private:
  bool Start(std::string* error);
  void Poll();
  bool WaitForPeer(std::string* error);

  bool started = false;
  bool hosting = false;
  int localPlayer = 0;
  bool peerJoined = false;   // the other player has logged in (host)
  bool peerGone = false;     // the other side logged out or the connection closed
  bool peerBroken = false;   // the other side sent something that is not a frame of keys
  int nextRemoteFrame = kInputDelay;
  std::map<int, FrameInput> remoteKeys;
  std::map<int, FrameInput> localKeys;
};
