#pragma once
// Reader of USGS one-degree DEM files in the fixed 1,024-byte record layout:
// the type A record (the first 1,024 bytes) and one type B record (profile)
// per column, each profile starting on a 1,024-byte boundary with a 144-byte
// header and its elevations as blank-separated integers, south to north.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A DEM that cannot be read; the text says why ("is truncated in profile 3").
class CDemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SDemARecord {
    // The first 32 characters, trailing blanks removed.
    std::string fileName;
    // Corners in arc-seconds (x longitude, y latitude).
    double southWestX = 0, southWestY = 0;
    double northEastX = 0, northEastY = 0;
    double minElevation = 0, maxElevation = 0;
    // Number of profiles (columns): the grid width.
    int samples = 0;
};

struct SDemGrid {
    SDemARecord header;
    // Elevations per profile: the grid height.
    int rows = 0;
    // rows x samples heights, the northern row first, west to east.
    std::vector<int16_t> heights;
};

// Reads a whole DEM held in memory. onProfile is called after each profile
// (0-based index) once the grid's size is known. Throws CDemError.
SDemGrid readDemGrid(std::string_view bytes, const std::function<void(int profile, const SDemGrid&)>& onProfile = {});

// A-record number fields: blanks, a decimal number whose exponent letter may
// be E or the Fortran D, blanks. False when the field holds anything else.
bool parseDemReal(std::string_view field, double& value);

}  // namespace tools
