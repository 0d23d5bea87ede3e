// sdl_web_system.cpp - SDL 1.2's calls other than video in the web build: start and stop,
// errors, ticks, delays, files and memory as RWops, threads and locks (none here), and the
// keyboard and mouse, fed by the page through TsxWebKey and TsxWebMouse with SDL 1.2's own
// key numbers.
//
// Depends on: emscripten (clock, sleeping the main loop with ASYNCIFY).

#include <emscripten.h>

#include <SDL/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

// Declared here and called by SDL_QuitSubSystem whenever the video flag is among those being
// stopped, so closing video goes through the video side's own teardown.
extern "C" void TsxWebCloseVideo();

namespace {

// ---- Module state ---------------------------------------------------------

Uint32 started = 0;
// Holds the last message formatted by SDL_SetError, cut to 511 characters plus the terminator; as
// a zeroed global it reads as an empty string until the first error.
char errorText[512];
// Set by the first SDL_InitSubSystem; SDL_GetTicks counts milliseconds from here, and while it is
// still 0 the count runs from the clock's own zero.
double startTime = 0;
std::deque<SDL_Event> events;
// Indexed by SDL 1.2 key number and handed out whole by SDL_GetKeyState; TsxWebKey refuses numbers
// outside 1..SDLK_LAST-1, so the index stays inside the array.
Uint8 keyState[SDLK_LAST];
SDLMod modifiers = KMOD_NONE;
int mouseX = 0, mouseY = 0;
Uint8 mouseButtons = 0;
// Cap on pending events; past it Queue drops the newest event instead of the oldest, so input
// already queued is never lost.
constexpr std::size_t kMostEvents = 256;

// ---- Internal helpers ----------------------------------------------------

// Queues an event unless the queue is full; 1 when queued.
int Queue(const SDL_Event& event) {
  if (events.size() >= kMostEvents) return 0;
  events.push_back(event);
  return 1;
}

// The modifier bit of a key, or 0.
SDLMod ModifierOf(int key) {
  switch (key) {
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_RSHIFT: return KMOD_RSHIFT;
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_RCTRL: return KMOD_RCTRL;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    default: return KMOD_NONE;
  }
}

// RWops over a C file.
int FileSeek(SDL_RWops* ops, int offset, int whence) {
  // Returns the new position as SEEK_SET counts it, or -1 when fseek fails.
  if (std::fseek(ops->hidden.stdio.fp, offset, whence) != 0) return -1;
  return int(std::ftell(ops->hidden.stdio.fp));
}
int FileRead(SDL_RWops* ops, void* to, int size, int count) {
  return int(std::fread(to, std::size_t(size), std::size_t(count), ops->hidden.stdio.fp));
}
int FileWrite(SDL_RWops* ops, const void* from, int size, int count) {
  return int(std::fwrite(from, std::size_t(size), std::size_t(count), ops->hidden.stdio.fp));
}
int FileClose(SDL_RWops* ops) {
  // The FILE is closed only when the RWops was made with autoclose; the RWops itself is always
  // freed, so it must not be used after this call.
  const int status = ops->hidden.stdio.autoclose ? std::fclose(ops->hidden.stdio.fp) : 0;
  SDL_FreeRW(ops);
  return status;
}

// RWops over memory.
int MemorySeek(SDL_RWops* ops, int offset, int whence) {
  // SEEK_END counts from stop, one past the last byte; for example, with 100 bytes and here at 40,
  // SEEK_CUR with -50 gives position -10 and returns -1, leaving here where it was.
  Uint8* base = whence == SEEK_SET ? ops->hidden.mem.base : whence == SEEK_CUR ? ops->hidden.mem.here : ops->hidden.mem.stop;
  const long position = (base - ops->hidden.mem.base) + long(offset);
  if (position < 0 || position > ops->hidden.mem.stop - ops->hidden.mem.base) return -1;
  ops->hidden.mem.here = ops->hidden.mem.base + position;
  return int(position);
}
int MemoryRead(SDL_RWops* ops, void* to, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  const long left = ops->hidden.mem.stop - ops->hidden.mem.here;
  // Only whole items are moved: with size 4, count 10 and 10 bytes left, whole is 2, so 8 bytes
  // are copied and the last 2 stay unread.
  const long whole = std::min<long>(count, left / size);
  std::memcpy(to, ops->hidden.mem.here, std::size_t(whole * size));
  ops->hidden.mem.here += whole * size;
  return int(whole);
}
int MemoryWrite(SDL_RWops* ops, const void* from, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  const long left = ops->hidden.mem.stop - ops->hidden.mem.here;
  const long whole = std::min<long>(count, left / size);
  std::memcpy(ops->hidden.mem.here, from, std::size_t(whole * size));
  ops->hidden.mem.here += whole * size;
  return int(whole);
}
// Stands in for write on read-only memory, so a write to SDL_RWFromConstMem data moves nothing and
// reports 0 items.
int NoWrite(SDL_RWops*, const void*, int, int) { return 0; }
int MemoryClose(SDL_RWops* ops) {
  SDL_FreeRW(ops);
  return 0;
}

// RWops over memory, writable or not.
SDL_RWops* MemoryOps(void* bytes, int size, bool writable) {
  // A size of 0 is allowed and gives a stream where every read and write moves nothing.
  if (!bytes || size < 0) return nullptr;
  SDL_RWops* ops = SDL_AllocRW();
  ops->seek = MemorySeek, ops->read = MemoryRead, ops->close = MemoryClose;
  ops->write = writable ? MemoryWrite : NoWrite;
  ops->hidden.mem.base = ops->hidden.mem.here = static_cast<Uint8*>(bytes);
  ops->hidden.mem.stop = ops->hidden.mem.base + size;
  return ops;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

extern "C" {

// Keys from the page: down (1) or up (0), SDL 1.2 key number, the character typed.
EMSCRIPTEN_KEEPALIVE void TsxWebKey(int down, int key, int character) {
  // Rejects numbers outside the array before indexing keyState, so an unknown key from the page
  // changes no state and queues nothing.
  if (key <= SDLK_UNKNOWN || key >= SDLK_LAST) return;
  keyState[key] = down ? SDL_PRESSED : SDL_RELEASED;
  const SDLMod bit = ModifierOf(key);
  // The modifier state changes before the event is built, so pressing left shift gives an event
  // whose mod already includes KMOD_LSHIFT and releasing it gives one without.
  modifiers = SDLMod(down ? modifiers | bit : modifiers & ~bit);
  SDL_Event event{};
  event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = SDLKey(key);
  event.key.keysym.mod = modifiers;
  // The typed character goes only on key-down events; key-up events carry 0.
  event.key.keysym.unicode = down ? Uint16(character) : 0;
  Queue(event);
}

// The mouse from the page: 0 moved, 1 pressed, 2 released; position in screen pixels; button 1..3.
EMSCRIPTEN_KEEPALIVE void TsxWebMouse(int what, int x, int y, int button) {
  SDL_Event event{};
  // Deltas are taken against the last position seen from any call, including SDL_WarpMouse, which
  // makes the next real move's delta start from the warped point.
  const int dx = x - mouseX, dy = y - mouseY;
  mouseX = x, mouseY = y;
  if (what == 0) {
    // A motion event carries the buttons held at that moment, as tracked by earlier press and
    // release calls.
    event.motion = {SDL_MOUSEMOTION, 0, mouseButtons, Uint16(x), Uint16(y), Sint16(dx), Sint16(dy)};
  } else {
    // SDL_BUTTON(3) is 4, so releasing button 3 clears that bit and leaves buttons 1 and 2 as they
    // were.
    const Uint8 bit = Uint8(SDL_BUTTON(button));
    mouseButtons = what == 1 ? mouseButtons | bit : mouseButtons & ~bit;
    event.button = {Uint8(what == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP), 0, Uint8(button),
                    Uint8(what == 1 ? SDL_PRESSED : SDL_RELEASED), Uint16(x), Uint16(y)};
  }
  Queue(event);
}

int SDL_Init(Uint32 flags) { return SDL_InitSubSystem(flags); }
int SDL_InitSubSystem(Uint32 flags) {
  // Only the first call records the start time; later calls keep it, so ticks are not reset by
  // starting another subsystem.
  if (!startTime) startTime = emscripten_get_now();
  if (flags & (SDL_INIT_AUDIO | SDL_INIT_CDROM | SDL_INIT_JOYSTICK)) {
    SDL_SetError("this build has no %s", flags & SDL_INIT_AUDIO ? "audio" : "joystick or CD-ROM");
    started |= flags & ~Uint32(SDL_INIT_AUDIO | SDL_INIT_CDROM | SDL_INIT_JOYSTICK);
    // Inside this branch flags holds at least one of the three unsupported subsystems, so the
    // comparison fails and -1 is returned, while the other requested subsystems are still marked
    // as started.
    return (flags & ~Uint32(SDL_INIT_AUDIO | SDL_INIT_CDROM | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE)) == flags ? 0 : -1;
  }
  started |= flags;
  return 0;
}
void SDL_QuitSubSystem(Uint32 flags) {
  if (flags & SDL_INIT_VIDEO) TsxWebCloseVideo();
  started &= ~flags;
}
void SDL_Quit(void) { SDL_QuitSubSystem(SDL_INIT_EVERYTHING); }
// A zero argument asks about every subsystem, so the result is the whole started mask.
Uint32 SDL_WasInit(Uint32 flags) { return started & (flags ? flags : SDL_INIT_EVERYTHING); }

void SDL_SetError(const char* format, ...) {
  va_list values;
  va_start(values, format);
  // vsnprintf cuts long messages at the buffer's size and always ends them with a terminator.
  std::vsnprintf(errorText, sizeof errorText, format, values);
  va_end(values);
}
char* SDL_GetError(void) { return errorText; }
void SDL_ClearError(void) { errorText[0] = 0; }
// Every error code gives the same plain text.
void SDL_Error(SDL_errorcode) { SDL_SetError("error"); }

Uint32 SDL_GetTicks(void) { return Uint32(emscripten_get_now() - startTime); }
// With ASYNCIFY, emscripten_sleep gives control back to the browser for the delay, so the page
// keeps drawing and delivering input meanwhile.
void SDL_Delay(Uint32 ms) { emscripten_sleep(ms); }

SDL_bool SDL_HasMMX(void) { return SDL_FALSE; }
SDL_bool SDL_HasSSE(void) { return SDL_FALSE; }
SDL_bool SDL_HasSSE2(void) { return SDL_FALSE; }
SDL_bool SDL_HasRDTSC(void) { return SDL_FALSE; }

// No threads in the page: starting one fails, a lock always succeeds.
SDL_Thread* SDL_CreateThread(int (*)(void*), void*) {
  SDL_SetError("this build runs no threads");
  return nullptr;
}
void SDL_WaitThread(SDL_Thread*, int* status) {
  if (status) *status = -1;
}
SDL_mutex* SDL_CreateMutex(void) {
  // Every call returns the address of this one static int, and the lock calls ignore it; with no
  // second thread, locking has nothing to wait for.
  static int token;
  return reinterpret_cast<SDL_mutex*>(&token);
}
void SDL_DestroyMutex(SDL_mutex*) {}
int SDL_mutexP(SDL_mutex*) { return 0; }
int SDL_mutexV(SDL_mutex*) { return 0; }

// calloc zeroes the whole structure, so the hidden fields and any callback a maker leaves unset
// start as null.
SDL_RWops* SDL_AllocRW(void) { return static_cast<SDL_RWops*>(std::calloc(1, sizeof(SDL_RWops))); }
void SDL_FreeRW(SDL_RWops* ops) { std::free(ops); }
SDL_RWops* SDL_RWFromFP(FILE* file, int autoclose) {
  if (!file) return nullptr;
  SDL_RWops* ops = SDL_AllocRW();
  ops->seek = FileSeek, ops->read = FileRead, ops->write = FileWrite, ops->close = FileClose;
  ops->hidden.stdio.fp = file;
  ops->hidden.stdio.autoclose = autoclose;
  return ops;
}
SDL_RWops* SDL_RWFromFile(const char* path, const char* mode) {
  // A missing path or mode counts as a failed open; SDL_RWFromFP then returns null, leaving the
  // message set here.
  FILE* file = path && mode ? std::fopen(path, mode) : nullptr;
  if (!file) SDL_SetError("Couldn't open %s", path ? path : "(null)");
  return SDL_RWFromFP(file, 1);
}
SDL_RWops* SDL_RWFromMem(void* bytes, int size) { return MemoryOps(bytes, size, true); }
SDL_RWops* SDL_RWFromConstMem(const void* bytes, int size) { return MemoryOps(const_cast<void*>(bytes), size, false); }

int SDL_PollEvent(SDL_Event* event) {
  if (events.empty()) return 0;
  // A null event only reports that something is waiting and leaves it queued.
  if (event) *event = events.front(), events.pop_front();
  return 1;
}
void SDL_PumpEvents(void) {}
// Returns -1 both for a null event and when the queue is at its cap.
int SDL_PushEvent(SDL_Event* event) { return event && Queue(*event) ? 0 : -1; }
Uint8* SDL_GetKeyState(int* count) {
  if (count) *count = SDLK_LAST;
  return keyState;
}
SDLMod SDL_GetModState(void) { return modifiers; }
void SDL_SetModState(SDLMod state) { modifiers = state; }
Uint8 SDL_GetMouseState(int* x, int* y) {
  if (x) *x = mouseX;
  if (y) *y = mouseY;
  return mouseButtons;
}
// Goes through TsxWebMouse as a move, so warping queues a motion event just as a move from the
// page would.
void SDL_WarpMouse(Uint16 x, Uint16 y) { TsxWebMouse(0, x, y, 0); }
// Reports 1 whatever is asked; characters are always filled in on key-down.
int SDL_EnableUNICODE(int enable) { return enable < 0 ? 1 : 1; }
int SDL_EnableKeyRepeat(int, int) { return 0; }
Uint8 SDL_GetAppState(void) { return SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS; }

// Key names as SDL 1.2 gives them, for the keys games name.
char* SDL_GetKeyName(SDLKey key) {
  // Function keys and single characters are written into this one static buffer, so each call
  // replaces the text a previous call returned; "f15" fits with room to spare.
  static char text[8];
  switch (key) {
    case SDLK_UP: return const_cast<char*>("up");
    case SDLK_DOWN: return const_cast<char*>("down");
    case SDLK_LEFT: return const_cast<char*>("left");
    case SDLK_RIGHT: return const_cast<char*>("right");
    case SDLK_LSHIFT: return const_cast<char*>("left shift");
    case SDLK_RSHIFT: return const_cast<char*>("right shift");
    case SDLK_RETURN: return const_cast<char*>("return");
    case SDLK_ESCAPE: return const_cast<char*>("escape");
    case SDLK_SPACE: return const_cast<char*>("space");
    case SDLK_BACKSPACE: return const_cast<char*>("backspace");
    case SDLK_TAB: return const_cast<char*>("tab");
    default: break;
  }
  // Space (32) is named above, so this branch covers the printable characters 33 to 126, each
  // named as itself.
  if (key >= SDLK_F1 && key <= SDLK_F15) std::snprintf(text, sizeof text, "f%d", key - SDLK_F1 + 1);
  else if (key > 32 && key < 127) std::snprintf(text, sizeof text, "%c", key);
  else return const_cast<char*>("unknown key");
  return text;
}

// No audio device in this build: opening fails, so the game plays silently.
int SDL_OpenAudio(SDL_AudioSpec*, SDL_AudioSpec*) {
  SDL_SetError("this build has no audio device");
  return -1;
}
void SDL_CloseAudio(void) {}
void SDL_PauseAudio(int) {}
void SDL_LockAudio(void) {}
void SDL_UnlockAudio(void) {}
char* SDL_AudioDriverName(char*, int) { return nullptr; }
int SDL_BuildAudioCVT(SDL_AudioCVT*, Uint16, Uint8, int, Uint16, Uint8, int) { return -1; }
int SDL_ConvertAudio(SDL_AudioCVT*) { return -1; }
SDL_AudioSpec* SDL_LoadWAV_RW(SDL_RWops* source, int freeSource, SDL_AudioSpec*, Uint8**, Uint32*) {
  // The source is still closed when asked, so a caller that passes freeSource gives up the stream
  // whether or not a sound loads.
  if (source && freeSource) SDL_RWclose(source);
  SDL_SetError("this build loads no sounds");
  return nullptr;
}
// Buffers are released with free, which matches memory obtained with malloc or calloc.
void SDL_FreeWAV(Uint8* bytes) { std::free(bytes); }

}  // extern "C"
