#pragma once
// The stars of the sky: records of the star catalogue, a TAB-separated text
// file whose first line is a heading and whose further lines are one star
// each: (skipped), name, (number), right ascension in hours, declination in
// degrees, visual magnitude, (four numbers).
#include <cstdint>
#include <string>

struct SStar {
  char name[12] = {};  // at most 9 characters kept
  // On the star sphere in engine units (1/256 ft): x east, y towards the
  // celestial pole, z away from the vernal equinox.
  int32_t x = 0, y = 0, z = 0;
  float magnitude = 0.0f;
  float rightAscension = 0.0f;  // radians
  float declination = 0.0f;     // radians
  uint8_t visible = 0;          // inside the view in the last frame
  int32_t screenX = 0, screenY = 0;
};

inline constexpr int kMaxStars = 600;

// Parses catalogue text into at most `capacity` stars on a sphere of the
// radius (feet); returns the count. Missing or malformed fields read as 0.
int parseStarCatalogue(const std::string& text, double sphereRadius, SStar* stars, int capacity);
