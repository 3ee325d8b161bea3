#pragma once
// What the radio and ATC window tests share: a 640 x 480 frame of 8 bits
// with its clip window, the block fonts (glyphs 1 pixel wide with a spacing
// of 1, a space of 4 + 1, line height 3), a frame time of 4096 (4 pixels of
// scrolling a draw), a situation of the test's own and the ATC entries
// installed over the program's hook tables, which are put back afterwards.
#include <gtest/gtest.h>

#include <cstdint>

#include "atc/atc_install.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw_surface.h"
#include "render/video/frame_buffer.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace atc_test {

class ATCWindowTest : public ::testing::Test {
protected:
    ATCWindowTest()
    {
        test_support::writeGlobalFontImages(folder_.path());
        test_support::loadWithGlyphsApart([] { loadGlobalFonts(); });
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = 639;
        gFrameBuffer.yMax = 479;
        gFrameTime = 4096;
        gSituation = &situation;
        installATC();
    }
    ~ATCWindowTest() override
    {
        situation.CloseWindowsByTag(STag('radw'));
        situation.CloseWindowsByTag(STag('atcw'));
        CDrawSurface::setFont(nullptr);
        freeGlobalFonts();
    }

    // A pixel of the frame (a palette index).
    static uint8_t pixel(int32_t x, int32_t y) { return gFrameBuffer.rows[y][x]; }

    test_support::TempFolder folder_;
    test_support::CurrentFolder current_ {folder_.path()};
    test_support::MappedFrame frame_ {640, 480, 8};
    test_support::RestoredValue<int32_t> frameTime_ {gFrameTime};
    test_support::RestoredValue<CSituation*> situation_ {gSituation};
    test_support::RestoredValue<SRadioATCHooks> radioHooks_ {gRadioATCHooks};
    test_support::RestoredValue<SWindowClassHooks> windowHooks_ {gWindowClassHooks};
    test_support::RestoredValue<SSituationHooks> situationHooks_ {gSituationHooks};
    test_support::RestoredValue<SSituationServiceHooks> services_ {gSituationServiceHooks};
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_ {gVehicleEquipmentHooks};
    CSituation situation;
};

} // namespace atc_test
