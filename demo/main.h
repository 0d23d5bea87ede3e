// main.h - mazeblast's game constants, shared by the maze, the players, the bombs and the panel.
//
// Depends on: nothing but the language.
// Build settings: none.

#pragma once

// ---- Types and constants -------------------------------------------------

// Cell and play-area geometry.
constexpr int TILE_WIDTH = 32;
constexpr int TILE_HEIGHT = 32;
constexpr int LEVEL_WIDTH = 640;
constexpr int LEVEL_HEIGHT = 448;
constexpr int MAP_COLUMNS = LEVEL_WIDTH / TILE_WIDTH;   // 20
constexpr int MAP_ROWS = LEVEL_HEIGHT / TILE_HEIGHT;    // 14
constexpr int TOTAL_TILES = MAP_COLUMNS * MAP_ROWS;     // 280

// What a cell does to movement.
constexpr int TILETYPE_FLOOR = 1;
constexpr int TILETYPE_WALL = 2;
constexpr int TILETYPE_BOMB = 3;

// What a cell is.
constexpr int TILE_SUELO = 0;
constexpr int TILE_MURO = 1;
constexpr int TILE_LADRILLO = 2;
constexpr int TILE_FUEGO = 3;
constexpr int TILE_SPRITES = 2;

// Bomb timing (seconds) and slots.
constexpr float BOMB_TIME = 3.0f;
constexpr float ANIM_TIME = 0.5f;
constexpr int MAX_BOMBS = 12;
constexpr int TOTAL_BOMS = 48;
constexpr int MAX_RANGE = 12;

// Tile numbers in the flame tile set "fuego2".
constexpr int FIRE_DOWN = 1;
constexpr int FIRE_LEFT = 2;
constexpr int FIRE_UP = 3;
constexpr int FIRE_COL = 4;
constexpr int FIRE_RIGHT = 5;
constexpr int FIRE_ROW = 6;
constexpr int FIRE_CENTER = 7;

// Player sprite and collision box.
constexpr int PLAYER_WIDTH = 32;
constexpr int PLAYER_HEIGHT = 54;
constexpr int COLLISION_X_ADJUST = 3;
constexpr int COLLISION_Y_ADJUST = 29;
constexpr int COLLISION_SIZE = 26;
constexpr int INIT_X[] = {32, 576};
constexpr int INIT_Y[] = {3, 3};

// Status panel.
constexpr int SPACE = 130;

// Logic frames per second; the headless clock advances 1000 / LOGIC_RATE ms per frame.
constexpr int LOGIC_RATE = 20;

// The longest name a network game's login takes (its name field holds 16 bytes with the end).
constexpr int kLongestPlayerName = 15;

// The game's data files, read from the working directory.
constexpr char kPackageFile[] = "graficos.dpf";
constexpr char kLevelFile[] = "map01.txt";

// The suit colours of the player sheet "jugador 12" (dark, middle, light) and the colours
// that replace them for each player, so that the two players can be told apart.
struct SuitColor {
  unsigned char r, g, b;
};
constexpr SuitColor kSheetSuit[3] = {{28, 60, 150}, {48, 104, 214}, {110, 168, 250}};
constexpr SuitColor kPlayerSuit[2][3] = {
    {{28, 60, 150}, {48, 104, 214}, {110, 168, 250}},
    {{140, 24, 36}, {210, 52, 56}, {250, 128, 110}},
};
