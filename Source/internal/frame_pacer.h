// frame_pacer.h - whole frames at a fixed rate from the millisecond clock, exactly.
//
// The frame loop keeps one pacer for logic frames and one for rendered frames. Time is
// kept as an integer count of thousandths of a frame (milliseconds times frames per
// second), so a run of any length hands out exactly rate x seconds frames: nothing is
// lost to rounding, however large the count grows.
//
//   const Uint32 due = pacer.FramesDue(now, rate);   // whole frames since the last Take
//   ...                                               // hand them out
//   pacer.Take(now, rate);                            // the time up to now is spent

#pragma once

#include <SDL/SDL.h>

namespace tsx {

class FramePacer {
 public:
  static constexpr Uint64 kPerFrame = 1000;  // thousandths of a frame in one frame

  // Whole frames that become due between the last Take and `now` at `rate` frames a second.
  Uint32 FramesDue(Uint32 now, Uint32 rate) const {
    const Uint64 total = thousandths_ + Pending(now, rate);
    return static_cast<Uint32>(total / kPerFrame - thousandths_ / kPerFrame);
  }

  // Adds the time from the last Take to `now` to the frames due, and starts again from `now`.
  void Take(Uint32 now, Uint32 rate) {
    thousandths_ += Pending(now, rate);
    previous_ = now;
  }

  // Milliseconds from `now` until the next whole frame becomes due (0 when one is due now),
  // rounded up so that a sleep of that long reaches it.
  Uint32 MillisecondsToNextFrame(Uint32 now, Uint32 rate) const {
    if (rate == 0) return 0;
    const Uint64 total = thousandths_ + Pending(now, rate);
    if (total / kPerFrame > thousandths_ / kPerFrame) return 0;
    const Uint64 missing = kPerFrame - total % kPerFrame;
    return static_cast<Uint32>((missing + rate - 1) / rate);
  }

  // Frames that have become due since the start, with their fraction.
  double Frames() const { return static_cast<double>(thousandths_) / kPerFrame; }

  // Back to the start: nothing due, the last sample at 0 ms.
  void Reset() { *this = FramePacer{}; }

  // Puts the count at that many frames due since the start (to the nearest thousandth),
  // keeping the last sample; a test sets the loop at a known logic time this way.
  FramePacer& operator=(double frames) {
    thousandths_ = frames > 0 ? static_cast<Uint64>(frames * kPerFrame + 0.5) : 0;
    return *this;
  }

 private:
  // Thousandths of a frame in the time from the last Take to `now` (the clock may wrap).
  Uint64 Pending(Uint32 now, Uint32 rate) const { return Uint64{now - previous_} * rate; }

  Uint32 previous_ = 0;
  Uint64 thousandths_ = 0;
};

}  // namespace tsx
