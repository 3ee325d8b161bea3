/*
 * Builds the panel-file text of the sample autopilot face and writes the lamp pictures it names.
 * kLamps gives each area its help text and picture; lampArea turns one entry into a tagged block,
 * and sampleAutopilotFace strings the blocks together between the face's own head and end. The
 * picture names in kLamps must match those that writeSampleAutopilotArt writes.
 */
#include "cockpit/autopilot/sample_autopilot_face.h"

#include <vector>

#include "shell/startup/sample_data.h"
#include "sim/sample_aircraft.h"

namespace {

// Frame 0 the dark lamp, frame 1 lit in its colour, each with a light rim.
SArtImage lampFrame(uint8_t colour)
{
    constexpr uint8_t kRim = 240;
    return edgedBox(kSampleLampSize, kSampleLampSize, colour, kRim);
}

struct SLamp {
    const char* help;
    const char* picture;
};

// The areas in order, 'ca01' to 'ca18'.
constexpr SLamp kLamps[] = {
    {"Autopilot", "sampaplt.pbg"}, {"Heading", "sampaplt.pbg"}, {"Navigation", "sampaplt.pbg"},
    {"Approach", "sampaplt.pbg"}, {"Back course", "sampaplt.pbg"}, {"Altitude hold", "sampaplt.pbg"},
    {"Flight director", "sampaplt.pbg"}, {"Yaw damper", "sampaplt.pbg"}, {"Go around", "sampaplt.pbg"},
    {"Glide slope", "sampaplt.pbg"}, {"Armed", "sampaplt.pbg"}, {"Coupled", "sampaplt.pbg"},
    {"Trim", "sampaplt.pbg"}, {"Inner marker", "sampmkri.pbg"}, {"Middle marker", "sampmkrm.pbg"},
    {"Outer marker", "sampmkro.pbg"}, {"Up", "sampaplt.pbg"}, {"Down", "sampaplt.pbg"},
};

// The area counts from 1. Area 11 sits in the second row, second column, so its rectangle,
// relative to the face, runs from 13, 13 to 24, 24; the corners are inclusive, hence the - 1.
std::string lampArea(int area)
{
    const SLamp& lamp = kLamps[area - 1];
    const int32_t left = sampleLampX(area) - kSampleAutopilotX;
    const int32_t top = sampleLampY(area) - kSampleAutopilotY;
    // Single-digit areas need the added zero to keep the tag at four characters.
    const std::string tag = std::string(area < 10 ? "ca0" : "ca") + std::to_string(area);
    return "\t<" + tag + ">\n\t<bgno>\n\t\t<rect>\n\t\t" + std::to_string(left) + "\n\t\t" + std::to_string(top) +
        "\n\t\t" + std::to_string(left + kSampleLampSize - 1) + "\n\t\t" + std::to_string(top + kSampleLampSize - 1) +
        "\n\t\t<bmap>\n\t\t" + lamp.picture + "\n\t\t<help>\n\t\t" + lamp.help + "\n\t<endo>\n";
}

} // namespace

std::string sampleAutopilotFace()
{
    // Rounded up to whole rows: (18 + 9 - 1) / 9 is 2, which makes the face 117 by 26 points.
    constexpr int32_t rows = (std::size(kLamps) + kSampleLampsPerRow - 1) / kSampleLampsPerRow;
    std::string face = "<gage>\nkf20\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleAutopilotX) + "\n\t" +
        std::to_string(kSampleAutopilotY) + "\n\t" + std::to_string(kSampleLampsPerRow * kSampleLampPitch) + "\n\t" +
        std::to_string(rows * kSampleLampPitch) + "\n\t<conn>\n\t" + kSampleAutopilotUnit +
        "\n\t<usr1>\n\t7\n"
        // The marker receiver, asked for one of the questions it answers.
        "\t<mark>\n\t<bgno>\n\t\t<grou>\n\t\tmark\n\t\t<user>\n\t\tHARDWARE,OTHER\n\t\t<user>\n\t\tDATATAG,outr\n\t<endo>\n";
    for (int area = 1; area <= static_cast<int>(std::size(kLamps)); ++area) face += lampArea(area);
    return face + "\t<help>\n\tSample autopilot\n<endo>\n";
}

bool writeSampleAutopilotArt()
{
    const auto lamp = [](const char* name, uint8_t colour) {
        return writeSampleArt(name, {lampFrame(kSampleLampDark), lampFrame(colour)}, true);
    };
    // The first failure stops the chain, so later pictures are not written, while earlier ones
    // stay.
    return lamp("sampaplt.pbg", kSampleLampGreen) && lamp("sampmkro.pbg", kSampleOuterMarkerBlue) &&
        lamp("sampmkrm.pbg", kSampleMiddleMarkerAmber) && lamp("sampmkri.pbg", kSampleInnerMarkerWhite);
}
