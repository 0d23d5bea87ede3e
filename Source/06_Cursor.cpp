// 06_Cursor.cpp - the software mouse cursor: up to 20 cursor images drawn into the screen
// at the mouse position, smoothed between logic frames, with the screen area beneath it
// saved and restored so that nothing else ever paints it into the game's image.
//
// Depends on: the engine object (screen, mouse position, logic time, surface recovery),
// 03_Image (BMP and "IMG" loading), 03_ImageFormat (own copy, display format, pixel
// backup), internal/pixels.h, 02_LogSystem.
// Build settings: none.

#include <algorithm>
#include <cmath>

#include "internal/cursor.h"
#include "internal/display_format.h"
#include "internal/main.h"
#include "internal/pixels.h"
#include "internal/surface_recovery.h"
#include "tessarix/core.h"
#include "tessarix/cursor.h"
#include "tessarix/image.h"
#include "tessarix/log.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::display::SurfacePtr;

constexpr int kLastType = TSX_CURSOR_CENTER;
constexpr int kBytesPerKilobyte = 1024;

// What this file writes to the log.
namespace msg {
constexpr char kLifecycle[] = " \xB7 [ICursor] %s\n";  // with the shared created/deleted text
constexpr char kInitNoScreen[] = " \xB7 [ICursor->Init()] Error: Screen surface not present.\n";
constexpr char kCreateEightBit[] =
    " \xB7 [ICursor->Create(0x%x,%d)] Warning: 8bits surface loaded is not supported to create a cursor.\n";
constexpr char kCreateNoPixels[] = " \xB7 [ICursor->Create(0x%x,%d)] Error: cursor surface has no pixels.\n";
constexpr char kCreated[] = " \xB7 [ICursor->Create(0x%x,%d)] Info: cursor created.\n";
constexpr char kDeleted[] = " \xB7 [ICursor->Delete(%d)] Info: cursor deleted.\n";
constexpr char kInfoTitle[] = "\n \xB7 Cursor interface information:\n";
constexpr char kInfoSettings[] = "      -> Number of loaded cursors: %d - Auto Restore: %s - Smooth movement: %s\n";
constexpr char kInfoCurrent[] = "      -> Current cursor: '%d' - %s mode - Clip region: (%d,%d) to (%d,%d)\n";
constexpr char kInfoCursor[] = "\n      -> Cursor '%d' details:\n";
constexpr char kInfoSurface[] = "          + Surface of %d Kb located at %s\n";
constexpr char kInfoSize[] = "          + Cursor size: %dx%d - Type: %s - Color depth: %dbits\n";
constexpr tsx::display::AlphaReportLines kInfoAlpha = {"          + Alpha: per pixel (%d) - Colorkey: disabled\n",
                                                       "          + Alpha: per surface (%d) - Colorkey: %d",
                                                       "          + Alpha: disabled - Colorkey: %d\n", nullptr};
constexpr char kInfoEnd[] = "\n";
}  // namespace msg

// Names of the hot-spot types as Info prints them.
constexpr const char* kTypeNames[] = {"Normal", "Hot spot X on width size", "Hot spot Y on height size",
                                      "Hot spot X/Y on width/height sizes", "Center"};

// ---- Internal helpers ----------------------------------------------------

// The hot-spot type limited to the known ones.
Uint8 ClampType(int type) { return static_cast<Uint8>(std::clamp(type, 0, kLastType)); }

// True for a slot number that names one of the 20 slots.
bool ValidSlot(int slot) { return slot >= 0 && slot < scInternalCursor::kSlots; }

// Where an image of that size lands for a mouse point at (x, y) and that hot-spot type.
SDL_Rect PlaceImage(float x, float y, const SDL_Surface* image, Uint8 type) {
  int left = static_cast<int>(std::floor(x));
  int top = static_cast<int>(std::floor(y));
  switch (type) {
    case TSX_CURSOR_HOTSPOT_X: left -= image->w; break;
    case TSX_CURSOR_HOTSPOT_Y: top -= image->h; break;
    case TSX_CURSOR_HOTSPOT_XY:
      left -= image->w;
      top -= image->h;
      break;
    case TSX_CURSOR_CENTER:
      left -= image->w / 2;
      top -= image->h / 2;
      break;
    default: break;
  }
  return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(image->w),
                  static_cast<Uint16>(image->h)};
}

