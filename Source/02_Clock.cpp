// 02_Clock.cpp - the library's clock seam: SDL's tick count, or a source a test installs.
//
// Depends on: SDL timer.
//
// What is installed is published as one pointer to a record that never changes once
// made, so a thread reading the clock while another installs a source sees the old
// source or the new one, never half of each. Records are kept (one per distinct source),
// so a reader may still hold an old one.

#include "internal/clock.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace tsx::clock {

// ---- Module state ---------------------------------------------------------

namespace {
std::atomic<const Installation*> installed{nullptr};
std::mutex installing;
std::deque<Installation> records;  // every source ever installed, each once

// The kept record of a source, made the first time it is installed (installing lock held).
const Installation* RecordOf(const Installation& wanted) {
  for (const Installation& record : records)
    if (record.ticks == wanted.ticks && record.delay == wanted.delay && record.context == wanted.context) return &record;
  records.push_back(wanted);
  return &records.back();
}

// The precise clock's source, published the same way: one pointer to a kept record.
struct PreciseInstallation {
  PreciseSource source;
  void* context;
};
std::atomic<const PreciseInstallation*> installedPrecise{nullptr};
std::deque<PreciseInstallation> preciseRecords;  // every precise source ever installed, each once
}  // namespace

bool frameOpen = false;
Uint32 frameTicks = 0;

// ---- Public interface ----------------------------------------------------

// The millisecond clock (SDL_GetTicks unless a source is installed).
Uint32 Ticks() {
  const Installation* source = installed.load(std::memory_order_acquire);
  return source && source->ticks ? source->ticks(source->context) : SDL_GetTicks();
}

// Sleeps that many milliseconds (SDL_Delay unless a sink is installed).
void Delay(Uint32 milliseconds) {
  const Installation* source = installed.load(std::memory_order_acquire);
  if (source && source->delay) source->delay(source->context, milliseconds);
  else SDL_Delay(milliseconds);
}

// Installs a clock source and delay sink; null for either restores SDL's.
void Install(TickSource ticks, DelaySink delay, void* context) {
  std::lock_guard<std::mutex> lock(installing);
  const Installation* record = !ticks && !delay ? nullptr : RecordOf({ticks, delay, context, nullptr, nullptr});
  installed.store(record, std::memory_order_release);
}

// Microseconds of real time (a steady clock unless a test installs its own source).
Uint64 PreciseMicroseconds() {
  const PreciseInstallation* precise = installedPrecise.load(std::memory_order_acquire);
  if (precise) return precise->source(precise->context);
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<Uint64>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

// Installs the source of PreciseMicroseconds; null restores the steady clock.
void InstallPrecise(PreciseSource source, void* context) {
  std::lock_guard<std::mutex> lock(installing);
  const PreciseInstallation* record = nullptr;
  if (source) {
    for (const PreciseInstallation& kept : preciseRecords)
      if (kept.source == source && kept.context == context) record = &kept;
    if (!record) record = &preciseRecords.emplace_back(PreciseInstallation{source, context});
  }
  installedPrecise.store(record, std::memory_order_release);
}

// What is installed now (null members: SDL's and the steady clock).
Installation Installed() {
  const Installation* source = installed.load(std::memory_order_acquire);
  const PreciseInstallation* precise = installedPrecise.load(std::memory_order_acquire);
  Installation now = source ? *source : Installation{nullptr, nullptr, nullptr, nullptr, nullptr};
  now.precise = precise ? precise->source : nullptr;
  now.preciseContext = precise ? precise->context : nullptr;
  return now;
}

// Opens a frame at the current time, remembering any frame around it.
FrameScope::FrameScope() : wasOpen_(frameOpen), outerTicks_(frameTicks) {
  frameTicks = Ticks();
  frameOpen = true;
}

// Closes the frame and gives the one around it back.
FrameScope::~FrameScope() {
  frameOpen = wasOpen_;
  frameTicks = outerTicks_;
}

}  // namespace tsx::clock
