#include "cockpit/sample_cockpit.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cockpit/autopilot/sample_autopilot_face.h"
#include "cockpit/collins/sample_collins_heads.h"
#include "cockpit/engine/sample_engine_gauges.h"
#include "cockpit/instruments/sample_instruments.h"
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

// The switch: frame 0 its lever down, frame 1 up, on the gauge face.
SArtImage switchFrame(int32_t frame)
{
    SArtImage image(kSampleSwitchWidth, kSampleSwitchHeight);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const bool lever = x >= 16 && x < 24 && (frame == 1 ? y < image.height / 2 : y >= image.height / 2);
            image.at(x, y) = lever ? kSampleNeedleWhite : kSampleFaceGrey;
        }
    return image;
}

// The fuel selector: frame k a white band in third k.
SArtImage fuelSelectorFrame(int32_t frame)
{
    SArtImage image(kSampleFuelWidth, kSampleFuelHeight);
    const int32_t third = kSampleFuelWidth / 3;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) image.at(x, y) = x / third == frame ? kSampleNeedleWhite : kSampleFaceGrey;
    return image;
}

// The knob: frame k pulled out k tenths of its travel, the head a band
// that moves down the face.
SArtImage knobFrame(int32_t frame)
{
    SArtImage image(kSampleKnobWidth, kSampleKnobHeight);
    const int32_t head = frame * (kSampleKnobHeight - 10) / (kSampleKnobFrames - 1);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const bool shaft = x >= 18 && x < 22 && y < head;
            const bool knob = y >= head && y < head + 10;
            image.at(x, y) = shaft || knob ? kSampleNeedleWhite : kSampleFaceGrey;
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

// A click area of a radio face: its rectangle relative to the face.
std::string faceArea(const char* tag, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return std::string("\t<") + tag + ">\n\t<bgno>\n\t\t<rect>\n\t\t" + std::to_string(left) + "\n\t\t" +
        std::to_string(top) + "\n\t\t" + std::to_string(right) + "\n\t\t" + std::to_string(bottom) + "\n\t<endo>\n";
}

// The comm and transponder faces sit at (320, 300) and (320, 360), the ADF
// face at (kSampleADFX, kSampleADFY); the areas' corners are where the sample
// panel's rectangles of sample_cockpit.h say.
std::string radioFaces()
{
    std::string comm = "<gage>\ncomr\n<bgno>\n\t<size>\n\t320\n\t300\n\t200\n\t24\n\t<radi>\n\tcomm\n\t1\n";
    const int32_t commLeft[] = {4, 44, 110, 150, 180};
    for (int32_t i = 0; i < 5; ++i) {
        const std::string tag = "ca0" + std::to_string(i + 1);
        const int32_t right = i == 0 ? 64 : commLeft[i] + (i == 2 ? 60 : 16);
        comm += faceArea(tag.c_str(), commLeft[i], 4, right, 16);
    }
    comm += "\t<help>\n\tSample comm radio\n<endo>\n";
    std::string transponder = "<gage>\nxpdr\n<bgno>\n\t<size>\n\t320\n\t360\n\t200\n\t24\n\t<radi>\n\txpdr\n\t1\n";
    for (int32_t i = 0; i < 4; ++i) {
        const std::string tag = "ida" + std::to_string(i + 1);
        transponder += faceArea(tag.c_str(), 4 + 16 * i, 4, 16 + 16 * i, 16);
    }
    transponder += faceArea("stby", 80, 4, 100, 12) + faceArea("rply", 104, 4, 110, 12) +
        faceArea("alt_", 114, 4, 134, 12) + "\t<help>\n\tSample transponder\n<endo>\n";
    // The ADF face: four digits of whole kHz, the tenths, the tune knob and
    // the mode knob.
    std::string adf = "<gage>\nadf_\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleADFX) + "\n\t" +
        std::to_string(kSampleADFY) + "\n\t100\n\t20\n\t<radi>\n\tadfr\n\t1\n";
    for (int32_t i = 0; i < 4; ++i) {
        const std::string tag = "dga" + std::to_string(i + 1);
        adf += faceArea(tag.c_str(), 4 + 10 * i, 4, 13 + 10 * i, 16);
    }
    adf += faceArea("dga5", 44, 4, 63, 16) + faceArea("tune", 68, 4, 80, 16) + faceArea("mode", 84, 4, 96, 16) +
        "\t<help>\n\tSample ADF\n<endo>\n";
    return comm + transponder + adf;
}

std::string sampleSwitch()
{
    return "<gage>\nswit\n<bgno>\n\t<unid>\n\tswit\n\t<size>\n\t" + std::to_string(kSampleSwitchX) + "\n\t" +
        std::to_string(kSampleSwitchY) + "\n\t" + std::to_string(kSampleSwitchWidth) + "\n\t" +
        std::to_string(kSampleSwitchHeight) +
        "\n\t<bmap>\n\tsampswit.pbg\n\t<sstr>\n\t2\n\tOff\n\tOn\n\t<help>\n\tSample switch\n<endo>\n";
}

std::string sampleKnob()
{
    return "<gage>\nknob\n<bgno>\n\t<unid>\n\tknob\n\t<size>\n\t" + std::to_string(kSampleKnobX) + "\n\t" +
        std::to_string(kSampleKnobY) + "\n\t" + std::to_string(kSampleKnobWidth) + "\n\t" +
        std::to_string(kSampleKnobHeight) + "\n\t<bmap>\n\tsampknob.pbg\n\t<ytop>\n\t0\n\t<ybtm>\n\t" +
        std::to_string(kSampleKnobHeight - 1) + "\n\t<help>\n\tSample knob\n<endo>\n";
}

// Its buttons are its thirds.
std::string sampleFuelSelector()
{
    std::string text = "<gage>\nshfs\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleFuelX) + "\n\t" +
        std::to_string(kSampleFuelY) + "\n\t" + std::to_string(kSampleFuelWidth) + "\n\t" +
        std::to_string(kSampleFuelHeight) + "\n\t<swit>\n\tsampfuel.pbg\n";
    const char* const buttons[] = { "left", "both", "righ" };
    const int32_t third = kSampleFuelWidth / 3;
    for (int32_t i = 0; i < 3; ++i)
        text += faceArea(buttons[i], i * third, 0, (i + 1) * third - 1, kSampleFuelHeight - 1);
    return text + "\t<help>\n\tSample fuel selector\n<endo>\n";
}

// ---- the course deviation indicator: nav radio 1's, its OBS on 'navg'

// A panel-picture-sized plate with a vertical line at column 4 + 5k in
// frame k: the localizer needle standing k of its frames from the left.
std::vector<SArtImage> cdiNeedleFrames()
{
    std::vector<SArtImage> frames;
    for (int32_t frame = 0; frame < kSampleCDINeedleFrames; ++frame) {
        SArtImage image(kSampleCDISize, kSampleCDISize);
        for (int32_t y = 4; y < kSampleCDISize - 4; ++y) image.at(4 + 5 * frame, y) = kSampleNeedleWhite;
        frames.push_back(image);
    }
    return frames;
}

SArtImage cdiFlag(uint8_t index)
{
    SArtImage image(kSampleCDIFlagWidth, kSampleCDIFlagHeight);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) image.at(x, y) = index;
    return image;
}