// True when the two rectangles share at least one pixel.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return !(a.x + a.w - 1 < b.x || b.x + b.w - 1 < a.x || a.y + a.h - 1 < b.y || b.y + b.h - 1 < a.y);
}

// A surface like the image for the screen area under it: same size and format, no colour
// key and no alpha, so that saving and restoring are plain copies. Filled with red.
SurfacePtr MakeBackground(SDL_Surface* image) {
  SurfacePtr background(SDL_ConvertSurface(image, image->format, image->flags));
  if (!background) return nullptr;
  SDL_SetColorKey(background.get(), 0, 0);
  SDL_SetAlpha(background.get(), 0, SDL_ALPHA_OPAQUE);
  SDL_FillRect(background.get(), nullptr, SDL_MapRGB(background->format, 255, 0, 0));
  return background;
}

// True for an image without a single pixel.
bool HasNoPixels(const SDL_Surface* image) { return image->w <= 0 || image->h <= 0; }

// Makes the image's top-left pixel value its (RLE-accelerated) colour key; an image without
// pixels has none to key on.
void KeyOnTopLeftPixel(SDL_Surface* image) {
  if (HasNoPixels(image)) return;
  Uint32 topLeft;
  {
    tsx::pixels::SurfaceLock lock(image);
    topLeft = tsx::pixels::Read(image, 0, 0);
  }
  SDL_SetColorKey(image, SDL_SRCCOLORKEY | SDL_RLEACCEL, topLeft);
}

// The cursor's own display-ready copy of a caller's surface; null when it cannot be made.
SurfacePtr MakeCursorImage(SDL_Surface* surface) {
  SurfacePtr copy(tsx::display::MakeOwnCopy(surface));
  if (!copy) return nullptr;
  SDL_Surface* image = copy.get();
  if (!(image->flags & SDL_SRCALPHA) && image->format->colorkey == tsx::display::kNoColorKey) KeyOnTopLeftPixel(image);
  const Uint8 alpha = image->format->alpha;
  const bool alphaPerPixel =
      (image->flags & SDL_SRCALPHA) && (alpha == SDL_ALPHA_OPAQUE || alpha == SDL_ALPHA_TRANSPARENT);
  SDL_Surface* converted = copy.release();
  if (!tsx::display::ConvertToDisplayFormat(converted, alphaPerPixel)) {
    SDL_FreeSurface(converted);
    return nullptr;
  }
  return SurfacePtr(converted);
}

// Clips the engine's mouse position and works out where the cursor is drawn.
void UpdatePosition(scInternalCursor& cursor) {
  const SDL_Surface* image = cursor.images[cursor.current].get();
  cursor.previousDrawnX = cursor.drawnX;
  cursor.previousDrawnY = cursor.drawnY;

  if (Tessarix.mouse_x < cursor.clipX1) Tessarix.mouse_x = cursor.clipX1;
  else if (Tessarix.mouse_x > cursor.clipX2) Tessarix.mouse_x = cursor.clipX2;
  if (Tessarix.mouse_y < cursor.clipY1) Tessarix.mouse_y = cursor.clipY1;
  else if (Tessarix.mouse_y > cursor.clipY2) Tessarix.mouse_y = cursor.clipY2;
  cursor.mouseX = static_cast<float>(Tessarix.mouse_x);
  cursor.mouseY = static_cast<float>(Tessarix.mouse_y);

  cursor.drawnX = cursor.mouseX;
  cursor.drawnY = cursor.mouseY;
  if (cursor.smooth) {
    const float logicTime = Tessarix.GetLogicTime();
    const float fraction = logicTime - std::floor(logicTime);
    cursor.drawnX = cursor.savedX * (1.0f - fraction) + cursor.mouseX * fraction;
    cursor.drawnY = cursor.savedY * (1.0f - fraction) + cursor.mouseY * fraction;
  }

  const Uint8 type = cursor.types[cursor.current];
  cursor.rect = PlaceImage(cursor.drawnX, cursor.drawnY, image, type);
  cursor.previousRect = PlaceImage(cursor.previousDrawnX, cursor.previousDrawnY, image, type);
  if (std::floor(cursor.drawnX) != std::floor(cursor.previousDrawnX) ||
      std::floor(cursor.drawnY) != std::floor(cursor.previousDrawnY))
    cursor.moved = true;
}

