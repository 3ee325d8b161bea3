#pragma once
// Texture cramming: the textures that the shape model's polygons use are
// packed into one to nine square 8-bit maps (art\NAME.RAW with NAME.ACT and,
// where some pixel is not opaque, NAME.OPA), and every textured polygon is
// pointed at its map with its coordinates rewritten, so that the model draws
// as before from the maps alone. Interactive runs ask for every setting;
// another editor runs it with CramOptions and no prompts.
#include <cstdint>
#include <string>
#include <vector>

#include "models/cram/cram_list.h"
#include "models/cram/cram_targa.h"

// The dates the bottom edge of every map carries: the local date as
// "%m%d%y" and the program's build date ("Apr 11 2000"). Empty texts take
// today's date and the compiler's; tests set fixed ones.
struct SCramDates {
    std::string local;
    std::string build;
};
extern SCramDates gCramDates;

// The signature texts along the map edges, blank-padded to their lengths.
struct SCramSignature {
    const char* maker;
    const char* generator;
    const char* rights;
};
// Forms for maps of 256 and more, 64 to 255, and 32 to 63 pixels.
const SCramSignature& cramSignature(int width);
std::string cramDateText();

// options null: interactive (askForModel: first load a model). 1 when the
// maps were written and the model points at them.
int cramModelTextures(const CramOptions* options, bool askForModel);
int buildCrammedMaps(const CramOptions* options);

// The map file names of a base name (upper case, no extension) for a count
// of maps (1..9).
std::vector<std::string> cramMapFileNames(const std::string& base, int maps);

// Samples the entry's used area of its TGA into its rectangle of the
// map of side gCramList.mapWidth; side is the packing square's.
void sampleTextureIntoMap(CramEntry& entry, uint8_t* rgb, uint8_t* opacity, int bits, int squareWidth,
                          int squareHeight);
// The area-weighted average of the source pixels under [left, right) x
// [top, bottom) (wrapped into the texture): red, green, blue and alpha.
void averageSourceArea(const SCramTarga& texture, double left, double right, double top, double bottom,
                       int out[4]);
// Copies the border of each entry's rectangle outward, rounds times.
void paintAroundBorders(uint8_t* indices, uint8_t* opacity, int width, int map, int rounds);
void signCrammedMap(uint8_t* indices, const uint8_t* palette, int width);
void embedEdgeBits(uint8_t* start, int count, int step, int neighbour, const uint8_t* palette, const char* text);
bool hasTranslucentPixel(const uint8_t* opacity, int count);
