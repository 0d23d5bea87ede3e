// menu.cpp - a two-page game menu made of every kind of Tessarix button: normal, icon and
// complex buttons on the main page; a volume slider, a loading bar, a sound check box, a
// name field and a "back" button cloned from a master on the options page. The images and
// the button definitions are drawn here in code and stored in "menu.dpf" by the build; the
// menu loads every button from that package.
//
//   tessarix_menu --make-package menu.dpf     (run by the build)
//   tessarix_menu [--frames N] [--package menu.dpf] [--shot FILE.bmp]
//
// Mouse: point and click (a click on the name field lets you type into it). Keys: Return
// plays, O opens the options, Escape quits. With
// --frames the menu stops after N logic frames and turns to the options page halfway
// (works headless with SDL_VIDEODRIVER=dummy); --shot saves the last screen.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <tessarix.h>

#include "display.h"

namespace {

// ---- Types and constants -------------------------------------------------

constexpr int kLogicRate = 20;
constexpr int kScale = 2;           // font pixels per pattern pixel
constexpr int kPatternWidth = 3, kPatternHeight = 5;
constexpr int kFontGap = 2;         // mark columns between glyphs
constexpr int kLoadingCells = 10;
constexpr int kMainPage = 0, kOptionsPage = 1;
constexpr unsigned char kWorking = 0, kMaster = 1;

struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kBackground = {24, 28, 44};
constexpr Rgb kPanel = {52, 70, 120};
constexpr Rgb kPanelLit = {82, 110, 180};
constexpr Rgb kPanelDown = {30, 40, 80};
constexpr Rgb kOff = {80, 80, 80};
constexpr Rgb kWhite = {240, 240, 240};
constexpr Rgb kGreen = {80, 200, 90};

// 3 x 5 patterns of the characters the menu writes; others show as a small diamond.
struct Pattern {
  char character;
  const char* rows[kPatternHeight];
};
constexpr Pattern kPatterns[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'a', {".#.", "#.#", "###", "#.#", "#.#"}}, {'b', {"##.", "#.#", "##.", "#.#", "##."}},
    {'c', {"###", "#..", "#..", "#..", "###"}}, {'d', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'e', {"###", "#..", "##.", "#..", "###"}}, {'f', {"###", "#..", "##.", "#..", "#.."}},
    {'g', {"###", "#..", "#.#", "#.#", "###"}}, {'h', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'i', {"###", ".#.", ".#.", ".#.", "###"}}, {'j', {"..#", "..#", "..#", "#.#", "###"}},
    {'k', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'l', {"#..", "#..", "#..", "#..", "###"}},
    {'m', {"#.#", "###", "###", "#.#", "#.#"}}, {'n', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'o', {"###", "#.#", "#.#", "#.#", "###"}}, {'p', {"###", "#.#", "###", "#..", "#.."}},
    {'q', {"###", "#.#", "#.#", "###", "..#"}}, {'r', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'s', {"###", "#..", "###", "..#", "###"}}, {'t', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'u', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'v', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'w', {"#.#", "#.#", "###", "###", "#.#"}}, {'x', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'z', {"###", "..#", ".#.", "#..", "###"}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'|', {".#.", ".#.", ".#.", ".#.", ".#."}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'_', {"...", "...", "...", "...", "###"}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}}, {'?', {"###", "..#", ".##", "...", ".#."}},
};
constexpr Pattern kUnknown = {'\0', {"...", ".#.", "#.#", ".#.", "..."}};

// One button of the menu: its images' size and look, and its stored definition.
struct ButtonArt {
  const char* name;
  Uint8 type;
  int width, height;
  const char* label;
  int x, y;
  Uint16 key;
  Sint16 range;
  int value;
};
constexpr ButtonArt kButtons[] = {
    {"play", BTYPE_NORMAL, 160, 28, "play", 240, 160, SDLK_RETURN, 0, 0},
    {"options", BTYPE_COMPLEX, 160, 28, "options", 240, 200, SDLK_o, 0, 0},
    {"quit", BTYPE_ICON, 28, 28, "x", 300, 260, 0, 0, 0},
    {"volume", BTYPE_SLIDER, 250, 20, "", 300, 120, 0, 100, 70},
    {"loading", BTYPE_PROGRESS, 16, 16, "", 300, 170, 0, kLoadingCells, 0},
    {"sound", BTYPE_CHECK, 20, 20, "", 300, 210, 0, 0, 0},
    {"name", BTYPE_INPUTTEXT, 200, 20, "", 300, 250, 0, 0, 0},
    {"back", BTYPE_NORMAL, 100, 24, "back", 0, 0, 0, 0, 0},  // a master, cloned onto the options page
};

