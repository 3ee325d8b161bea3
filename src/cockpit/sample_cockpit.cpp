#include "cockpit/sample_cockpit.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cockpit/screens/horizon_ball.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_world.h"

namespace fs = std::filesystem;

namespace {

// Palette indices of the sample palette (the colour cube starts at 10).
constexpr uint8_t kSampleFaceGrey = 229;
constexpr uint8_t kSampleEdgeGrey = 240;
constexpr uint8_t kSampleNeedleWhite = 255;
constexpr int32_t kSampleNeedleFrames = 36;
constexpr int32_t kSampleNeedleSize = 40;

SArtImage panelPicture(int32_t width, int32_t height, int32_t firstOpaqueRow, int32_t (*rowIndex)(int32_t))
{
    SArtImage image(width, height);
    for (int32_t y = firstOpaqueRow; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.at(x, y) = static_cast<uint8_t>(rowIndex(y));
    return image;
}

// Frame k shows the needle turned k × 10 degrees clockwise from straight up.
SArtImage needleFrame(int32_t frame)
{
    SArtImage image(kSampleNeedleSize, kSampleNeedleSize);
    const double angle = frame * (2.0 * 3.14159265358979323846 / kSampleNeedleFrames);
    const double centre = kSampleNeedleSize / 2.0;
    for (int32_t step = 0; step < 18 * 4; ++step) {
        const double r = step / 4.0;
        const int32_t x = static_cast<int32_t>(centre + r * std::sin(angle));
        const int32_t y = static_cast<int32_t>(centre - r * std::cos(angle));
        if (x >= 0 && y >= 0 && x < kSampleNeedleSize && y < kSampleNeedleSize) image.at(x, y) = kSampleNeedleWhite;
    }
    return image;
}

SArtImage gaugeFace()
{
    SArtImage image(64, 48);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.at(x, y) = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1 ? kSampleEdgeGrey : kSampleFaceGrey;
    return image;
}

// A divider handle: a triangle pointing away from the screen edge it sits at.
SArtImage dividerArrow(bool right)
{
    SArtImage image(16, 24);
    for (int32_t y = 0; y < image.height; ++y) {
        const int32_t reach = 16 - std::abs(y - 12) * 16 / 12;
        for (int32_t x = 0; x < reach && x < image.width; ++x) image.at(right ? image.width - 1 - x : x, y) = kSampleEdgeGrey;
    }
    return image;
}

const char kSampleNeedle[] =
    "\t<nedl>\n"
    "\tSNDL\n"
    "\t<bgno>\n"
    "\t\t<base>\n"
    "\t\tsampnedl\n"
    "\t\t<maxd>\n"
    "\t\t360\n"
    "\t<endo>\n";

std::string needleGauge(int32_t x, int32_t y)
{
    return std::string("<gage>\nneed\n<bgno>\n") + "\t<size>\n\t" + std::to_string(x) + "\n\t" + std::to_string(y) +
        "\n\t80\n\t80\n\t<cntr>\n\t40\n\t40\n" + kSampleNeedle + "\t<gmin>\n\t0\n\t<gmax>\n\t100\n\t<rang>\n\t0\n\t350\n" +
        "\t<help>\n\tSample needle\n<endo>\n";
}

// ---- the screen gauges' block: a horizon ball and a digits readout.

std::string screenGauges()
{
    return "<gage>\nhbal\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleBallX) + "\n\t" +
        std::to_string(kSampleBallY) + "\n\t" + std::to_string(kSampleBallSize) + "\n\t" +
        std::to_string(kSampleBallSize) + "\n\t<help>\n\tAttitude\n<endo>\n"
        "<gage>\ndrog\n<bgno>\n\t<size>\n\t220\n\t420\n\t60\n\t16\n\t<mult>\n\t10\n<endo>\n";
}

// "art\sphere.raw": sky above row 256 and ground from it (a climb moves the
// ball's centre up into the sky), with a white line every 10 degrees of
// pitch (512 / 18 texels) across the middle.
std::string spherePicture()
{
    constexpr int32_t size = kBallTextureSize;
    constexpr int32_t horizon = 256;
    std::string bytes(static_cast<size_t>(size) * size * 3, '\0');
    for (int32_t row = 0; row < size; ++row) {
        const bool sky = row < horizon;
        const double degrees = (row - horizon) * 180.0 / 512.0;
        const double nearestTen = std::round(degrees / 10.0) * 10.0;
        const bool line = nearestTen != 0.0 && std::round(nearestTen * 512.0 / 180.0) + horizon == row;
        for (int32_t column = 0; column < size; ++column) {
            uint32_t colour = sky ? kSampleSkyColour : kSampleGroundColour;
            if (line && std::abs(column - horizon) <= 40) colour = 0x00FFFFFF;
            char* texel = &bytes[(static_cast<size_t>(row) * size + column) * 3];
            texel[0] = static_cast<char>(colour >> 16);
            texel[1] = static_cast<char>(colour >> 8);
            texel[2] = static_cast<char>(colour);
        }
    }
    return bytes;
}

// ---- end of the screen gauges' block

std::string samplePanelFile()
{
    return "<bgno> ---- sample panel ----\n"
           "<panl>\nsamppanl.pbm\n"
           "<3Dxy>\n0\n0\n"
           "<3Dsz>\n640\n280\n"
           "<home>\n480\n0\n0\n"
           "<gage>\nbgge\n<bgno>\n"
           "\t<size>\n\t40\n\t330\n\t64\n\t48\n"
           "\t<bmap>\n\tsampgage.pbm\n\t0\n\t0\n"
           "\t<help>\n\tSample gauge\n"
           "<endo>\n" +
        needleGauge(200, 320) + screenGauges() + "<endo>\n";
}

std::string miniPanelFile() { return "<bgno> ---- mini panel ----\n<panl>\nminipanl.pbm\n" + needleGauge(10, 20) + "<endo>\n"; }

bool writeFiles()
{
    return writeSampleArt("samppanl.pbm",
               {panelPicture(kSamplePanelWidth, kSamplePanelHeight, kSamplePanelViewRows, &samplePanelRowIndex)}, false)
        && writeSampleArt("minipanl.pbm", {panelPicture(kMiniPanelWidth, kMiniPanelHeight, 0, &miniPanelRowIndex)}, false)
        && writeSampleArt("sampgage.pbm", {gaugeFace()}, false)
        && writeSampleArt("sampnedl.pbg",
            [] {
                std::vector<SArtImage> frames;
                for (int32_t frame = 0; frame < kSampleNeedleFrames; ++frame) frames.push_back(needleFrame(frame));
                return frames;
            }(),
            true)
        && writeSampleArt("divileft.pbm", {dividerArrow(false)}, false)
        && writeSampleArt("divirght.pbm", {dividerArrow(true)}, false)
        && writeSampleFile("art/sphere.raw", spherePicture())
        && writeSampleFile("data/sample.pnl", samplePanelFile()) && writeSampleFile("data/minipanl.pnl", miniPanelFile());
}

} // namespace

// The colour cube of the sample palette (10 to 225) holds 216 colours, all
// different, the first black: enough for the 200 opaque rows of the sample
// panel, none of them black.
int32_t samplePanelRowIndex(int32_t row) { return 11 + (row - kSamplePanelViewRows); }
int32_t miniPanelRowIndex(int32_t row) { return 20 + row; }

bool writeSampleCockpit(const std::string& folder, std::string* error)
{
    std::error_code failure;
    const fs::path previous = fs::current_path(failure);
    if (failure || !fs::is_directory(folder)) {
        if (error) *error = "no data folder " + folder;
        return false;
    }
    fs::current_path(folder, failure);
    bool written = !failure;
    if (written) {
        fs::create_directories("art", failure);
        written = writeFiles();
    }
    if (!written && error) *error = "cannot write the sample cockpit into " + folder;
    fs::current_path(previous, failure);
    return written;
}
