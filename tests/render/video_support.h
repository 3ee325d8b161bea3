#pragma once
// Shared set-up of the video tests: SDL's dummy display with a chosen
// synthetic mode list, a test palette, and a main window to take the display.
#include <gtest/gtest.h>

#include "platform/display_modes.h"
#include "platform/video_window.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

#include <vector>

namespace video_test {

class DummyDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::openVideoSystem());
        mOpen = true;
        if (!platform::isHeadlessVideo()) GTEST_SKIP() << "runs on the dummy video driver";
        render_test::makeTestPalette(gPalette);
        platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1024, 768, 32});
        ASSERT_TRUE(mWindow.create("video test"));
        ASSERT_EQ(createDirectDraw(), 1);
        setFrameBufferMode(640, 480, 16);
    }
    void TearDown() override
    {
        if (gDirectDrawInUse) {
            gDirectDrawInUse = false;
            stopDirectDraw();
        }
        mWindow.destroy();
        freeFrameBufferMemory();
        gVideoHooks = SVideoHooks{};
        while (platform::showCursor(true) < 0) {
        }
        platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1024, 768, 32});
        if (mOpen) platform::closeVideoSystem();
    }

    platform::CVideoWindow mWindow;
    bool mOpen = false;
};

}  // namespace video_test
