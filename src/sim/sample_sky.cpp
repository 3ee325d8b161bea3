#include "sim/sample_sky.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sim/sample_world.h"

namespace {

struct SColour {
    double red, green, blue;
};

// A palette of `count` steps from black (index 1) to `full` (index count),
// index 0 black for the keyed texels.
std::string rampPalette(const SColour& full, int count)
{
    std::string palette(768, '\0');
    for (int i = 1; i <= count; ++i) {
        const double f = static_cast<double>(i) / count;
        palette[static_cast<size_t>(3 * i)] = static_cast<char>(std::lround(full.red * f));
        palette[static_cast<size_t>(3 * i + 1)] = static_cast<char>(std::lround(full.green * f));
        palette[static_cast<size_t>(3 * i + 2)] = static_cast<char>(std::lround(full.blue * f));
    }
    return palette;
}

void writeArt(const std::string& name, const std::string& texels, const std::string& palette)
{
    const std::string base = name.substr(0, name.find('.'));
    if (!writeSampleFile(("art\\" + name).c_str(), texels) || !writeSampleFile(("art\\" + base + ".act").c_str(), palette))
        VRK_RAISE("Cannot write a sample texture", gMsgFileWriteError);
}

constexpr int kRamp = 32;  // steps of the sun's and the moon's palettes

// Ramp index 0..kRamp of a brightness 0..1 (0 stays keyed).
char rampIndex(double f) { return static_cast<char>(std::clamp(static_cast<int>(std::lround(f * kRamp)), 0, kRamp)); }

// The sky dome's texture, 256 x 256: sky blue above (the dome's upper bands
// show texel (2, 2) alone) and a band of pale distant cloud along the
// bottom, which the horizon band shows with distant clouds on.
void writeSkyTexture()
{
    std::string texels(256 * 256, '\1');
    for (int y = 160; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texels[static_cast<size_t>(y * 256 + x)] = ((x / 32 + y / 24) % 3) ? 2 : 1;
    std::string palette(768, '\0');
    // The dome lights red a little more than green and blue.
    const uint8_t skyBlue[3] = {70, 130, 230};
    const uint8_t cloud[3] = {215, 220, 230};
    for (int c = 0; c < 3; ++c) {
        palette[static_cast<size_t>(3 + c)] = static_cast<char>(skyBlue[c]);
        palette[static_cast<size_t>(6 + c)] = static_cast<char>(cloud[c]);
    }
    if (!writeSampleFile("art\\woksky.raw", texels) || !writeSampleFile("art\\woksky.act", palette))
        VRK_RAISE("Cannot write a sample texture", gMsgFileWriteError);
}

// The star catalogue: a heading, then one bright star a line with its
// J2000 position (TAB-separated: number, name, number, right ascension in
// hours, declination in degrees, visual magnitude and four unused numbers).
void writeStarCatalogue()
{
    const struct {
        const char* name;
        double hours, degrees, magnitude;
    } stars[] = {
    {"Sirius", 6.7525, -16.7161, -1.46},
    {"Canopus", 6.3992, -52.6957, -0.74},
    {"Rigil Kent", 14.6600, -60.8340, -0.27},
    {"Arcturus", 14.2610, 19.1825, -0.05},
    {"Vega", 18.6156, 38.7837, 0.03},
    {"Capella", 5.2782, 45.9980, 0.08},
    {"Rigel", 5.2423, -8.2016, 0.13},
    {"Procyon", 7.6550, 5.2250, 0.34},
    {"Betelgeuse", 5.9195, 7.4071, 0.42},
    {"Achernar", 1.6286, -57.2368, 0.46},
    {"Hadar", 14.0637, -60.3730, 0.61},
    {"Altair", 19.8464, 8.8683, 0.76},
    {"Acrux", 12.4433, -63.0991, 0.77},
    {"Aldebaran", 4.5987, 16.5093, 0.86},
    {"Antares", 16.4901, -26.4320, 0.96},
    {"Spica", 13.4199, -11.1613, 0.97},
    {"Pollux", 7.7553, 28.0262, 1.14},
    {"Fomalhaut", 22.9608, -29.6222, 1.16},
    {"Deneb", 20.6905, 45.2803, 1.25},
    {"Mimosa", 12.7953, -59.6888, 1.25},
    {"Regulus", 10.1395, 11.9672, 1.35},
    {"Castor", 7.5767, 31.8883, 1.58},
    {"Shaula", 17.5601, -37.1038, 1.62},
    {"Bellatrix", 5.4189, 6.3497, 1.64},
    {"Alnilam", 5.6036, -1.2019, 1.69},
    {"Mirfak", 3.4054, 49.8612, 1.79},
    {"Dubhe", 11.0621, 61.7510, 1.79},
    {"Alkaid", 13.7923, 49.3133, 1.86},
    {"Peacock", 20.4275, -56.7351, 1.94},
    {"Alphard", 9.4598, -8.6586, 1.98},
    {"Polaris", 2.5303, 89.2641, 1.98},
    {"Hamal", 2.1196, 23.4624, 2.00},
    };
    std::string text = "HR\tName\tN\tRA\tDec\tVmag\tA\tB\tC\tD\r\n";
    int number = 1;
    for (const auto& star : stars) {
        char line[160];
        std::snprintf(line, sizeof line, "%d\t%s\t%d\t%.4f\t%.4f\t%.2f\t0\t0\t0\t0\r\n", number, star.name, number,
                      star.hours, star.degrees, star.magnitude);
        text += line;
        ++number;
    }
    if (!writeSampleFile("data\\visfk5.txt", text)) VRK_RAISE("Cannot write data\\visfk5.txt", gMsgFileWriteError);
}


// The sun's picture, 128 x 128 in four pictures of 64: the sun with its glow
// (upper left; the sun is drawn from texels 4..124 of 256, that quarter),
// and three pieces of its flare: a ring (upper right), a soft disc (lower
// left) and a hexagon (lower right).
void writeSunTexture()
{
    std::string texels(128 * 128, '\0');
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x % 64) - 31.5, dy = (y % 64) - 31.5;
            const double r = std::sqrt(dx * dx + dy * dy) / 30.0;  // 1 at the picture's edge
            double f = 0.0;
            if (x < 64 && y < 64) f = r < 0.12 ? 1.0 : 0.75 * std::pow(std::max(0.0, 1.0 - r), 3.0);
            else if (y < 64) f = std::max(0.0, 0.5 - std::fabs(r - 0.8) * 5.0);
            else if (x < 64) f = std::max(0.0, 0.4 * (1.0 - r));
            else {
                // A hexagon: the largest of the three distances across its sides.
                double d = 0.0;
                for (int k = 0; k < 3; ++k) {
                    const double a = k * 3.14159265358979 / 3.0;
                    d = std::max(d, std::fabs(dx * std::cos(a) + dy * std::sin(a)) / 30.0);
                }
                f = d < 0.85 ? 0.3 : 0.0;
            }
            texels[static_cast<size_t>(y * 128 + x)] = rampIndex(f);
        }
    writeArt("suncram.raw", texels, rampPalette({255, 240, 200}, kRamp));
}