// Shows the current cursor at the mouse position, the screen beneath it freshly saved.
void ShowAtNewPlace(Tessarix_ICursor& interface) {
  scInternalCursor& cursor = *interface.IInternal;
  if (cursor.current == scInternalCursor::kNoCursor) return;
  UpdatePosition(cursor);
  cursor.visible = true;
  interface.CopyBG();
  // Whatever stood at the previous place was put back before the switch.
  cursor.moved = false;
  cursor.redraw = true;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the cursor interface with no cursors.
Tessarix_ICursor::Tessarix_ICursor() : IInternal(new scInternalCursor) {
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Frees every cursor and gives the system pointer back.
Tessarix_ICursor::~Tessarix_ICursor() {
  Close();
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Takes over the mouse pointer for the open screen.
void Tessarix_ICursor::Init() {
  SDL_Surface* screen = Tessarix.screen;
  if (!screen) {
    ILogSystem.Msg(0, "%s", msg::kInitNoScreen);
    return;
  }
  scInternalCursor& cursor = *IInternal;
  SDL_ShowCursor(SDL_DISABLE);
  cursor.clipX1 = cursor.clipY1 = 0;
  cursor.clipX2 = static_cast<Uint16>(screen->w);
  cursor.clipY2 = static_cast<Uint16>(screen->h);
  SDL_WarpMouse(static_cast<Uint16>(screen->w / 2), static_cast<Uint16>(screen->h / 2));
  cursor.autoRestore = (screen->flags & SDL_DOUBLEBUF) == 0;
}

// Gives the system pointer back and deletes every cursor.
void Tessarix_ICursor::Close() {
  SDL_ShowCursor(SDL_ENABLE);
  for (int slot = 0; slot < scInternalCursor::kSlots; ++slot) Delete(static_cast<char>(slot));
}

// Makes a cursor from a BMP file whose top-left pixel is the transparent colour.
char Tessarix_ICursor::Create(const char* file, char type) {
  if (!IImage) return -1;
  SurfacePtr loaded(IImage->LoadBMP(file));
  if (!loaded) return -1;
  KeyOnTopLeftPixel(loaded.get());
  SDL_SetAlpha(loaded.get(), 0, SDL_ALPHA_OPAQUE);
  return Create(loaded.get(), type);
}

// Makes a cursor from a copy of the surface; returns its slot or -1.
char Tessarix_ICursor::Create(SDL_Surface* surface, char type) {
  if (!surface) return -1;
  const Uint8 hotSpot = ClampType(type);
  if (tsx::display::IsEightBit(surface)) {
    ILogSystem.Msg(2, msg::kCreateEightBit, tsx::display::AddressForLog(surface), hotSpot);
    return -1;
  }
  if (HasNoPixels(surface)) {
    ILogSystem.Msg(2, msg::kCreateNoPixels, tsx::display::AddressForLog(surface), hotSpot);
    return -1;
  }
  scInternalCursor& cursor = *IInternal;
  const auto* freeSlot = std::find(std::begin(cursor.images), std::end(cursor.images), nullptr);
  if (freeSlot == std::end(cursor.images)) return -1;
  const int slot = static_cast<int>(freeSlot - std::begin(cursor.images));

  SurfacePtr image = MakeCursorImage(surface);
  if (!image) return -1;
  SurfacePtr background = MakeBackground(image.get());
  if (!background) return -1;
  cursor.backups[slot].Keep(image.get());
  cursor.images[slot] = std::move(image);
  cursor.backgrounds[slot] = std::move(background);
  cursor.types[slot] = hotSpot;
  ILogSystem.Msg(5, msg::kCreated, tsx::display::AddressForLog(surface), hotSpot);
  return static_cast<char>(slot);
}

// Makes a cursor from an "IMG" block of a package; returns its slot or -1.
char Tessarix_ICursor::Load(const char* dpf, const char* name, char type) {
  if (!IImage) return -1;
  SurfacePtr loaded(IImage->Load(dpf, name, nullptr));
  if (!loaded) return -1;
  return Create(loaded.get(), type);
}

// Frees a cursor slot; the selected slot first takes its image off the screen and leaves no
// cursor selected.
void Tessarix_ICursor::Delete(char slot) {
  scInternalCursor& cursor = *IInternal;
  const int index = slot;
  if (!ValidSlot(index) || !cursor.images[index]) return;
  if (cursor.current == index) RestoreBG(nullptr);
  cursor.images[index].reset();
  cursor.backgrounds[index].reset();
  cursor.backups[index].Clear();
  if (cursor.current == index) {
    cursor.current = scInternalCursor::kNoCursor;
    cursor.backgroundSaved = false;
  }
  ILogSystem.Msg(5, msg::kDeleted, slot);
}

// Switches to another loaded cursor and shows it.
void Tessarix_ICursor::Select(char slot) {
  scInternalCursor& cursor = *IInternal;
  const int index = slot;
  if (!ValidSlot(index) || !cursor.images[index] || index == cursor.current) return;
  RestoreBG(nullptr);
  cursor.current = slot;
  ShowAtNewPlace(*this);
}

// Changes a loaded cursor's hot-spot type and shows the cursor.
void Tessarix_ICursor::ChangeType(char slot, char type) {
  scInternalCursor& cursor = *IInternal;
  const Uint8 hotSpot = ClampType(type);
  const int index = slot;
  if (!ValidSlot(index) || !cursor.images[index] || cursor.types[index] == hotSpot) return;
  RestoreBG(nullptr);
  cursor.types[index] = hotSpot;
  ShowAtNewPlace(*this);
}

// Shows the cursor again; it is drawn at the next frame.
void Tessarix_ICursor::Show() {
  scInternalCursor& cursor = *IInternal;
  if (cursor.visible) return;
  cursor.visible = true;
  Invalidate();
}

// Stops drawing the cursor; its last image stays on the screen until the game draws over it.
void Tessarix_ICursor::Hide() {
  Invalidate();
  IInternal->visible = false;
}

// Saves the screen under the cursor again, the old saved area being obsolete.
void Tessarix_ICursor::Invalidate() {
  scInternalCursor& cursor = *IInternal;
  if (!cursor.visible) return;
  cursor.backgroundSaved = false;
  CopyBG();
  cursor.redraw = true;
}

// Sets the region the mouse is kept in.
void Tessarix_ICursor::ClipRegion(int x1, int y1, int x2, int y2) {
  scInternalCursor& cursor = *IInternal;
  cursor.clipX1 = static_cast<Sint16>(x1);
  cursor.clipY1 = static_cast<Sint16>(y1);
  cursor.clipX2 = static_cast<Uint16>(x2);
  cursor.clipY2 = static_cast<Uint16>(y2);
}

// Turns saving and restoring of the background under the cursor on or off.
void Tessarix_ICursor::AutoRestore(char on) { IInternal->autoRestore = on != 0; }

// Turns smoothing between logic frames on or off.
void Tessarix_ICursor::SetSmooth(char on) { IInternal->smooth = on != 0; }

// Logs a description of the cursors while the cursor is visible.
void Tessarix_ICursor::Info() {
  const scInternalCursor& cursor = *IInternal;
  if (!cursor.visible) return;
  const int loaded = static_cast<int>(
      std::count_if(std::begin(cursor.images), std::end(cursor.images), [](const SurfacePtr& image) { return image != nullptr; }));
  ILogSystem.Msg(2, "%s", msg::kInfoTitle);
  ILogSystem.Msg(2, msg::kInfoSettings, loaded, cursor.autoRestore ? "on" : "off", cursor.smooth ? "on" : "off");
  ILogSystem.Msg(2, msg::kInfoCurrent, cursor.current,
                 cursor.visible ? "Visible" : "Hidden", cursor.clipX1, cursor.clipY1, cursor.clipX1 + cursor.clipX2,
                 cursor.clipY1 + cursor.clipY2);
  int number = 0;
  for (int slot = 0; slot < scInternalCursor::kSlots; ++slot) {
    const SDL_Surface* image = cursor.images[slot].get();
    if (!image) continue;
    ILogSystem.Msg(2, msg::kInfoCursor, number++);
    ILogSystem.Msg(2, msg::kInfoSurface, image->pitch * image->h / kBytesPerKilobyte,
                   tsx::display::MemoryPlace(image));
    ILogSystem.Msg(2, msg::kInfoSize, image->w, image->h, kTypeNames[cursor.types[slot]], image->format->BitsPerPixel);
    // A cursor image blends per pixel when its alpha is on at full strength (its alpha channel).
    const bool alphaPerPixel = (image->flags & SDL_SRCALPHA) && image->format->alpha == SDL_ALPHA_OPAQUE;
    tsx::display::LogAlphaAndColorKey(image, alphaPerPixel, msg::kInfoAlpha);
  }
  ILogSystem.Msg(2, "%s", msg::kInfoEnd);
}

// Takes the cursor off the screen where it overlaps area (null: wherever it is); 1 if it did.
int Tessarix_ICursor::RestoreBG(SDL_Rect* area) {
  scInternalCursor& cursor = *IInternal;
  if (!cursor.SavesScreen() || !Tessarix.screen)
    return 0;
  SDL_Rect place = cursor.rect;
  if (cursor.moved) {
    cursor.moved = false;
    place = cursor.previousRect;
  }
  if (!cursor.backgroundSaved) return 0;
  if (area && !Overlap(place, *area)) return 0;
  SDL_UpperBlit(cursor.backgrounds[cursor.current].get(), nullptr, Tessarix.screen, &place);
  cursor.redraw = true;
  return 1;
}

// Saves the screen area under the cursor.
void Tessarix_ICursor::CopyBG() {
  scInternalCursor& cursor = *IInternal;
  if (!cursor.SavesScreen() || !Tessarix.screen)
    return;
  SDL_Rect place = cursor.rect;
  SDL_UpperBlit(Tessarix.screen, &place, cursor.backgrounds[cursor.current].get(), nullptr);
  cursor.backgroundSaved = true;
}

// Once per rendered frame: follows the mouse and draws the cursor where needed.
void Tessarix_ICursor::Update() {
  scInternalCursor& cursor = *IInternal;
  if (!cursor.visible || cursor.current == scInternalCursor::kNoCursor || !Tessarix.screen) return;
  UpdatePosition(cursor);
  if (cursor.moved) {
    RestoreBG(nullptr);
    CopyBG();
    cursor.redraw = true;
  }
  if (cursor.redraw || !cursor.autoRestore) {
    SDL_Rect place = cursor.rect;
    bool restored = false;
    tsx::recovery::Blit(cursor.images[cursor.current].get(), nullptr, Tessarix.screen, &place,
                        cursor.backups[cursor.current], &restored);
    if (restored) cursor.backgroundSaved = false;
  }
  cursor.redraw = false;
}

// Remembers the mouse position of the previous logic frame.
void Tessarix_ICursor::SaveCoordinates(int x, int y) {
  IInternal->savedX = static_cast<float>(x);
  IInternal->savedY = static_cast<float>(y);
}