// ---- Module state ---------------------------------------------------------

bool running = true;
bool pageChanged = true;  // the background and labels need drawing again
std::unique_ptr<Tessarix_CFont> font;  // made after Tessarix.Init, deleted before Quit
int loadingBar = -1;
int page = kMainPage;
std::string status = "welcome";

// ---- Internal helpers ----------------------------------------------------

Uint32 MapOn(SDL_Surface* surface, Rgb c) { return SDL_MapRGB(surface->format, c.r, c.g, c.b); }

// Fills a rectangle of a surface.
void Fill(SDL_Surface* surface, int x, int y, int w, int h, Rgb c) {
  SDL_Rect area = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
  SDL_FillRect(surface, &area, MapOn(surface, c));
}

// The pattern of a character.
const Pattern& PatternOf(char c) {
  for (const Pattern& pattern : kPatterns)
    if (pattern.character == c) return pattern;
  return kUnknown;
}

// A marked font bitmap of the 94 characters '!' to '~', drawn from the patterns (capitals
// look like small letters), white on black.
SDL_Surface* FontBitmap() {
  constexpr int glyphWidth = kPatternWidth * kScale, glyphHeight = kPatternHeight * kScale;
  constexpr int glyphs = '~' - '!' + 1;
  SDL_Surface* bitmap = SDL_CreateRGBSurface(SDL_SWSURFACE, kFontGap + glyphs * (glyphWidth + kFontGap),
                                             glyphHeight + 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!bitmap) return nullptr;
  SDL_FillRect(bitmap, nullptr, 0);
  for (int g = 0; g <= glyphs; ++g) {
    const int left = g * (glyphWidth + kFontGap);
    Fill(bitmap, left, 0, kFontGap, 1, Rgb{255, 0, 255});  // the mark run before glyph g
    if (g == glyphs) break;
    char c = static_cast<char>('!' + g);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const Pattern& pattern = PatternOf(c);
    for (int row = 0; row < kPatternHeight; ++row)
      for (int column = 0; column < kPatternWidth; ++column)
        if (pattern.rows[row][column] == '#')
          Fill(bitmap, left + kFontGap + column * kScale, 1 + row * kScale, kScale, kScale, kWhite);
  }
  return bitmap;
}

// Makes the menu's font; false when the bitmap does not make one.
bool MakeFont() {
  SDL_Surface* bitmap = FontBitmap();
  font = std::make_unique<Tessarix_CFont>();
  const bool made = bitmap && font->Create(bitmap) == Tessarix_CFont::kCreated;
  if (bitmap) SDL_FreeSurface(bitmap);
  return made;
}

// A button image: a panel with a border and a centred label.
SDL_Surface* Panel(int w, int h, Rgb face, const char* label) {
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!image) return nullptr;
  Fill(image, 0, 0, w, h, kWhite);
  Fill(image, 1, 1, w - 2, h - 2, face);
  if (label && *label)
    font->PutString(image, w / 2 - font->StringWidth(label) / 2, h / 2 - kPatternHeight * kScale / 2, label);
  return image;
}

// Saves one image of a button as its "TILB" tile.
bool SaveImage(const char* package, const std::string& name, SDL_Surface* image) {
  if (!image) return false;
  Tessarix_CTile tile;
  const bool saved = tile.Create(image, name.c_str()) == 1 && tile.Save(package, "TILB") == 1;
  SDL_FreeSurface(image);
  return saved;
}

