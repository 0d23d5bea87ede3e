// netplay.h - a game of two over the kit's network layer, in lockstep: each side sends the
// keys of its own player for a logic frame a little ahead (the input delay), and runs a
// logic frame only once it holds both players' keys for it, so both play the same game.
//
// The host runs the server and logs into it as player 1; the first other login is player 2.
// The host welcomes player 2 with the game's token, measures the round trip and sends the
// input delay both sides use; a later login is told the game is full. Only the other
// player's leaving, a dropped connection or silence ends the game, with a message.
//
// Depends on: tessarix.h (INetwork, ILogSystem), replay.h (FrameInput), player.h (the keys).
// Build settings: none.

#pragma once

#include <functional>
#include <map>
#include <string>

#include "replay.h"

// ---- Types and constants -------------------------------------------------

// The least input delay: logic frames between a key and the frame it acts in.
constexpr int kInputDelay = 2;
// The most input delay the round trip can ask for.
constexpr int kMostInputDelay = 20;
// How long a side waits for the other's keys or answers before it gives up (real milliseconds).
constexpr Uint32 kStallMilliseconds = 5000;
// How long a side waits for the other player to log in (real milliseconds).
constexpr Uint32 kJoinWaitMilliseconds = 60000;
// How long leaving may wait for the network layer to close before the program ends anyway.
constexpr Uint32 kLeaveMilliseconds = 4000;

// ---- Public interface ----------------------------------------------------

class NetPlay {
 public:
  // Shows a state of the network game to the player ("waiting for a player on port 7777").
  using StatusShower = std::function<void(const std::string& status)>;

  NetPlay() = default;
  ~NetPlay();
  NetPlay(const NetPlay&) = delete;
  NetPlay& operator=(const NetPlay&) = delete;

  // Where the states of connecting and waiting are shown (besides the terminal).
  void ShowStatusWith(StatusShower shower) { showStatus = std::move(shower); }
  // Serves a game on the port, logs in as player 1, waits for player 2 and agrees the input
  // delay with him; false with a message (none when the player cancelled with Escape).
  bool Host(int port, const std::string& name, unsigned int password, std::string* error);
  // Logs into the game on host:port as player 2 and waits to be let in; false with a
  // message naming the cause (none when the player cancelled with Escape).
  bool Join(const std::string& host, int port, const std::string& name, unsigned int password, std::string* error);
  // Leaves the game; after a game played to its end the host first lets the other side
  // finish (for a moment), so that the last keys it relays still arrive. Never waits on the
  // network layer longer than kLeaveMilliseconds: then the program ends with `status`.
  void Leave(bool finished = false, int status = 1);

  // The player this side plays: 0 for the host, 1 for the other.
  int LocalPlayer() const { return localPlayer; }
  // True when the player cancelled connecting or waiting (Escape, a closed window).
  bool Cancelled() const { return cancelled; }
  // The input delay both sides agreed, in logic frames, and the round trip it came from (ms).
  int InputDelay() const { return inputDelay; }
  int RoundTrip() const { return roundTrip; }

  // Sends this side's `keys` for frame + InputDelay(), once per frame; false with a message
  // when the connection is lost.
  bool SendKeys(int frame, const FrameInput& keys, std::string* error);
  // The keys of logic frame `frame` for both players, player 1's first; waits (bounded)
  // for the other side's. False with a message when the other side left, broke the
  // connection, stalled or sent something that is not a frame of keys; false without one
  // when the player asked to leave meanwhile (the Escape or close event stays queued).
  bool ReceiveKeys(int frame, FrameInput* both, std::string* error);
  // SendKeys, then ReceiveKeys.
  bool Exchange(int frame, const FrameInput& keys, FrameInput* both, std::string* error);

  // The input delay for a round trip: the keys of a frame must reach the other side within
  // the delay's logic frames, with one frame to spare.
  static int InputDelayFor(Uint32 roundTripMilliseconds);
  // Why joining failed, from the log text ConnectTo wrote (empty when it says nothing).
  static std::string JoinFailure(const std::string& logText, const std::string& address, const std::string& name);

  // The bytes of one frame's keys as they travel, and their reading (false when malformed).
  static std::string EncodeKeys(Uint32 token, int frame, const FrameInput& keys);
  static bool DecodeKeys(const char* data, unsigned int size, Uint32* token, int* frame, FrameInput* keys);

 private:
  struct Message;
  bool Start(std::string* error);
  bool Connect(const std::string& host, int port, const std::string& name, unsigned int password, std::string* error);
  void Show(const std::string& status) const;
  void Send(const std::string& bytes);
  void Poll();
  void Handle(const Message& message);
  void HandleData(const std::string& bytes);
  bool WaitUntil(const std::function<bool()>& done, Uint32 limit, const char* timeout, std::string* error);
  bool AdmitPlayer(std::string* error);
  bool MeasureRoundTrip(std::string* error);
  bool WaitToBeLetIn(std::string* error);
  void AnnounceStart() const;

  StatusShower showStatus;
  bool started = false;
  bool hosting = false;
  bool cancelled = false;
  int localPlayer = 0;
  Uint32 token = 0;          // the game's token, on every frame of keys
  std::string ownLogin;      // the name this side logged in with
  std::string peerLogin;     // the other player's login name, once known
  bool refused = false;      // the host said this game is full (joiner)
  bool startReceived = false;  // the host sent the input delay (joiner)
  int pingAnswered = -1;     // the last ping the joiner answered (host)
  bool peerGone = false;     // the other player logged out or the connection closed
  bool peerBroken = false;   // the other player sent something that is not a frame of keys
  int inputDelay = kInputDelay;
  int roundTrip = 0;
  int nextRemoteFrame = kInputDelay;
  int nextSentFrame = 0;     // the first frame whose keys were not sent yet
  std::map<int, FrameInput> remoteKeys;
  std::map<int, FrameInput> localKeys;
};
