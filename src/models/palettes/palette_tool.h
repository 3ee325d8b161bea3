#pragma once
// The palette manager: a text-mode tool that keeps the 256-colour palettes
// of the art. All palettes share one layout of colour ranges: 0..9 and
// 246..255 the system's reserved colours, 10..165 the scenery's own,
// 166..213 the 48 colours every model needs, 214..229 copied from the
// standard palette into scenery palettes, 230..245 the sky's own.

// What the tool needs of the sky: puts colours 230..245 of the sky palette
// into the engine palette and gives the fog colour (-1: the last entry).
struct SPaletteToolHooks {
    int (*setUpSky)(const char* picture, const char* palette, int distance) = nullptr;
};
extern SPaletteToolHooks gPaletteToolHooks;

// The menu; Esc leaves it and resets the running situation.
void runPaletteManager();
// art\standard.act: the engine's reserved colours and the 48 required
// model colours.
void buildRequiredPalette();
// Copies the standard palette's shared ranges into a scenery palette.
void updateSceneryPalette();
// The eleven times of day: ART\SKY%02d.ACT with their colour maps, fog and
// light tables.
void buildSkyPalettes();
