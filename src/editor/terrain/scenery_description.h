#pragma once
// Scenery source descriptions: the small text file that names a satellite
// image and an elevation grid and gives the geographic rectangle each covers,
// with the mapping of a position to a pixel of such an image or grid and the
// height conversions and checks the terrain commands share.
//
// The file is read line by line (at most 255 characters a line), in this
// order: a title; the image path; a label; the image's south-west latitude
// and longitude; a line; its north-east latitude and longitude; a line; the
// elevation grid's path; a line; "columns,rows" of the grid; a line; the
// grid's south-west latitude and longitude; a line; its north-east latitude
// and longitude. Eighteen lines in all.
#include "foundation/geodesy/position.h"

#include <cstdint>
#include <string>

struct SSceneryDescription {
    std::string imagePath;
    SPosition imageSouthWest;
    SPosition imageNorthEast;
    std::string demPath;
    SPosition demSouthWest;
    SPosition demNorthEast;
    int32_t columns = 0;  // samples per row, the RAS file's row stride
    int32_t rows = 0;
    // How many of the eighteen lines the file held.
    int lines = 0;
};

inline constexpr int kSceneryDescriptionLines = 18;
// Longer lines are cut: the paths must fit the 256-byte name buffers.
inline constexpr size_t kSceneryLineLimit = 255;

// The description a typed name stands for: the name with the extension of its
// last component replaced by ".TXT" (or ".TXT" appended), so that a dot in a
// folder name does not cut the path short.
std::string sceneryDescriptionFileName(const std::string& typed);

// Reads the description at a host path. 1, or 0 when the file does not open
// for reading. Lines a short file lacks leave their fields as the caller set
// them; `lines` tells how many there were.
int readSceneryDescription(const std::string& hostPath, SSceneryDescription& out);

// The faults that make a description unusable, as one sentence naming the
// file; empty when it is sound. The grid's rectangle is judged only when
// elevations are wanted.
std::string sceneryDescriptionFault(const SSceneryDescription& description, const std::string& fileName,
                                    bool elevations);

// Decimal degrees followed by one character (the hemisphere letter, which is
// dropped; a southern latitude is written negative), in arc-seconds.
double readLatitudeLine(const char* line);
// The same for a longitude: a "W" anywhere in the line turns v into
// (180 - v) + 180 degrees; the result is wrapped into 0..1,296,000.
double readLongitudeLine(const char* line);

// A longitude difference brought into -648,000..648,000 arc-seconds.
double longitudeDifference(double arcSeconds);

// The pixel of an image or grid of width × height whose rectangle has the
// corners c1 (south-west) and c2 (north-east): x counted from the west edge,
// y from the north edge, both truncated toward zero. The south-west corner
// maps to (0, height - 1), the north-east corner to (width, -1); positions
// outside the rectangle map outside the image on their own side (truncation
// toward zero keeps those within a pixel of the west edge in column 0). The
// rectangle must have a width and a height; a non-finite result gives 0.
void positionToImagePixel(const SPosition& p, const SPosition& c1, const SPosition& c2, int width, int height,
                          int& x, int& y);

// A RAS word as the file holds it (its first byte in the low byte of `word`):
// signed metres in feet, truncated toward zero to a multiple of 4.
float demHeightToFeet(uint16_t word);

// 1 when -limit <= feet <= limit; otherwise 0 after the error box
// "Invalid elevation (%f feet) during slicing.". The caller keeps the value.
int checkSliceElevation(double feet, double limit);
// The limit the terrain commands pass.
inline constexpr double kSliceElevationLimit = 30000.0;
