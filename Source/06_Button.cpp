// 06_Button.cpp - layered GUI buttons, data side: the layer and master tables, creating
// buttons from definitions, cloning, removal, "BUT" definition blocks in packages, the
// geometry and images of a button, and the Info listing.
//
// Depends on: 01_Main (screen), 02_LogSystem, 03_Packages (IStuffDPF), 04_Tile (button
// images as "TILB" blocks), 04_Font (text rectangle height). The runtime side (input,
// states, drawing) is 06_ButtonRuntime.cpp.
// Build settings: none.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "internal/button.h"
#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/main.h"
#include "internal/package_access.h"
#include "tessarix/button.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"
#include "tessarix/tile.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::button::Manager;
using tsx::button::Record;
using tsx::display::AddressForLog;

constexpr char kDefinitionType[] = "BUT";
constexpr char kImageType[] = "TILB";
constexpr Uint32 kInvalidColor = 0xFFFFFFFFu;
constexpr int kSliderMargin = 25;   // the track's ends the knob never covers
constexpr int kHighestKey = 321;    // highest key a stored definition may name
constexpr int kHighestStoredRange = 255;
constexpr int kKilobyte = 1024;

// The stored definition: 24 bytes, little-endian, in the layout of the 32-bit record.
constexpr std::size_t kDefinitionSize = 24;
constexpr std::size_t kDefCallback = 0;
constexpr std::size_t kDefKey = 4;
constexpr std::size_t kDefType = 6;
constexpr std::size_t kDefColor = 8;
constexpr std::size_t kDefPosX = 12;
constexpr std::size_t kDefPosY = 14;
constexpr std::size_t kDefRange = 16;
constexpr std::size_t kDefVisible = 18;
constexpr std::size_t kDefClone = 19;
constexpr std::size_t kDefValue = 20;

// Image suffixes of the tile blocks of a button named "name".
constexpr char kNormalSuffix[] = "_n";
constexpr char kPressedSuffix[] = "_p";
constexpr char kOffSuffix[] = "_o";
constexpr char kSelectedSuffix[] = "_s";

// Results of Save.
enum SaveResult : unsigned char {
  kSaveFailed = 0,
  kSaved = 1,
  kNoNormalImage = 2,
  kNoPressedImage = 3,
  kNoOffImage = 4,
  kNoSelectedImage = 5,
  kKeyOutOfRange = 6,
  kRangeOutOfRange = 7
};

