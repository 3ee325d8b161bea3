#pragma once
// A pixel's colour without its alpha: compared as a whole, and printed as
// "(r,g,b)" so that a failed expectation names both colours.
#include <ostream>

#include "render/images/tga_image.h"

namespace terrain_test {

struct SColour {
    int red, green, blue;
    bool operator==(const SColour&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SColour& c)
{
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

inline SColour colourOf(const STargaPixel& p) { return {p.red, p.green, p.blue}; }

}  // namespace terrain_test