// A light seen from afar, 64 x 64: a bright core fading out to the keyed
// corners (the stars and the runway lights).
void writeLightSprite(const char* name, const SColour& colour)
{
    std::string texels(64 * 64, '\0');
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x - 31.5, dy = y - 31.5;
            const double r = std::sqrt(dx * dx + dy * dy) / 31.0;
            texels[static_cast<size_t>(y * 64 + x)] = rampIndex(r < 0.3 ? 1.0 : std::pow(std::max(0.0, 1.0 - r) / 0.7, 2.0));
        }
    writeArt(name, texels, rampPalette(colour, kRamp));
}

// The lit part of the moon's disc at fraction k, the bright limb on the
// right (side 1) or on the left (side -1); texel 1..kRamp.
void writeMoonTextures()
{
    // The phase each picture shows (picture 9 is never chosen; 8 is new).
    const struct {
        double fraction;
        int side;
    } phases[17] = {{1.0, 1},   {0.8, 1},   {0.62, 1}, {0.47, 1}, {0.31, 1},  {0.16, 1},
                    {0.07, 1},  {0.03, 1},  {0.0, 1},  {0.0, 1},  {0.015, -1}, {0.03, -1},
                    {0.08, -1}, {0.21, -1}, {0.4, -1}, {0.6, -1}, {0.8, -1}};
    const std::string palette = rampPalette({235, 235, 220}, kRamp);
    std::string background(64 * 64, '\0');
    for (int n = 0; n < 17; ++n) {
        std::string texels(64 * 64, '\0');
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double dx = (x - 31.5) / 28.0, dy = (y - 31.5) / 28.0;
                const double rr = dx * dx + dy * dy;
                if (rr >= 1.0) continue;
                background[static_cast<size_t>(y * 64 + x)] = 1;
                // Lit where the terminator's ellipse leaves the point on the bright side.
                const double terminator = (1.0 - 2.0 * phases[n].fraction) * std::sqrt(1.0 - dy * dy);
                if (phases[n].side * dx < terminator) continue;
                // Maria: a few darker patches.
                const double mare = std::sin(dx * 7.0 + 1.0) * std::cos(dy * 5.0) > 0.6 ? 0.75 : 1.0;
                texels[static_cast<size_t>(y * 64 + x)] = rampIndex(mare * (1.0 - 0.25 * rr));
            }
        char name[16];
        std::snprintf(name, sizeof name, "moon%04d.raw", n);
        writeArt(name, texels, palette);
    }
    // The dark disc behind the moon: the night sky's colour.
    std::string dark(768, '\0');
    dark[3] = 4;
    dark[4] = 5;
    dark[5] = 12;
    writeArt("moonbgnd.raw", background, dark);
}

