/*
 * Makes a small sample panel: the text of a tachometer with an hour counter inside it and of an
 * analog clock, plus the pictures that text refers to. The text and the art come from two separate
 * calls but share file names and sizes, so a name changed in one must be changed in the other.
 * Both dials use the same background picture, and all pictures are computed pixel by pixel.
 */
#include "cockpit/engine/sample_engine_gauges.h"

#include <cmath>
#include <string>
#include <vector>

#include "shell/startup/sample_data.h"

namespace {

constexpr uint8_t kEngineSampleDialGrey = 229;
constexpr uint8_t kEngineSampleDialEdge = 240;
constexpr uint8_t kEngineSampleHandWhite = 255;
constexpr int32_t kEngineSampleHandFrames = 36;

// A square dial of the gauges' size with a lighter edge.
SArtImage engineSampleDial()
{
    SArtImage image(kSampleEngineGaugeSize, kSampleEngineGaugeSize);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
            image.at(x, y) = edge ? kEngineSampleDialEdge : kEngineSampleDialGrey;
        }
    return image;
}

// Frames of a hand of the length on a square of the side: frame k turned
// k x 10 degrees clockwise from straight up, pivot in the middle.
std::vector<SArtImage> engineSampleHandFrames(int32_t side, int32_t length)
{
    std::vector<SArtImage> frames;
    // The integer division puts the pivot on a whole pixel, 12 for a side of 24.
    const double centre = side / 2;
    for (int32_t frame = 0; frame < kEngineSampleHandFrames; ++frame) {
        SArtImage image(side, side);
        // Rows count downward, so the cosine is subtracted below to make frame 0 point up. Frame 9
        // is 90 degrees and points right: with a side of 24 and a length of 10 the tip lies near x
        // 22, y 12.
        const double angle = frame * (2.0 * 3.14159265358979323846 / kEngineSampleHandFrames);
        // Quarter-pixel steps keep slanted hands free of gaps; a length of 10 takes 41 steps, many
        // landing on the same pixel.
        for (int32_t step = 0; step <= length * 4; ++step) {
            const double r = step / 4.0;
            const int32_t x = static_cast<int32_t>(centre + r * std::sin(angle));
            const int32_t y = static_cast<int32_t>(centre - r * std::cos(angle));
            if (x >= 0 && y >= 0 && x < side && y < side) image.at(x, y) = kEngineSampleHandWhite;
        }
        frames.push_back(image);
    }
    return frames;
}

std::vector<SArtImage> engineSampleHobbsDigits()
{
    std::vector<SArtImage> digits;
    for (int32_t digit = 0; digit < 10; ++digit) {
        SArtImage image(kSampleHobbsDigitWidth, kSampleHobbsDigitHeight);
        // A digit is a flat block of one pixel value, not a drawn numeral.
        for (uint8_t& pixel : image.pixels) pixel = sampleHobbsDigitIndex(digit);
        digits.push_back(image);
    }
    return digits;
}

// The tenths drum: 11 cells of a digit's height, 0 to 9 and 0 again.
SArtImage engineSampleHobbsDrum()
{
    // The counter finds its cell height by dividing the drum's height by 11, so the strip must be
    // exactly 11 cells high. The modulo makes the last cell, number 10, a second 0, which lets the
    // drum roll on from 9.
    SArtImage image(kSampleHobbsDigitWidth, 11 * kSampleHobbsDigitHeight);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.at(x, y) = sampleHobbsDigitIndex(y / kSampleHobbsDigitHeight % 10);
    return image;
}

std::string engineSampleSize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return "\t<size>\n\t" + std::to_string(x) + "\n\t" + std::to_string(y) + "\n\t" + std::to_string(width) + "\n\t" +
        std::to_string(height) + "\n";
}

// A needle of the set, a whole turn for the values 0 to `full`.
std::string engineSampleHand(const char* id, const char* set, int32_t full)
{
    // Here `full` is the top of the value range and 360 the end of the angle range. With 3600, a
    // value of 1800 stands for half a turn; with 360, values are plain degrees, as the clock's
    // computed angles are.
    return std::string("\t<nedl>\n\t") + id + "\n\t<bgno>\n\t\t<base>\n\t\t" + set +
        "\n\t\t<maxd>\n\t\t360\n\t<endo>\n\t<gmin>\n\t0\n\t<gmax>\n\t" + std::to_string(full) +
        "\n\t<rang>\n\t0\n\t360\n";
}

} // namespace

std::string sampleEngineGauges()
{
    const int32_t side = kSampleEngineGaugeSize;
    // Half the dial's side serves as the centre for the tachometer hand and both clock hands, so
    // they turn about the middle of the picture.
    const std::string centre = "\t<cntr>\n\t" + std::to_string(side / 2) + "\n\t" + std::to_string(side / 2) + "\n";
    // Engine 1's speed; the hour meter answers 'HOBS' to gauges (hardware 6).
    const std::string tach = "<gage>\ntach\n<bgno>\n" + engineSampleSize(kSampleTachX, kSampleTachY, side, side) +
        "\t<bmap>\n\tsampdial.pbm\n\t0\n\t0\n" + centre + "\t<conn>\n\trpm1\n" + engineSampleHand("STCH", "samptach", 3600) +
        "\t<hobb>\n\t<bgno>\n" + engineSampleSize(kSampleHobbsX, kSampleHobbsY, 5 * kSampleHobbsDigitWidth,
            kSampleHobbsDigitHeight) +
        "\t\t<conn>\n\t\tHOBS\n\t\t<usr1>\n\t\t6\n\t\t<blak>\n\t\tsamphobd.pbg\n\t\t<whit>\n\t\tsamphobw.pbm\n"
        "\t\t<help>\n\t\tHobbs meter\n\t<endo>\n\t<help>\n\tTachometer\n<endo>\n";
    // Minute hand first, hour hand second; both read degrees of a turn.
    const std::string clock = "<gage>\naclk\n<bgno>\n" + engineSampleSize(kSampleClockX, kSampleClockY, side, side) +
        "\t<bmap>\n\tsampdial.pbm\n\t0\n\t0\n\t<ndl1>\n\t<bgno>\n" + centre + engineSampleHand("SCLM", "sampclkm", 360) +
        "\t<endo>\n\t<ndl2>\n\t<bgno>\n" + centre + engineSampleHand("SCLH", "sampclkh", 360) +
        "\t<endo>\n\t<help>\n\tClock\n<endo>\n";
    return tach + clock;
}

bool writeSampleEngineArt()
{
    // The chain stops at the first failed write, leaving earlier files in place and later ones
    // unwritten; true means all six were written. The hand lengths stay inside their squares, and
    // the minute hand's 12 against the hour hand's 8 tells the two apart.
    return writeSampleArt("sampdial.pbm", { engineSampleDial() }, false)
        && writeSampleArt("samptach.pbg", engineSampleHandFrames(24, 10), true)
        && writeSampleArt("sampclkm.pbg", engineSampleHandFrames(28, 12), true)
        && writeSampleArt("sampclkh.pbg", engineSampleHandFrames(28, 8), true)
        && writeSampleArt("samphobd.pbg", engineSampleHobbsDigits(), true)
        && writeSampleArt("samphobw.pbm", { engineSampleHobbsDrum() }, false);
}
