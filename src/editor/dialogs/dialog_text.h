#pragma once
// The texts the tool windows show numbers in.
#include <cstdio>
#include <string>

// A number through a printf pattern of one double ("%5.2f").
inline std::string formatNumber(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A column and row of tiles, "%03d,%03d".
inline std::string formatTilePair(int x, int z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%03d,%03d", x, z);
    return text;
}