bool writeCDIArt()
{
    return writeSampleArt("sampcdil.pbg", cdiNeedleFrames(), true) &&
        writeSampleArt("sampcdiw.pbm", {cdiFlag(kSampleCDIWarningIndex)}, false) &&
        writeSampleArt("sampcdit.pbm", {cdiFlag(kSampleEdgeGrey)}, false) &&
        writeSampleArt("sampcdif.pbm", {cdiFlag(kSampleFaceGrey)}, false) &&
        writeSampleArt("sampcdik.pbg", {cdiFlag(kSampleEdgeGrey)}, true);
}

std::string sampleCDI()
{
    return "<gage>\nnavg\n<bgno>\n\t<unid>\n\tcdi1\n\t<size>\n\t" + std::to_string(kSampleCDIX) + "\n\t" +
        std::to_string(kSampleCDIY) + "\n\t" + std::to_string(kSampleCDISize) + "\n\t" +
        std::to_string(kSampleCDISize) + "\n\t<lndl>\n\tsampcdil.pbg\n\t0\n\t0\n\t<wtab>\n\tsampcdiw.pbm\n"
        "\t<ttab>\n\tsampcdit.pbm\n\t<ftab>\n\tsampcdif.pbm\n\t<ntpl>\n\t" + std::to_string(kSampleCDIFlagX) +
        "\n\t" + std::to_string(kSampleCDIFlagY) + "\n\t<obs_>\n\tsampcdik.pbg\n\t48\n\t0\n\t63\n\t7\n\tnavg\n"
        "\t<radi>\n\tnavi\n\t1\n\t<help>\n\tSample course indicator\n<endo>\n";
}

// ---- end of the course deviation indicator
// ---- the screen gauges' block: a horizon ball and a digits readout.

std::string screenGauges()
{
    return "<gage>\nhbal\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleBallX) + "\n\t" +
        std::to_string(kSampleBallY) + "\n\t" + std::to_string(kSampleBallSize) + "\n\t" +
        std::to_string(kSampleBallSize) + "\n\t<help>\n\tAttitude\n<endo>\n"
        "<gage>\ndrog\n<bgno>\n\t<size>\n\t10\n\t290\n\t60\n\t16\n\t<mult>\n\t10\n<endo>\n";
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
        needleGauge(200, 320) + radioFaces() + sampleInstrumentGauges() + sampleSwitch() + sampleKnob() +
        // ---- the Collins radio heads
        sampleCollinsHeads() +
        // ---- end of the Collins radio heads
        sampleCDI() + sampleFuelSelector() + screenGauges() + sampleEngineGauges() + sampleAutopilotFace() + "<endo>\n";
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
        && writeSampleArt("sampswit.pbg", {switchFrame(0), switchFrame(1)}, true)
        && writeSampleArt("sampknob.pbg",
            [] {
                std::vector<SArtImage> frames;
                for (int32_t frame = 0; frame < kSampleKnobFrames; ++frame) frames.push_back(knobFrame(frame));
                return frames;
            }(),
            true)
        && writeSampleArt("sampfuel.pbg", {fuelSelectorFrame(0), fuelSelectorFrame(1), fuelSelectorFrame(2)}, true)
        && writeSampleArt("divileft.pbm", {dividerArrow(false)}, false)
        && writeSampleArt("divirght.pbm", {dividerArrow(true)}, false)
        && writeSampleInstrumentArt() && writeSampleEngineArt() && writeSampleAutopilotArt() && writeCDIArt() && writeSampleFile("art/sphere.raw", spherePicture()) && writeSampleFile("data/sample.pnl", samplePanelFile()) && writeSampleFile("data/minipanl.pnl", miniPanelFile());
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