namespace msg {
constexpr char kLifecycle[] = " \xB7 [IButton] %s\n";  // with the shared created/deleted text
constexpr char kCreateWrong[] = " \xB7 [IButton->Create(0x%x,'%s',%d,'%s')] Error: wrong parameters.\n";
constexpr char kCreateNameTooLong[] =
    " \xB7 [IButton->Create(0x%x,'%s',%d,'%s')] Error: button name too long, limit on 25 characters.\n";
constexpr char kCreateLayerFull[] =
    " \xB7 [IButton->Create(0x%x,'%s',%d,'%s')] Error: we already have %d buttons in layer(%d).\n";
constexpr char kCreateMastersFull[] =
    " \xB7 [IButton->Create(0x%x,'%s',%d,'%s')] Error: we already have %d master buttons.\n";
constexpr char kCreateNoImages[] =
    " \xB7 [IButton->Create(0x%x,'%s',%d,'%s')] Error: we could not find valid tiles for this kind of button.\n";
constexpr char kCreated[] = " \xB7 [IButton->Add(0x%x,'%s',%d,'%s')] Info: added new button(%d).\n";
constexpr char kLoadNoPackage[] = " \xB7 [IButton->Load('%s','%s',%d)] Error: DPF not found.\n";
constexpr char kLoadNoButton[] = " \xB7 [IButton->Load('%s','%s',%d)] Error: button not found.\n";
constexpr char kLoadFailed[] = " \xB7 [IButton->Load('%s','%s',%d)] Error: load 'BUT' block of DPF failed!.\n";
constexpr char kLoaded[] = " \xB7 [IButton->Load('%s','%s',%d)] Info: added new button(%d).\n";
constexpr char kCloneNoMaster[] = " \xB7 [IButton->Clone(%d)] Error: master button not found\n";
constexpr char kCloneLayerFull[] = " \xB7 [IButton->Clone(%d)] Warning: we already have %d buttons in layer(%d).\n";
constexpr char kCloned[] = " \xB7 [IButton->Clone(%d)] Info: added new clone button(%d).\n";
constexpr char kRemoved[] = " \xB7 [IButton->Remove(%d)] Info: button was deleted.\n";
constexpr char kRemovedAll[] = " \xB7 [IButton->Remove()] Info: %d buttons of layer %d were deleted.\n";
constexpr char kMasterFreed[] = " \xB7 [IButton->FreeMaster(%d)] Info: master button deleted.\n";
constexpr char kLeftOver[] = " \xB7 [IButton] Warning! your application has left %d buttons without deleting.\n";
constexpr int kMasterFreedArgument = -1;
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// A text for the log; an empty one for a missing text.
const char* Shown(const char* text) { return text ? text : ""; }

// True for one of the seven button types.
bool IsButtonType(int type) {
  switch (type) {
    case BTYPE_NORMAL:
    case BTYPE_ICON:
    case BTYPE_COMPLEX:
    case BTYPE_SLIDER:
    case BTYPE_PROGRESS:
    case BTYPE_CHECK:
    case BTYPE_INPUTTEXT: return true;
    default: return false;
  }
}

// True for the types whose range and value are a slider's or a progress bar's.
bool HasValue(int type) { return type == BTYPE_SLIDER || type == BTYPE_PROGRESS; }

// Name of a button type as Info prints it.
const char* TypeName(int type) {
  switch (type) {
    case BTYPE_NORMAL: return "Normal button";
    case BTYPE_ICON: return "Icon (deprecated)";
    case BTYPE_COMPLEX: return "Complex button";
    case BTYPE_SLIDER: return "Slider";
    case BTYPE_PROGRESS: return "Progress bar";
    case BTYPE_CHECK: return "Check button";
    case BTYPE_INPUTTEXT: return "Input text";
    default: return "";
  }
}

// Name of a button state as Info prints it.
const char* StateName(int state) {
  switch (state) {
    case BSTATE_NORMAL: return "Normal";
    case BSTATE_SELECTED: return "Selected";
    case BSTATE_PRESSED: return "Pressed";
    case BSTATE_ACTION: return "Action";
    case BSTATE_DISABLED: return "Disabled";
    default: return "";
  }
}

// The block name of one of a button's images, e.g. "jugar" + "_n".
struct ImageName {
  char text[TSX_DPF_NAME_SIZE];
  ImageName(const char* name, const char* suffix) { std::snprintf(text, sizeof text, "%s%s", name, suffix); }
};

// A record naming a block for Search and Delete; false when the name does not fit.
bool NameBlock(DPF_BlockData& record, const char* name, const char* type) {
  std::memset(&record, 0, sizeof record);
  if (std::strlen(name) >= sizeof record.name) return false;
  std::strcpy(record.name, name);
  std::strcpy(record.type, type);
  return true;
}

// True when the open package holds a block of that name and type.
bool HasBlock(int handle, const char* name, const char* type) {
  DPF_BlockData record;
  return NameBlock(record, name, type) && IStuffDPF->Search(handle, &record) == 1;
}

// The 24 stored bytes of a definition (no callback).
void PackDefinition(const IButtonNew& def, Uint8* out) {
  std::memset(out, 0, kDefinitionSize);
  tsx::le::Put16(out + kDefKey, def.key);
  out[kDefType] = def.type;
  tsx::le::Put32(out + kDefColor, def.color_select);
  tsx::le::Put16(out + kDefPosX, def.posx);
  tsx::le::Put16(out + kDefPosY, def.posy);
  tsx::le::Put16(out + kDefRange, static_cast<Uint16>(def.range));
  out[kDefVisible] = static_cast<Uint8>(def.bVisible);
  out[kDefClone] = static_cast<Uint8>(def.bClon);
  tsx::le::Put32(out + kDefValue, static_cast<Uint32>(def.cvalue));
  static_assert(kDefCallback == 0, "the callback field opens the block and is written as 0");
}

// The definition stored in 24 bytes; it carries no callback.
IButtonNew UnpackDefinition(const Uint8* in) {
  IButtonNew def{};
  def.ButtonFunc = nullptr;
  def.key = tsx::le::Get16(in + kDefKey);
  def.type = in[kDefType];
  def.color_select = tsx::le::Get32(in + kDefColor);
  def.posx = tsx::le::Get16(in + kDefPosX);
  def.posy = tsx::le::Get16(in + kDefPosY);
  def.range = static_cast<Sint16>(tsx::le::Get16(in + kDefRange));
  def.bVisible = static_cast<char>(in[kDefVisible]);
  def.bClon = static_cast<char>(in[kDefClone]);
  def.cvalue = static_cast<int>(tsx::le::Get32(in + kDefValue));
  return def;
}

// How reading a stored definition went.
enum class ReadOutcome { kRead, kNoPackage, kNoDefinition, kBadBlock };

// Reads the "BUT" block of that name from a package into def.
ReadOutcome ReadDefinition(const char* dpf, const char* name, IButtonNew& def) {
  if (!IStuffDPF) return ReadOutcome::kNoPackage;
  tsx::package::OpenPackage package(IStuffDPF->Open(dpf));
  if (!package.Ok()) return ReadOutcome::kNoPackage;
  if (!HasBlock(package, name, kDefinitionType)) return ReadOutcome::kNoDefinition;
  tsx::package::LoadedBlock block;
  // A cut or overlong block is no definition: nothing past its bytes is read.
  if (!block.Load(package, kDefinitionType, name) || block.Size() != kDefinitionSize) return ReadOutcome::kBadBlock;
  def = UnpackDefinition(block.Data());
  return ReadOutcome::kRead;
}

// The tiles of a new button while they are being loaded; deleted unless handed over.
struct LoadedImages {
  std::unique_ptr<Tessarix_CTile> normal, pressed, off, selected;

