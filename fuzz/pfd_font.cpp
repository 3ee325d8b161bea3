// Feeds arbitrary bytes to the primary flight display as its digit font
// (art\pfdfont.raw in a scratch data folder): the display is set up over the
// file, draws the ten digits and then its whole picture at 123.4 knots into
// a 32-bit frame. A short file draws solid blocks, extra bytes are ignored;
// nothing may read or write outside the font or the frame.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "avionics/glass/collins_pfd.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "sim/vehicle/vehicle.h"
#include "support/fuzz_set_up.h"
#include "systems/instruments/pitot_static.h"

namespace {

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;
// Guard bytes after the frame catch writes past its end.
constexpr size_t kFontGuard = 256;

class CSteadyAirspeed : public CAirspeedIndicator {
public:
    double GetIndicatedAirspeed() override { return 123.4; }
};

class CFuzzedDisplay : public CCollinsPFD {
public:
    explicit CFuzzedDisplay(CAirspeedIndicator* airspeed) { airspeedIndicator = airspeed; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        ::mkdir("/tmp/zav-fuzz-pfd", 0700);
        ::mkdir("/tmp/zav-fuzz-pfd/art", 0700);
    });
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir("/tmp/zav-fuzz-pfd") != 0) return 0;
    if (FILE* file = std::fopen("art/pfdfont.raw", "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::vector<uint8_t> memory(kFrameWidth * kFrameHeight * 4 + kFontGuard, 0);
    mapFrameBuffer(memory.data(), kFrameWidth, kFrameHeight, 32, 0);
    setChannelMasks(0xFF0000, 0xFF00, 0xFF);
    gFrameBuffer.xMin = 0;
    gFrameBuffer.yMin = 0;
    gFrameBuffer.xMax = kFrameWidth - 1;
    gFrameBuffer.yMax = kFrameHeight - 1;
    {
        // The speed tape is drawn for a display on an aircraft.
        CVehicle vehicle;
        CSteadyAirspeed airspeed;
        CFuzzedDisplay display(&airspeed);
        display.SetOwner(&vehicle);
        display.setRect(0, 0, kFrameWidth, kFrameHeight);
        display.Initialize();
        display.SetWarmUpClock(15.0f);
        for (int digit = 0; digit < 10; ++digit)
            display.DrawGlyph(digit * CCollinsPFD::kGlyphWidth, 0, static_cast<char>('0' + digit), display);
        display.Draw();
        display.SetOwner(nullptr);
    }
    unmapFrameBuffer();
    for (size_t i = kFrameWidth * kFrameHeight * 4; i < memory.size(); ++i)
        if (memory[i] != 0) __builtin_trap();
    if (chdir(previous) != 0) return 0;
    return 0;
}
