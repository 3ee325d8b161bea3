#include "cockpit/instruments/sample_instruments.h"

#include <cmath>
#include <vector>

#include "shell/startup/sample_data.h"

namespace {

// Colours of the sample palette's 6 × 6 × 6 cube (10 + 36 red + 6 green +
// blue) and of its grey ramp.
constexpr uint8_t kSky = 10 + 36 * 1 + 6 * 3 + 5;
constexpr uint8_t kGround = 10 + 36 * 3 + 6 * 2 + 0;
constexpr uint8_t kWhite = 10 + 36 * 5 + 6 * 5 + 5;
constexpr uint8_t kYellow = 10 + 36 * 5 + 6 * 5;
constexpr uint8_t kOrange = 10 + 36 * 5 + 6 * 2;
constexpr uint8_t kDarkGrey = 228;
constexpr double kPi = 3.14159265358979323846;

constexpr int32_t kCardFrames = 36;
constexpr int32_t kCardSize = 64;
constexpr int32_t kPlaneFrames = 21;
constexpr int32_t kBallFrames = 11;
constexpr int32_t kBugFrames = 37;

// The card at bank k × 10 degrees: sky above the tilted horizon, ground
// below, in a circle.
SArtImage cardArt(int32_t frame)
{
    SArtImage image(kCardSize, kCardSize);
    const double a = frame * (2.0 * kPi / kCardFrames);
    const double c = kCardSize / 2.0;
    for (int32_t y = 0; y < kCardSize; ++y)
        for (int32_t x = 0; x < kCardSize; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            if (dx * dx + dy * dy > c * c) continue;
            // Above the horizon turned by the bank.
            const bool sky = dx * std::sin(a) - dy * std::cos(a) > 0.0;
            image.at(x, y) = sky ? kSky : kGround;
        }
    return image;
}

SArtImage filled(int32_t width, int32_t height, uint8_t colour)
{
    SArtImage image(width, height);
    for (uint8_t& pixel : image.pixels) pixel = colour;
    return image;
}

// A round face of the gauge's size.
SArtImage face()
{
    SArtImage image(kSampleInstrumentSize, kSampleInstrumentSize);
    const double c = kSampleInstrumentSize / 2.0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            if (dx * dx + dy * dy <= c * c) image.at(x, y) = kDarkGrey;
        }
    return image;
}

// The knob: a square whose notch turns by a quarter each frame.
SArtImage knobArt(int32_t frame)
{
    SArtImage image = filled(16, 16, kDarkGrey);
    const int32_t nx = frame == 1 ? 13 : frame == 3 ? 1 : 7;
    const int32_t ny = frame == 0 ? 1 : frame == 2 ? 13 : 7;
    for (int32_t y = ny; y < ny + 2; ++y)
        for (int32_t x = nx; x < nx + 2; ++x) image.at(x, y) = kWhite;
    return image;
}

// The miniature airplane banked by frame: a wing line through the middle.
SArtImage planeArt(int32_t frame)
{
    SArtImage image(64, 24);
    const double bank = (frame - (kPlaneFrames - 1) / 2.0) * (60.0 / (kPlaneFrames - 1)) * kPi / 180.0;
    for (int32_t step = -30 * 4; step <= 30 * 4; ++step) {
        const double r = step / 4.0;
        const int32_t x = static_cast<int32_t>(32 + r * std::cos(bank));
        const int32_t y = static_cast<int32_t>(12 + r * std::sin(bank));
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.at(x, y) = kWhite;
    }
    return image;
}

// The heading bug, an orange mark on the rim of the directional gyro's
// face, frame k at k × 10 degrees clockwise from the top.
SArtImage bugArt(int32_t frame)
{
    SArtImage image(kSampleInstrumentSize, kSampleInstrumentSize);
    const double a = frame * (2.0 * kPi / (kBugFrames - 1));
    const double c = kSampleInstrumentSize / 2.0;
    const double x0 = c + (c - 5.0) * std::sin(a), y0 = c - (c - 5.0) * std::cos(a);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const double dx = x + 0.5 - x0, dy = y + 0.5 - y0;
            if (dx * dx + dy * dy <= 9.0) image.at(x, y) = kOrange;
        }
    return image;
}

// The ball in its tube, frame 0 at the right end.
SArtImage ballArt(int32_t frame)
{
    SArtImage image(48, 12);
    const int32_t centre = 42 - frame * 36 / (kBallFrames - 1);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t dx = x - centre, dy = y - 6;
            image.at(x, y) = dx * dx + dy * dy <= 25 ? kWhite : kDarkGrey;
        }
    return image;
}

template <class Make> std::vector<SArtImage> frames(int32_t count, Make make)
{
    std::vector<SArtImage> images;
    for (int32_t frame = 0; frame < count; ++frame) images.push_back(make(frame));
    return images;
}