// The sun's flare: pieces of the sun's picture strung along the line through
// the screen centre, seen through five rays around the sun.
void writeSunFlare()
{
    const std::string text =
        "// type: 0=point, 1=offset\n0\n"
        "// initial position: x,y,z  256=1ft\n0,0,0\n"
        "// master radius: type0:, radius (ft), type1: a layer radius of this size is full screen size\n64.000000\n"
        "// number of layers\n7\n"
        "// layer data: texture, axis position, radius, texX1, texY1, texX2, texY2\n"
        "suncram.raw, 1.000000, 2.000000, 4, 4, 124, 124\n"
        "suncram.raw, 0.600000, 0.500000, 132, 4, 252, 124\n"
        "suncram.raw, 0.300000, 0.300000, 4, 132, 124, 252\n"
        "suncram.raw, -0.200000, 0.400000, 132, 132, 252, 252\n"
        "suncram.raw, -0.500000, 0.700000, 4, 132, 124, 252\n"
        "suncram.raw, -0.900000, 1.200000, 132, 4, 252, 124\n"
        "suncram.raw, -1.200000, 0.250000, 132, 132, 252, 252\n"
        "// number of vischecking rays\n5\n"
        "// vischecking rays: x, y, z  256=1ft\n"
        "0, 0, 0\n2048, 0, 0\n-2048, 0, 0\n0, 2048, 0\n0, -2048, 0\n";
    if (!writeSampleFile("data\\sun.txt", text)) VRK_RAISE("Cannot write data\\sun.txt", gMsgFileWriteError);
}

// The scene's weather art: the white of the overcast floor and of the fog
// wall, the puffs of the scattered clouds (a 4 x 4 grid of 64-texel cells),
// the rain's two drop streaks side by side (each 128 texels wide and 256
// high) and the snow's flakes (a 4 x 4 grid of 64-texel cells).
void writeSceneWeatherArt()
{
    writeArt("WHITE.RAW", std::string(64 * 64, '\x20'), rampPalette({255, 255, 255}, kRamp));
    std::string puffs(256 * 256, '\0');
    std::string flakes(256 * 256, '\0');
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int cell = (y / 64) * 4 + x / 64;
            const double dx = x % 64 - 31.5, dy = y % 64 - 31.5;
            const double r = std::sqrt(dx * dx + dy * dy) / 30.0;
            // Each puff a little lumpy in its own way.
            const double lump = 0.15 * std::sin(std::atan2(dy, dx) * (3 + cell % 4) + cell);
            puffs[static_cast<size_t>(y * 256 + x)] = rampIndex(std::clamp(1.1 - r + lump, 0.0, 1.0));
            const double arm = std::fabs(std::sin(std::atan2(dy, dx) * 3.0 + cell));
            flakes[static_cast<size_t>(y * 256 + x)] = rampIndex(r < 0.5 * (0.4 + 0.6 * arm) ? 1.0 : 0.0);
        }
    writeArt("smokec.raw", puffs, rampPalette({245, 245, 250}, kRamp));
    writeArt("SNOFLAKS.RAW", flakes, rampPalette({250, 250, 255}, kRamp));
    std::string drops(256 * 256, '\0');
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double across = std::fabs(x % 128 - 63.5) / (x < 128 ? 6.0 : 10.0);
            drops[static_cast<size_t>(y * 256 + x)] = rampIndex(std::max(0.0, 1.0 - across) * (0.4 + 0.6 * y / 255.0));
        }
    writeArt("NDROP1.RAW", drops, rampPalette({200, 210, 230}, kRamp));
}

}  // namespace

void writeSampleSky()
{
    writeSceneWeatherArt();
    writeSkyTexture();
    writeSunTexture();
    writeLightSprite("whtlite.raw", {255, 255, 230});
    writeLightSprite("ylwlite.raw", {255, 230, 40});
    writeMoonTextures();
    writeSunFlare();
    writeStarCatalogue();
}