// Draws the images one button needs; the type decides what they show.
bool SaveImages(const char* package, const ButtonArt& art) {
  const std::string name = art.name;
  const int w = art.width, h = art.height;
  bool saved = true;
  switch (art.type) {
    case BTYPE_SLIDER: {  // the track, a knob, the track switched off
      SDL_Surface* track = Panel(w, h, kBackground, "");
      Fill(track, 25, h / 2 - 1, w - 50, 2, kWhite);
      saved = SaveImage(package, name + "_n", track) && saved;
      saved = SaveImage(package, name + "_p", Panel(12, h, kPanelLit, "")) && saved;
      saved = SaveImage(package, name + "_o", Panel(w, h, kOff, "")) && saved;
      return saved;
    }
    case BTYPE_PROGRESS:  // a filled and an empty cell
      saved = SaveImage(package, name + "_n", Panel(w, h, kGreen, "")) && saved;
      saved = SaveImage(package, name + "_p", Panel(w, h, kBackground, "")) && saved;
      return SaveImage(package, name + "_o", Panel(w, h, kOff, "")) && saved;
    case BTYPE_CHECK:  // unchecked and checked
      saved = SaveImage(package, name + "_n", Panel(w, h, kPanelDown, "")) && saved;
      saved = SaveImage(package, name + "_p", Panel(w, h, kPanelDown, "x")) && saved;
      return SaveImage(package, name + "_o", Panel(w, h, kOff, "")) && saved;
    default:
      saved = SaveImage(package, name + "_n", Panel(w, h, kPanel, art.label)) && saved;
      saved = SaveImage(package, name + "_p", Panel(w, h, kPanelDown, art.label)) && saved;
      saved = SaveImage(package, name + "_o", Panel(w, h, kOff, art.label)) && saved;
      if (art.type == BTYPE_COMPLEX)
        saved = SaveImage(package, name + "_s", Panel(w, h, kPanelLit, art.label)) && saved;
      return saved;
  }
}

// Writes the package: every button's images and its definition.
int MakePackage(const char* package) {
  std::remove(package);
  if (!MakeFont()) return 1;
  for (const ButtonArt& art : kButtons) {
    IButtonNew def = {};
    def.type = art.type;
    def.key = art.key;
    def.color_select = 0xFFFFFF;
    def.posx = static_cast<Uint16>(art.x);
    def.posy = static_cast<Uint16>(art.y);
    def.range = art.range;
    def.cvalue = art.value;
    def.bVisible = 1;
    if (!SaveImages(package, art) || IButton->Save(package, art.name, &def) != 1) {
      std::fprintf(stderr, "tessarix_menu: could not store the button '%s'\n", art.name);
      return 1;
    }
  }
  return 0;
}

// Button callbacks.
void ShowPage(int shown) {
  page = shown;
  IButton->SetLayer(static_cast<char>(shown));
  pageChanged = true;
}
void Play() {
  status = "playing!";
  pageChanged = true;
}
void OpenOptions() { ShowPage(kOptionsPage); }
void Back() { ShowPage(kMainPage); }
void Quit() { running = false; }

// Loads every button of the package onto its page; false when one is missing.
bool LoadMenu(const char* package) {
  IButton->SetLayer(kOptionsPage);
  const int volume = IButton->Load(package, "volume", kWorking);
  loadingBar = IButton->Load(package, "loading", kWorking);
  const int sound = IButton->Load(package, "sound", kWorking);
  const int name = IButton->Load(package, "name", kWorking);
  const int master = IButton->Load(package, "back", kMaster);
  const int back = IButton->Clone(master);
  IButton->SetPosition(back, 270, 320);
  IButton->SetFunction(back, Back);
  IButton->SetTextFont(name, font.get());
  IButton->SetText(name, "player");
  IButton->SetState(sound, BSTATE_PRESSED);  // checked

  IButton->SetLayer(kMainPage);
  const int play = IButton->Load(package, "play", kWorking);
  const int options = IButton->Load(package, "options", kWorking);
  const int quit = IButton->Load(package, "quit", kWorking);
  IButton->SetFunction(play, Play);
  IButton->SetFunction(options, OpenOptions);
  IButton->SetFunction(quit, Quit);
  return volume > 0 && loadingBar > 0 && sound > 0 && name > 0 && back > 0 && play > 0 && options > 0 &&
         quit > 0;
}