// The sample needle, as the sample panel's own needle gauge defines it.
const char kNeedle[] = "\t<nedl>\n\tSNDL\n\t<bgno>\n\t\t<base>\n\t\tsampnedl\n\t\t<maxd>\n\t\t360\n\t<endo>\n";

std::string place(int32_t x, int32_t y)
{
    return "\t<size>\n\t" + std::to_string(x) + "\n\t" + std::to_string(y) + "\n\t80\n\t80\n";
}

std::string knob(const char* tag)
{
    return std::string("\t<") + tag + ">\n\t<bgno>\n\t\t<rect>\n\t\t64\n\t\t64\n\t\t79\n\t\t79\n\t\t<bmap>\n\t\tsampiknb.pbg\n"
        "\t<endo>\n";
}

std::string altimeterNeedle(const char* tag, const char* degreesPerFoot)
{
    // Attached to the altimeter, a needle takes its rectangle but not its
    // centre: the pivot is given.
    return std::string("\t<") + tag + ">\n\t<bgno>\n" + kNeedle + "\t<cntr>\n\t40\n\t40\n\t<dunt>\n\t" +
        degreesPerFoot + "\n\t<endo>\n";
}

} // namespace

std::string sampleInstrumentGauges()
{
    return "<gage>\nhori\n<bgno>\n" + place(kSampleHorizonX, kSampleHorizonY) +
        "\t<bmap>\n\tsampface.pbm\n\t0\n\t0\n"
        "\t<foot>\n\tsampcard.pbg\n\t8\n\t8\n"
        "\t<horz>\n\tsamphorz.pbm\n\t16\n\t38\n"
        "\t<flag>\n\tsampflag.pbm\n"
        "\t<pixd>\n\t2\n\t<moff>\n\t10\n" +
        knob("knob") + "\t<help>\n\tAttitude\n<endo>\n"
        "<gage>\nalti\n<bgno>\n" + place(kSampleAltimeterX, kSampleAltimeterY) +
        "\t<bmap>\n\tsampface.pbm\n\t0\n\t0\n\t<conn>\n\talti\n" + altimeterNeedle("ndl1", "0.36") +
        altimeterNeedle("ndl2", "0.036") + altimeterNeedle("ndl3", "36") +
        "\t<kmsg>\n\t<bgno>\n\t\t<grou>\n\t\tbaro\n\t<endo>\n" + knob("knob") + "\t<help>\n\tAltimeter\n<endo>\n"
        "<gage>\nturn\n<bgno>\n" + place(kSampleTurnX, kSampleTurnY) +
        "\t<bmap>\n\tsampface.pbm\n\t0\n\t0\n"
        "\t<plan>\n\tsampplan.pbg\n\t<poff>\n\t8\n\t24\n\t<Ltrn>\n\t4\n\t<Rtrn>\n\t16\n\t<pcon>\n\tturn\n"
        "\t<ball>\n\tsampball.pbg\n\t<boff>\n\t16\n\t58\n\t<bcon>\n\tball\n\t<help>\n\tTurn coordinator\n<endo>\n"
        "<gage>\ngyro\n<bgno>\n" + place(kSampleGyroX, kSampleGyroY) +
        "\t<bmap>\n\tsampface.pbm\n\t0\n\t0\n\t<conn>\n\tyaw_\n" + kNeedle + "\t<dunt>\n\t1\n" +
        "\t<knob>\n\tsampiknb.pbg\n\t64\n\t64\n\t79\n\t79\n\t<bias>\n\tdgyr\n" +
        // The heading bug the autopilot follows, set by the knob in the
        // bottom-left corner.
        "\t<apbg>\n\tsampdbug.pbg\n\t0\n\t0\n\t_Bug\n\t<apkb>\n\tsampiknb.pbg\n\t0\n\t64\n\t15\n\t79\n"
        "\t<help>\n\tHeading\n<endo>\n";
}

bool writeSampleInstrumentArt()
{
    return writeSampleArt("sampface.pbm", { face() }, false)
        && writeSampleArt("sampcard.pbg", frames(kCardFrames, &cardArt), true)
        && writeSampleArt("samphorz.pbm", { filled(48, 4, kYellow) }, false)
        && writeSampleArt("sampflag.pbm", { filled(kSampleFlagWidth, kSampleFlagHeight, kOrange) }, false)
        && writeSampleArt("sampiknb.pbg", frames(4, &knobArt), true)
        && writeSampleArt("sampplan.pbg", frames(kPlaneFrames, &planeArt), true)
        && writeSampleArt("sampball.pbg", frames(kBallFrames, &ballArt), true)
        && writeSampleArt("sampdbug.pbg", frames(kBugFrames, &bugArt), true);
}
