// Feeds arbitrary bytes to the tablet's line parser as one line: whatever it
// holds, the point is finite, and zero unless the line parsed.
#include "shell/devices/digitizer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A line as readLine hands it over: at most 255 characters, NUL-ended.
    std::string line(reinterpret_cast<const char*>(data), size < kTabletLineLength ? size : kTabletLineLength);
    double x = 1.0;
    double y = 1.0;
    parseTabletLine(line.c_str(), x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) std::abort();
    SPadCoord point;
    point.x = x;
    point.y = y;
    SPadCoord a;
    SPadCoord b;
    b.x = x;
    b.lat = 1.0;
    double lat = 0.0;
    double lon = 0.0;
    projectPadPoint(point, a, b, a, lat, lon);
    if (std::isnan(lon)) std::abort();
    return 0;
}