// Draws the page's background and labels, keeping the software cursor out of them.
void DrawPage() {
  SDL_Surface* screen = Tessarix.screen;
  const int hid = ICursor->RestoreBG(nullptr);
  SDL_FillRect(screen, nullptr, MapOn(screen, kBackground));
  if (hid) ICursor->CopyBG();
  font->PutStringXCenter(screen, 60, "tessarix menu");
  if (page == kMainPage) {
    font->PutStringXCenter(screen, 340, status.c_str());
    return;
  }
  font->PutString(screen, 160, 125, "volume");
  font->PutString(screen, 160, 173, "loading");
  font->PutString(screen, 160, 215, "sound");
  font->PutString(screen, 160, 255, "name");
}

// The render callback: the page when it changed, then the buttons.
void Render(int) {
  if (pageChanged) {
    DrawPage();
    pageChanged = false;
    IButton->ForceDraw();
  }
  IButton->Draw();
}

}  // namespace

int main(int argc, char** argv) {
  const char* package = "menu.dpf";
  const char* makePackage = nullptr;
  const char* shot = nullptr;
  int frameLimit = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frameLimit = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--package") == 0) package = argv[++i];
    else if (std::strcmp(argv[i], "--make-package") == 0) makePackage = argv[++i];
    else if (std::strcmp(argv[i], "--shot") == 0) shot = argv[++i];
  }

  constexpr char kHeadless[] = "SDL_VIDEODRIVER=dummy tessarix_menu --frames 100";
  if (!makePackage && !WindowDriverChosen()) {
    SayNoDisplay("tessarix_menu", kHeadless);
    return 2;
  }
  ILogSystem.Init("menu.log", 2, 2, "Tessarix menu", nullptr, nullptr, nullptr);
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1) {
    SayNoDisplay("tessarix_menu", kHeadless);
    return 2;
  }
  if (makePackage) {
    const int result = MakePackage(makePackage);
    font.reset();
    Tessarix.Quit();
    return result;
  }
  Tessarix.Config.Title = const_cast<char*>("Tessarix menu");
  Tessarix.Config.VideoBPP = 32;
  if (Tessarix.SetVideoMode() != 1) {
    std::fprintf(stderr, "tessarix_menu: could not open the window: %s\n", SDL_GetError());
    Tessarix.Quit();
    return 1;
  }
  if (!MakeFont() || !LoadMenu(package)) {
    std::fprintf(stderr, "tessarix_menu: '%s' is missing or damaged (the build makes it)\n", package);
    font.reset();
    Tessarix.Quit();
    return 1;
  }
  ICursor->Init();
  SDL_Surface* arrow = Panel(10, 10, kGreen, "");  // the white frame is its transparent colour
  ICursor->Select(ICursor->Create(arrow, TSX_CURSOR_NORMAL));
  SDL_FreeSurface(arrow);
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(0, kLogicRate);
  Tessarix.SetRenderCallback(Render);

  int logicFrames = 0;
  SDL_Event event;
  while (running) {
    while (Tessarix.Update(&event)) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
    }
    ++logicFrames;
    // The loading bar fills one cell every half second, then starts again.
    if (logicFrames % (kLogicRate / 2) == 0) {
      IButton->SetCurrentValue(loadingBar, (IButton->GetCurrentValue(loadingBar) + 1) % (kLoadingCells + 1));
      IButton->ForceDraw();
    }
    if (frameLimit >= 0 && logicFrames == frameLimit / 2) OpenOptions();
    if (frameLimit >= 0 && logicFrames >= frameLimit) running = false;
  }
  if (shot) IImage->SaveBMP(shot, Tessarix.screen);
  std::printf("tessarix_menu: %d logic frames, %d buttons, %s\n", logicFrames, IButton->GetNum(), status.c_str());
  IButton->SetLayer(kOptionsPage);
  IButton->RemoveAll();
  IButton->SetLayer(kMainPage);
  IButton->RemoveAll();
  font.reset();
  Tessarix.Quit();
  return 0;
}
