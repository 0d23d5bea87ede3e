// 02_Profiler.cpp - the log object's profiler: named, nested code sections and the table
// of their shares of the time, written into the log.
//
// Depends on: 02_LogSystem (Msg), the clock seam (every time it takes).
// Each section's share is its own time, without the sections nested inside it, as a
// percent of the measuring frame (from the previous show to this one). The smoothed
// figures blend each new percent in with a weight that grows with the frame's length:
// 0.8 per second, so frames of 1.25 s or longer show the latest percent unblended.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "internal/clock.h"
#include "internal/log.h"
#include "tessarix/log.h"

// ---- Types and constants -------------------------------------------------

namespace {

using Sample = scInternalProfiler::Sample;
using History = scInternalProfiler::History;

constexpr int kMaxSections = scInternalProfiler::kMaxSections;
constexpr int kMaxNameLength = scInternalProfiler::kNameSize - 1;
constexpr float kBlendPerSecond = 0.8f;
constexpr char kIndent[] = "   ";

namespace msg {
constexpr char kSamplesFull[] = " \xB7 [ILogSystem::ProfileBegin] Warning: maximum samples(%d) reached. \n";
constexpr char kHistoryFull[] = " \xB7 [ILogSystem::Profile] Warning: maximum samples(%d) reached. \n";
constexpr char kTableTitle[] = "\n \xB7 [ILogSystem::Profile] - Profile table:\n";
constexpr char kTableHeading[] = "\n    Ave |   Min |   Max |   # | Profile Name\n";
constexpr char kTableRule[] = "  --------------------------------------------\n";
constexpr char kEndWithoutBegin[] = " \xB7 [ILogSystem::ProfileBegin] Warning: ProfileEnd called without a ProfileBegin.\n";
constexpr char kBeginWithoutEnd[] = " \xB7 [ILogSystem::ProfileBegin] Warning: ProfileBegin called without a ProfileEnd.\n";
}  // namespace msg

// A section name as the tables keep it: at most 255 characters, with its hash.
struct SectionName {
  const char* text;
  int length;
  Uint32 hash;
};

// ---- Internal helpers ----------------------------------------------------

// The name cut to what a record holds, hashed (FNV-1a) for quick comparison.
SectionName NameOf(const char* text) {
  Uint32 hash = 2166136261u;
  int length = 0;
  while (length < kMaxNameLength && text[length] != '\0') {
    hash = (hash ^ static_cast<unsigned char>(text[length])) * 16777619u;
    ++length;
  }
  return SectionName{text, length, hash};
}

// Tells whether the sample at that index has the name.
bool SampleIs(const scInternalProfiler& profiler, int index, const SectionName& name) {
  const Sample& sample = profiler.samples[index];
  return sample.nameHash == name.hash && sample.nameLength == name.length &&
         std::memcmp(profiler.sampleNames[index], name.text, static_cast<std::size_t>(name.length)) == 0;
}

// The valid sample with that name, or null; the one named last is tried first.
Sample* FindSample(scInternalProfiler& profiler, const SectionName& name) {
  if (profiler.lastFound < profiler.samplesInUse && SampleIs(profiler, profiler.lastFound, name))
    return &profiler.samples[profiler.lastFound];
  for (int index = 0; index < profiler.samplesInUse; ++index) {
    if (!SampleIs(profiler, index, name)) continue;
    profiler.lastFound = index;
    return &profiler.samples[index];
  }
  return nullptr;
}

// Fills the next free sample with a section that has just begun.
void StartSample(scInternalProfiler& profiler, const SectionName& name, Uint64 now) {
  const int index = profiler.samplesInUse++;
  Sample& sample = profiler.samples[index];
  sample.valid = true;
  sample.instances = 1;
  sample.open = 1;
  sample.nameHash = name.hash;
  sample.nameLength = name.length;
  std::memcpy(profiler.sampleNames[index], name.text, static_cast<std::size_t>(name.length));
  profiler.sampleNames[index][name.length] = '\0';
  sample.start = now;
  sample.accumulated = 0;
  sample.children = 0;
  sample.parents = 0;
  profiler.lastFound = index;
  profiler.openList[profiler.openSections++] = index;
}

// Notes that a sample's open count rose above 0.
void MarkOpen(scInternalProfiler& profiler, const Sample& sample) {
  profiler.openList[profiler.openSections++] = static_cast<int>(&sample - profiler.samples);
}

// Notes that a sample's open count fell back to 0.
void MarkClosed(scInternalProfiler& profiler, const Sample& sample) {
  const int index = static_cast<int>(&sample - profiler.samples);
  for (int at = 0; at < profiler.openSections; ++at) {
    if (profiler.openList[at] != index) continue;
    profiler.openList[at] = profiler.openList[--profiler.openSections];
    return;
  }
}

// The other open section that began last (the later record on a tie), and how many other
// sections are open.
Sample* InnermostOtherOpen(scInternalProfiler& profiler, const Sample& closing, int* openOthers) {
  *openOthers = 0;
  int parent = -1;
  for (int at = 0; at < profiler.openSections; ++at) {
    const int index = profiler.openList[at];
    const Sample& other = profiler.samples[index];
    if (&other == &closing) continue;
    ++*openOthers;
    if (parent < 0 || other.start > profiler.samples[parent].start ||
        (other.start == profiler.samples[parent].start && index > parent))
      parent = index;
  }
  return parent < 0 ? nullptr : &profiler.samples[parent];
}

// The blend weight of a frame of that many microseconds: 0.8 per second, at most 1.
float BlendWeight(Uint64 frameLength) {
  const float weight = kBlendPerSecond * static_cast<float>(static_cast<double>(frameLength) / 1e6);
  return weight < 1.0f ? weight : 1.0f;
}

// The sample's own time as a percent of the frame; 0 for a frame of no length.
float OwnPercent(const Sample& sample, Uint64 frameLength) {
  if (frameLength == 0) return 0.0f;
  const double own = static_cast<double>(sample.accumulated) - static_cast<double>(sample.children);
  return static_cast<float>(own / static_cast<double>(frameLength) * 100.0);
}

// The history record of that name, or null.
History* FindHistory(scInternalProfiler& profiler, const char* name) {
  for (int index = 0; index < profiler.historyInUse; ++index)
    if (std::strcmp(profiler.history[index].name, name) == 0) return &profiler.history[index];
  return nullptr;
}

// Blends a new percent into a section's history and answers its figures; a section the
// full history has no room for shows the percent alone (and the warning).
History RecordPercent(Tessarix_ILogSystem& log, scInternalProfiler& profiler, const char* name, float percent,
                      float weight) {
  const float keep = 1.0f - weight;
  if (History* history = FindHistory(profiler, name)) {
    history->average = history->average * keep + percent * weight;
    if (percent < history->minimum) history->minimum = percent;
    else history->minimum = history->minimum * keep + percent * weight;
    if (history->minimum < 0.0f) history->minimum = 0.0f;
    if (percent > history->maximum) history->maximum = percent;
    else history->maximum = history->maximum * keep + percent * weight;
    return *history;
  }
  History fresh;
  fresh.valid = true;
  std::strcpy(fresh.name, name);
  fresh.average = fresh.minimum = fresh.maximum = percent;
  if (profiler.historyInUse < kMaxSections) profiler.history[profiler.historyInUse++] = fresh;
  else log.Msg(0, msg::kHistoryFull, kMaxSections);
  return fresh;
}

// One line of the table: the three figures, the run count and the name indented by depth.
std::string TableLine(const History& figures, const Sample& sample, const char* name) {
  char average[32], minimum[32], maximum[32], count[16], columns[160];
  std::snprintf(average, sizeof average, "%3.1f", figures.average);
  std::snprintf(minimum, sizeof minimum, "%3.1f", figures.minimum);
  std::snprintf(maximum, sizeof maximum, "%3.1f", figures.maximum);
  std::snprintf(count, sizeof count, "%3d", sample.instances);
  std::snprintf(columns, sizeof columns, "  %5s | %5s | %5s | %3s | ", average, minimum, maximum, count);
  std::string line(columns);
  for (int depth = 0; depth < sample.parents; ++depth) line += kIndent;
  line += name;
  line += '\n';
  return line;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Opens a section: a new name takes the next free record, a known one counts once more.
void Tessarix_ILogSystem::ProfileBegin(const char* name) {
  if (!name) return;
  const Uint64 now = tsx::clock::PreciseMicroseconds();
  std::unique_ptr<scInternalProfiler>& tables = IInternal->profiler;
  if (!tables) {
    tables = std::make_unique<scInternalProfiler>();
    tables->frameStart = now;
  }
  scInternalProfiler& profiler = *tables;
  const SectionName key = NameOf(name);
  if (Sample* sample = FindSample(profiler, key)) {
    if (++sample->open == 1) MarkOpen(profiler, *sample);
    ++sample->instances;
    sample->start = now;
    return;
  }
  if (profiler.samplesInUse < kMaxSections) {
    StartSample(profiler, key, now);
    return;
  }
  if (profiler.fullWarningGiven) return;
  profiler.fullWarningGiven = true;
  Msg(0, msg::kSamplesFull, kMaxSections);
}

// Closes a section: its time goes to it and, as nested time, to the innermost other section
// still open.
void Tessarix_ILogSystem::ProfileEnd(const char* name) {
  if (!name || !IInternal->profiler) return;
  scInternalProfiler& profiler = *IInternal->profiler;
  Sample* sample = FindSample(profiler, NameOf(name));
  if (!sample) return;
  const Uint64 now = tsx::clock::PreciseMicroseconds();
  const bool wasOpen = sample->open > 0;
  --sample->open;
  if (!wasOpen) return;  // an end too many: the next table reports it; no time passed in it
  if (sample->open == 0) MarkClosed(profiler, *sample);

  int openOthers = 0;
  Sample* parent = InnermostOtherOpen(profiler, *sample, &openOthers);
  sample->parents = openOthers;
  const Uint64 spent = now - sample->start;
  if (parent) parent->children += spent;
  sample->accumulated += spent;
}

// Writes the table of the sections seen since the last show and starts a new frame.
void Tessarix_ILogSystem::ProfileShow() {
  const Uint64 now = tsx::clock::PreciseMicroseconds();
  if (!IInternal->profiler) return;
  scInternalProfiler& profiler = *IInternal->profiler;
  profiler.frameEnd = now;
  const Uint64 frameLength = profiler.frameEnd - profiler.frameStart;
  const float weight = BlendWeight(frameLength);

  Msg(0, "%s", msg::kTableTitle);
  Msg(0, "%s", msg::kTableHeading);
  Msg(0, "%s", msg::kTableRule);
  for (int index = 0; index < profiler.samplesInUse; ++index) {
    Sample& sample = profiler.samples[index];
    if (sample.open < 0) Msg(0, "%s", msg::kEndWithoutBegin);
    if (sample.open > 0) Msg(0, "%s", msg::kBeginWithoutEnd);
    const char* name = profiler.sampleNames[index];
    const History figures = RecordPercent(*this, profiler, name, OwnPercent(sample, frameLength), weight);
    Msg(0, "%s", TableLine(figures, sample, name).c_str());
    sample.valid = false;
  }
  profiler.samplesInUse = 0;
  profiler.openSections = 0;
  profiler.frameStart = tsx::clock::PreciseMicroseconds();
  Msg(0, "\n");
}
