#pragma once
// Reading single samples of a RAS elevation grid: no header, columns × rows
// samples of 16-bit two's-complement metres, most significant byte first,
// the northern row first and each row west to east, so that sample (x, y)
// lies at byte 2 × (y × columns + x). The grid's size and corners come from
// the scenery source description. Samples are read one at a time, so a grid
// of any size costs no memory.
#include "foundation/geodesy/position.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CRasGrid {
public:
    CRasGrid() = default;
    ~CRasGrid() { Close(); }
    CRasGrid(const CRasGrid&) = delete;
    CRasGrid& operator=(const CRasGrid&) = delete;

    // Opens the grid at a host path with its rectangle and size. False when
    // it does not open (fault stays empty) or when it is shorter than its
    // 2 × columns × rows bytes (fault names the file and the sizes).
    bool Open(const std::string& hostPath, const std::string& name, int32_t columns, int32_t rows,
              const SPosition& southWest, const SPosition& northEast, std::string& fault);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

    // The sample word at (x, y) as the file holds it: its first byte in the
    // low byte. Positions outside the grid read its nearest edge sample.
    uint16_t SampleWord(int x, int y);
    // The sample under a position (mapped as an image pixel, the north-east
    // edge falling on column `columns` and row -1 and so onto the edge).
    uint16_t SampleWordAt(const SPosition& position);
    // The tile commands' reading: signed metres in feet, unrounded.
    double FeetAt(const SPosition& position);
    // The area command's reading: feet truncated to a multiple of 4.
    float AreaFeetAt(const SPosition& position);

private:
    std::FILE* mFile = nullptr;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    SPosition mSouthWest;
    SPosition mNorthEast;
};

// Signed big-endian metres in feet, as the tile commands keep them.
double rasWordToFeet(uint16_t word);