  // Loads every image the type needs from the package; false when any is missing.
  bool Load(const char* dpf, const char* name, int type) {
    bool all = LoadOne(normal, dpf, name, kNormalSuffix);
    all = LoadOne(pressed, dpf, name, kPressedSuffix) && all;
    all = LoadOne(off, dpf, name, kOffSuffix) && all;
    if (type == BTYPE_COMPLEX) all = LoadOne(selected, dpf, name, kSelectedSuffix) && all;
    return all;
  }

  // Gives the tiles to the button.
  void HandOver(Record& button) {
    button.normal = normal.release();
    button.pressed = pressed.release();
    button.off = off.release();
    button.selected = selected.release();
  }

 private:
  static bool LoadOne(std::unique_ptr<Tessarix_CTile>& tile, const char* dpf, const char* name, const char* suffix) {
    tile.reset(new Tessarix_CTile);
    return tile->Load(dpf, ImageName(name, suffix).text, kImageType) == 1;
  }
};

// Deletes the tiles a button owns (a clone owns none).
void DeleteImages(Record& button) {
  if (button.cloned) return;
  delete button.normal;
  delete button.pressed;
  delete button.off;
  delete button.selected;
}

// The first free slot of a table; null when all are used.
template <std::size_t N>
Record* FirstFree(Record (&table)[N]) {
  for (Record& slot : table)
    if (slot.free) return &slot;
  return nullptr;
}

// The slot's index within its table.
template <std::size_t N>
int IndexIn(const Record (&table)[N], const Record& slot) {
  return static_cast<int>(&slot - &table[0]);
}

// The selection outline's pixel value for a 0xRRGGBB colour.
Uint32 SelectionColor(Uint32 color) {
  if (!Tessarix.screen) return color;
  return SDL_MapRGB(Tessarix.screen->format, Uint8(color >> 16), Uint8(color >> 8), Uint8(color));
}

// Width and height of a button's normal image.
int ImageWidth(const Record& button) { return button.normal ? button.normal->GetSizeX() : 0; }
int ImageHeight(const Record& button) { return button.normal ? button.normal->GetSizeY() : 0; }

// Sets the active rectangle from the position and the normal image by the type's rule;
// a progress bar gets one only once it has been moved.
void SetActiveRect(Record& button, bool moved) {
  const int w = ImageWidth(button), h = ImageHeight(button);
  int x1 = button.x, y1 = button.y, x2 = 0, y2 = 0;
  switch (button.type) {
    case BTYPE_SLIDER:
      x1 += kSliderMargin;
      x2 = x1 + w - 2 * kSliderMargin;
      y2 = y1 + h;
      break;
    case BTYPE_NORMAL:
    case BTYPE_ICON:
      x2 = x1 + w - 1;
      y2 = y1 + h - 1;
      break;
    case BTYPE_PROGRESS:
      if (!moved) x1 = y1 = 0;
      else x2 = x1 + w - 1, y2 = y1 + h - 1;
      break;
    default:  // complex, check, input text
      x2 = x1 + w;
      y2 = y1 + h;
      break;
  }
  button.x1 = Sint16(x1), button.y1 = Sint16(y1), button.x2 = Sint16(x2), button.y2 = Sint16(y2);
}

// Sets an input text's text rectangle after a move: one pixel in from the left, two down
// (or centred for its font) and reaching the bottom of the normal image.
void SetTextRectAfterMove(Record& button) {
  const int w = ImageWidth(button), h = ImageHeight(button);
  button.textRect = SDL_Rect{Sint16(button.x + 1), Sint16(button.y + 2), Uint16(w > 1 ? w - 1 : 0),
                             Uint16(h > 2 ? h - 2 : 0)};
  if (button.font) tsx::button::CentreTextOnFont(button);
}

// Frees a button's slot: its tiles unless it is a clone, then every field.
void FreeSlot(Manager& manager, Record& button, bool working) {
  DeleteImages(button);
  button = Record{};
  if (working) --manager.buttonCount;
}

// Logs the Info lines of one image, when the button has it.
void ImageInfo(Tessarix_CTile* image, const char* line) {
  const SDL_Surface* surface = image ? image->GetSurface() : nullptr;
  if (!surface) return;
  ILogSystem.Msg(2, line, surface->pitch * surface->h / kKilobyte,
                 (surface->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
  ILogSystem.Msg(2, "            Size: %dx%d - Color depth: %dbits - Alpha: %d - Alpha per pixel: %s\n", surface->w,
                 surface->h, surface->format->BitsPerPixel, surface->format->alpha,
                 (surface->flags & SDL_SRCALPHA) ? "On" : "Off");
}

// Logs the Info lines of one working button.
void ButtonInfo(const Record& button) {
  ILogSystem.Msg(2, "\n      -> Button ID '%d'%s:\n", button.id, button.cloned ? "(cloned)" : "");
  ILogSystem.Msg(2, "          + Type: '%s' - Visible: '%s' - Associated key: %d - Rect color: %d\n",
                 TypeName(button.type), button.visible ? "yes" : "no", button.key, static_cast<int>(button.rectColor));
  ILogSystem.Msg(2, "          + State: '%s' - Last state: %d - Position: (%d,%d) - Range: %d - Valor: %d\n",
                 StateName(button.state), button.lastState, button.x, button.y, button.range, button.value);
  ImageInfo(button.normal, "          + Normal state button of %d Kb located at %s\n");
  ImageInfo(button.pressed, "          + Press state button of %d Kb located at %s\n");
  ImageInfo(button.selected, "          + Select state button of %d Kb located at %s\n");
  ImageInfo(button.off, "          + Off state button of %d Kb located at %s\n");
}

}  // namespace

// ---- Shared with the runtime side -----------------------------------------

namespace tsx::button {

// The working button with that ID, used or not; null for an ID no slot has.
Record* SlotOf(Manager& manager, int id) {
  if (id < 1) return nullptr;
  const int layer = (id - 1) / kLayerIdStep;
  const int slot = (id - 1) % kLayerIdStep;
  if (layer >= kLayers || slot >= kLayerSlots) return nullptr;
  return &manager.layers[layer][slot];
}

// The used working button with that ID; null otherwise.
Record* UsedButton(Manager& manager, int id) {
  Record* button = SlotOf(manager, id);
  return button && !button->free ? button : nullptr;
}

// Places every image of a button at its position (clones share their master's tiles).
void PlaceImages(Record& button) {
  ForEachImage(button, [&](Tessarix_CTile& image) { image.SetPosition(button.x, button.y); });
}

// Centres an input text's text rectangle vertically for its font and lets it reach the
// bottom of the normal image.
void CentreTextOnFont(Record& button) {
  const SDL_Surface* glyphs = button.font ? button.font->GetSurface() : nullptr;
  if (!glyphs) return;
  const int h = ImageHeight(button);
  const int top = button.y + (h - glyphs->h) / 2 + 1;
  const int height = button.y + h - top;
  button.textRect.y = static_cast<Sint16>(top);
  button.textRect.h = static_cast<Uint16>(height > 0 ? height : 0);
}

}  // namespace tsx::button

// ---- Public interface ----------------------------------------------------

// Creates the manager with empty tables.
Tessarix_IButton::Tessarix_IButton() : IInternal(new scInternalButton) {
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Reports buttons left behind, frees every button and master, and the manager.
Tessarix_IButton::~Tessarix_IButton() {
  Manager& manager = *IInternal;
  if (const int left = Info(0)) {
    ILogSystem.Msg(0, msg::kLeftOver, left);
    Info(1);
  }
  for (auto& layer : manager.layers)
    for (Record& button : layer)
      if (!button.free) FreeSlot(manager, button, true);
  for (Record& master : manager.masters) {
    if (master.free) continue;
    FreeSlot(manager, master, false);
    ILogSystem.Msg(5, msg::kMasterFreed, msg::kMasterFreedArgument);
  }
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Creates a button from a definition with its images from a package; its ID, or -1.
int Tessarix_IButton::Create(IButtonNew* def, const char* name, unsigned char master, const char* dpf) {
  Manager& manager = *IInternal;
  const unsigned address = AddressForLog(def);
  if (!def || def->color_select == kInvalidColor || !IsButtonType(def->type) || !name || !dpf) {
    ILogSystem.Msg(2, msg::kCreateWrong, address, Shown(name), master, Shown(dpf));
    return -1;
  }
  if (std::strlen(name) > TSX_BUTTON_NAME_MAX) {
    ILogSystem.Msg(2, msg::kCreateNameTooLong, address, name, master, dpf);
    return -1;
  }
  Record* slot = master ? FirstFree(manager.masters) : FirstFree(manager.layers[manager.currentLayer]);
  if (!slot) {
    if (master) ILogSystem.Msg(2, msg::kCreateMastersFull, address, name, master, dpf, tsx::button::kMasters);
    else
      ILogSystem.Msg(2, msg::kCreateLayerFull, address, name, master, dpf, tsx::button::kLayerSlots,
                     manager.currentLayer);
    return -1;
  }
  LoadedImages images;
  if (!images.Load(dpf, name, def->type)) {
    ILogSystem.Msg(2, msg::kCreateNoImages, address, name, master, dpf);
    return -1;
  }

  Record& button = *slot;
  button = Record{};
  images.HandOver(button);
  button.callback = def->ButtonFunc;
  button.rectColor = SelectionColor(def->color_select);
  button.key = def->key;
  button.type = def->type;
  button.id = master ? IndexIn(manager.masters, button)
                     : manager.currentLayer * tsx::button::kLayerIdStep +
                           IndexIn(manager.layers[manager.currentLayer], button) + 1;
  button.free = false;
  if (def->posx != 0 || def->posy != 0) {
    button.x = static_cast<Sint16>(def->posx);
    button.y = static_cast<Sint16>(def->posy);
    tsx::button::PlaceImages(button);
  }
  button.knobX = button.x, button.knobY = button.y;
  if (HasValue(button.type)) {
    button.range = def->range;
    button.value = std::max(0, std::min(def->cvalue, int{button.range}));  // as SetCurrentValue keeps it
  }
  if (button.type == BTYPE_CHECK) button.range = BSTATE_NORMAL;
  SetActiveRect(button, false);
  if (button.type == BTYPE_INPUTTEXT) {
    const int w = ImageWidth(button);
    button.textRect = SDL_Rect{Sint16(button.x + 1), button.y, Uint16(w > 1 ? w - 1 : 0), Uint16(ImageHeight(button))};
  }
  if (!master) ++manager.buttonCount;
  button.visible = true;
  ILogSystem.Msg(5, msg::kCreated, address, name, master, dpf, button.id);
  return button.id;
}

// Creates the button stored under that name in a package; its ID, or -1.
int Tessarix_IButton::Load(const char* dpf, const char* name, unsigned char master) {
  if (!dpf || !name) return -1;
  IButtonNew def{};
  switch (ReadDefinition(dpf, name, def)) {
    case ReadOutcome::kNoPackage: ILogSystem.Msg(2, msg::kLoadNoPackage, name, dpf, master); return -1;
    case ReadOutcome::kNoDefinition: ILogSystem.Msg(2, msg::kLoadNoButton, name, dpf, master); return -1;
    case ReadOutcome::kBadBlock: ILogSystem.Msg(5, msg::kLoadFailed, name, dpf, master); return -1;
    case ReadOutcome::kRead: break;
  }
  const int id = Create(&def, name, master, dpf);
  ILogSystem.Msg(5, msg::kLoaded, name, dpf, master, id);
  return id;
}

// Reads the definition stored under that name (without callback); 1 read, 0 not.
unsigned char Tessarix_IButton::LoadHeader(const char* dpf, const char* name, IButtonNew* out) {
  IButtonNew def{};
  if (!dpf || !name || !out || ReadDefinition(dpf, name, def) != ReadOutcome::kRead) return 0;
  *out = def;
  return 1;
}

// Stores a definition once its images are in the package; 1, or the code of what is wrong.
unsigned char Tessarix_IButton::Save(const char* dpf, const char* name, IButtonNew* def) {
  if (!dpf || !name || !def || !IsButtonType(def->type) || !IStuffDPF) return kSaveFailed;
  if (std::strlen(name) > TSX_BUTTON_NAME_MAX) return kSaveFailed;
  tsx::package::OpenPackage package(IStuffDPF->Open(dpf));
  if (!package.Ok()) return kSaveFailed;
  if (!HasBlock(package, ImageName(name, kPressedSuffix).text, kImageType)) return kNoPressedImage;
  if (!HasBlock(package, ImageName(name, kNormalSuffix).text, kImageType)) return kNoNormalImage;
  if (!HasBlock(package, ImageName(name, kOffSuffix).text, kImageType)) return kNoOffImage;
  if (def->type == BTYPE_COMPLEX && !HasBlock(package, ImageName(name, kSelectedSuffix).text, kImageType))
    return kNoSelectedImage;
  if (def->key > kHighestKey) return kKeyOutOfRange;
  if (HasValue(def->type) && (def->range > kHighestStoredRange || def->cvalue < 0 || def->cvalue > def->range))
    return kRangeOutOfRange;
  Uint8 bytes[kDefinitionSize];
  PackDefinition(*def, bytes);
  return tsx::package::AddBlock(package, name, kDefinitionType, bytes, sizeof bytes) != 0 ? kSaved : kSaveFailed;
}

// Removes a stored definition and its images from a package; 1 when it was there.
unsigned char Tessarix_IButton::Delete(const char* name, const char* dpf) {
  if (!name || !dpf || !IStuffDPF) return 0;
  tsx::package::OpenPackage package(IStuffDPF->Open(dpf));
  DPF_BlockData record;
  if (!package.Ok() || !NameBlock(record, name, kDefinitionType) || IStuffDPF->Search(package, &record) != 1) return 0;
  IStuffDPF->Delete(package, &record);
  if (std::strlen(name) > TSX_BUTTON_NAME_MAX) return 1;
  for (const char* suffix : {kPressedSuffix, kNormalSuffix, kOffSuffix, kSelectedSuffix}) {
    if (NameBlock(record, ImageName(name, suffix).text, kImageType) && IStuffDPF->Search(package, &record) == 1)
      IStuffDPF->Delete(package, &record);
  }
  return 1;
}

// Copies a master into the first free slot of the current layer; the clone's ID, or -1.
int Tessarix_IButton::Clone(int masterID) {
  Manager& manager = *IInternal;
  if (masterID < 0 || masterID >= tsx::button::kMasters || manager.masters[masterID].free) {
    ILogSystem.Msg(2, msg::kCloneNoMaster, masterID);
    return -1;
  }
  auto& layer = manager.layers[manager.currentLayer];
  Record* slot = FirstFree(layer);
  if (!slot) {
    ILogSystem.Msg(2, msg::kCloneLayerFull, masterID, tsx::button::kLayerSlots, manager.currentLayer);
    return -1;
  }
  const int index = IndexIn(layer, *slot);
  *slot = manager.masters[masterID];
  slot->cloned = true;
  slot->id = manager.currentLayer * tsx::button::kLayerIdStep + index + 1;
  ++manager.buttonCount;
  ILogSystem.Msg(5, msg::kCloned, masterID, index);
  return slot->id;
}

// Frees one working button (a clone leaves its master's images alone).
void Tessarix_IButton::Remove(int id) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button) return;
  FreeSlot(*IInternal, *button, true);
  ILogSystem.Msg(5, msg::kRemoved, id);
}

// Frees every button of the current layer.
void Tessarix_IButton::RemoveAll() {
  Manager& manager = *IInternal;
  int removed = 0;
  for (Record& button : manager.layers[manager.currentLayer]) {
    if (button.free) continue;
    FreeSlot(manager, button, true);
    ++removed;
  }
  ILogSystem.Msg(5, msg::kRemovedAll, removed, manager.currentLayer);
}

// Number of working buttons, clones included.
int Tessarix_IButton::GetNum() { return IInternal->buttonCount; }

// Moves a button and its images and recomputes where it takes the mouse.
void Tessarix_IButton::SetPosition(int id, int x, int y) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button) return;
  button->x = static_cast<Sint16>(x);
  button->y = static_cast<Sint16>(y);
  button->knobX = button->x, button->knobY = button->y;
  tsx::button::PlaceImages(*button);
  SetActiveRect(*button, true);
  if (button->type == BTYPE_INPUTTEXT) SetTextRectAfterMove(*button);
}

