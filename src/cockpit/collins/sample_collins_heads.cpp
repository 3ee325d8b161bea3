/*
 * Builds the panel-file text of two gauge entries, a 'crtu' face followed by a 'khfr' head, as one
 * string. Small helpers format the nested area and request blocks, and the layout constants place
 * them. Area rectangles are relative to their gauge, so moving a head changes only its size entry.
 */
#include "cockpit/collins/sample_collins_heads.h"

namespace {

std::string headArea(const std::string& tag, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The rectangle is written as left, top, right, bottom, and the block closes itself with its
    // own endo.
    return "\t<" + tag + ">\n\t<bgno>\n\t\t<rect>\n\t\t" + std::to_string(left) + "\n\t\t" + std::to_string(top) +
        "\n\t\t" + std::to_string(right) + "\n\t\t" + std::to_string(bottom) + "\n\t<endo>\n";
}

std::string headRequest(const char* tag, const char* unit, const char* hardware)
{
    return std::string("\t<") + tag + ">\n\t<bgno>\n\t\t<grou>\n\t\t" + unit + "\n\t\t<user>\n\t\tHARDWARE," + hardware +
        "\n\t<endo>\n";
}

} // namespace

std::string sampleCollinsHeads()
{
    // The gauge's bgno stays open here; every area must be appended before the endo that follows
    // the help text.
    std::string rtu = "<gage>\ncrtu\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleTuningUnitX) + "\n\t" +
        std::to_string(kSampleTuningUnitY) + "\n\t180\n\t70\n" + headRequest("rtu_", "RTU1", "OTHER");
    for (int line = 1; line <= 5; ++line) {
        const int32_t top = sampleLineTop(line);
        const int32_t bottom = top + kSampleLineHeight - 1;
        rtu += headArea("lin" + std::to_string(line), kSampleLineLeft, top, kSampleLineRight, bottom) +
            headArea("btn" + std::to_string(line), 156, top, 176, bottom);
    }
    // The digit groups of the main page: whole MHz, then the fraction.
    const char* groups[][2] = {{"cmaw", "cmaf"}, {"cmsw", "cmsf"}, {"nvaw", "nvaf"}};
    for (int line = 1; line <= 3; ++line) {
        const int32_t top = sampleLineTop(line);
        // The whole part spans 4 to 30 and the fraction 31 to 60, both lying inside the line's own
        // area of 4 to 150.
        rtu += headArea(groups[line - 1][0], kSampleLineLeft, top, kSampleLineLeft + 26, top + kSampleLineHeight - 1) +
            headArea(groups[line - 1][1], kSampleLineLeft + 27, top, kSampleLineLeft + 56, top + kSampleLineHeight - 1);
    }
    rtu += "\t<help>\n\tSample radio tuning unit\n<endo>\n";

    // The mesg block has the same shape as headRequest's output.
    std::string hf = "<gage>\nkhfr\n<bgno>\n\t<size>\n\t" + std::to_string(kSampleHFHeadX) + "\n\t" +
        std::to_string(kSampleHFHeadY) + "\n\t120\n\t60\n" + "\t<mesg>\n\t<bgno>\n\t\t<grou>\n\t\tHF01\n\t\t<user>\n\t\t"
        "HARDWARE,RADIO\n\t<endo>\n" +
        headArea("chan", kSampleChannelLeft, kSampleChannelTop, kSampleChannelRight, kSampleChannelBottom) +
        headArea("mhz_", 0, 18, 30, 29) + headArea("khz_", 35, 18, 110, 29) + headArea("tx__", 90, 2, 100, 13) +
        headArea("dash", 104, 2, 114, 13) + headArea("volu", 0, 40, 14, 54) + headArea("lsb_", 20, 40, 34, 54) +
        headArea("usb_", 38, 40, 52, 54) + headArea("am__", 56, 40, 70, 54) + headArea("tel_", 74, 40, 88, 54) +
        headArea("tune", 92, 40, 106, 54) + "\t<help>\n\tSample HF radio\n<endo>\n";
    return rtu + hf;
}