// Sets the function called when the button is actioned.
void Tessarix_IButton::SetFunction(int id, void (*function)()) {
  if (Record* button = tsx::button::UsedButton(*IInternal, id)) button->callback = function;
}

// Keys that pixel value in every image of the button (and of its master and clones).
void Tessarix_IButton::SetColorKey(int id, int key) {
  if (Record* button = tsx::button::UsedButton(*IInternal, id))
    tsx::button::ForEachImage(*button, [&](Tessarix_CTile& image) { image.SetColorKey(key); });
}

// Keys that colour in every image of the button (and of its master and clones).
void Tessarix_IButton::SetColorKey(int id, char red, char green, char blue) {
  if (Record* button = tsx::button::UsedButton(*IInternal, id))
    tsx::button::ForEachImage(*button, [&](Tessarix_CTile& image) { image.SetColorKey(red, green, blue); });
}

// Sets the per-surface alpha of every image of the button (and of its master and clones).
void Tessarix_IButton::SetAlpha(int id, int alpha) {
  if (Record* button = tsx::button::UsedButton(*IInternal, id))
    tsx::button::ForEachImage(*button, [&](Tessarix_CTile& image) { image.SetAlpha(alpha); });
}

// The surface of one of the button's images: 1 normal, 2 pressed, 3 off, 4 selected.
SDL_Surface* Tessarix_IButton::GetSurface(int id, int which) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button) return nullptr;
  Tessarix_CTile* images[] = {button->normal, button->pressed, button->off, button->selected};
  if (which < 1 || which > 4 || !images[which - 1]) return nullptr;
  return images[which - 1]->GetSurface();
}

// Number of masters, working buttons and clones; detail != 0 also lists them in the log.
int Tessarix_IButton::Info(int detail) {
  Manager& manager = *IInternal;
  int masters = 0, working = 0, clones = 0;
  for (const Record& master : manager.masters) masters += master.free ? 0 : 1;
  for (const auto& layer : manager.layers)
    for (const Record& button : layer) {
      if (button.free) continue;
      if (button.cloned) ++clones;
      else ++working;
    }
  if (detail == 0) return masters + working + clones;
  ILogSystem.Msg(2, "\n \xB7 Button interface information: Master: %d - Work: %d - Clone: %d - Current layer: %d.\n",
                 masters, working, clones, manager.currentLayer);
  for (int layer = 0; layer < tsx::button::kLayers; ++layer) {
    ILogSystem.Msg(2, "\n    - Layer %d %s\n", layer, manager.layerVisible[layer] ? "visible" : "hidden");
    for (const Record& button : manager.layers[layer])
      if (!button.free) ButtonInfo(button);
  }
  ILogSystem.Msg(2, "\n");
  return masters + working + clones;
}
