// The situation's overlay: the status word, the message list's timing, the
// loading screen's files, positions and gauge, and drawing without art.
#include "situation_ui_fixture.h"

#include <cstdio>

#include "render/images/packed_bitmap.h"

namespace {

using namespace situation_ui_test;

// Checks the overlay by what reaches the frame buffer and by the counters the situation keeps. The
// helpers write solid-colour art under a test's chosen names, so a single pixel tells which file,
// and for a gauge which frame, was drawn. Tests that write no art exercise the same calls with the
// files absent.
class SituationOverlayTest : public SituationUiTest {
protected:
    static void WritePalette(const std::string& name)
    {
        // 768 bytes are 256 colours of three bytes each.
        render_test::writeFile("art/" + name + ".ACT",
            std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(gPalette),
                reinterpret_cast<const uint8_t*>(gPalette) + 768));
    }
    static void WritePicture(const char* base, uint8_t index)
    {
        WritePalette(base);
        writePBM((std::string(base) + ".pbm").c_str(), 40, 20, index);
    }
    // A gauge of three 10 x 10 frames of the indices first, first + 1, first + 2.
    static void WriteGauge(const char* base, uint8_t first)
    {
        WritePalette(base);
        FILE* file = std::fopen((std::string("art/") + base + ".pbg").c_str(), "wb");
        // A failed assertion here leaves only this helper, so the calling test still runs on
        // without the gauge.
        ASSERT_NE(file, nullptr);
        writePBGHeader(3, file);
        for (uint8_t i = 0; i < 3; ++i) window_test::solidBitmap(10, 10, static_cast<uint8_t>(first + i)).write(file);
        std::fclose(file);
    }
    // Zeroing the frame between draws lets a later non-zero pixel prove a fresh draw rather than a
    // leftover one.
    void ClearFrame() { std::fill(mFrame.begin(), mFrame.end(), 0); }
};

TEST_F(SituationOverlayTest, StatusWordFollowsSlewPauseAndNothing)
{
    EXPECT_EQ(gSituation->StatusWord(), nullptr);
    gSituation->TogglePause();
    EXPECT_STREQ(gSituation->StatusWord(), "PAUSED");
    // A paused simulation in slew mode says slew.
    gSimulateFlag = 0;
    // The pause is still on here, which is what makes this a test of precedence between the two
    // words.
    EXPECT_STREQ(gSituation->StatusWord(), "Slew Mode");
    gSimulateFlag = 1;
    gSituation->TogglePause();
    EXPECT_EQ(gSituation->StatusWord(), nullptr);
}

TEST_F(SituationOverlayTest, MessagesShowUntilTheirTimeRunsOutAndOnceWithTimeZero)
{
    gFrameTime = 0x4000;
    gSituation->AddMessage("once", 0);
    gSituation->AddMessage("a second", 0x10000);
    // The first draw already drops the message of time zero, leaving only the timed one.
    gSituation->DrawOverlay();
    EXPECT_EQ(gSituation->GetMessageCount(), 1);
    // With this draw, four in all at 0x4000 each use up exactly 0x10000, yet the message is still
    // listed; the fifth draw removes it.
    for (int frame = 0; frame < 3; ++frame) gSituation->DrawOverlay();
    EXPECT_EQ(gSituation->GetMessageCount(), 1);
    gSituation->DrawOverlay();
    EXPECT_EQ(gSituation->GetMessageCount(), 0);
}

TEST_F(SituationOverlayTest, LoadingScreenUsesTheFilesAndPlacesOfItsScreenHeight)
{
    WritePicture("load480", 11);
    WritePicture("load600", 12);
    WritePicture("load624", 13);
    WritePicture("load768", 14);
    WriteGauge("lgage480", 21);
    WriteGauge("lgage600", 31);
    WriteGauge("lgage768", 41);
    struct Case {
        int32_t height;
        uint8_t picture;
        uint8_t gauge;
        int32_t gaugeX, gaugeY;
    };
    // Height 624 has its own picture but shares the gauge file of 600, at a different place. The
    // index ranges of pictures and gauges don't overlap, so a wrong file can't pass.
    const Case cases[] = {
        {480, 11, 21, 411, 251},
        {600, 12, 31, 513, 313},
        {624, 13, 31, 528, 337},
        {768, 14, 41, 657, 401},
        // Any other height has the 480 layout.
        {720, 11, 21, 411, 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MapScreen(1024, c.height);
        gSituation->ShowProgress(4);
        gSituation->UpdateProgress("Loading scenery");
        EXPECT_EQ(Pixel(0, 0), c.picture);
        EXPECT_EQ(Pixel(c.gaugeX + 1, c.gaugeY + 1), c.gauge);
        // The picture is only 40 pixels wide, so the spot just left of the gauge stays 0 unless
        // the gauge is misplaced.
        EXPECT_EQ(Pixel(c.gaugeX - 1, c.gaugeY + 1), 0);
        // Three more updates bring the step to 4 of 4, which must show the last of the frames 0 to
        // 2.
        for (int step = 0; step < 3; ++step) gSituation->UpdateProgress("more");
        EXPECT_EQ(gSituation->GetLastGaugeFrame(), 2);
        EXPECT_EQ(Pixel(c.gaugeX + 1, c.gaugeY + 1), c.gauge + 2);
        // Beyond the maximum nothing is drawn; an empty text draws again
        // without advancing.
        ClearFrame();
        gSituation->UpdateProgress("too many");
        EXPECT_EQ(gSituation->GetProgressStep(), 4);
        EXPECT_EQ(Pixel(0, 0), 0);
        gSituation->UpdateProgress("");
        EXPECT_EQ(gSituation->GetProgressStep(), 4);
        EXPECT_EQ(Pixel(0, 0), c.picture);
        gSituation->HideProgress();
        EXPECT_FALSE(gSituation->IsProgressVisible());
    }
}

TEST_F(SituationOverlayTest, MissingLoadingArtAndBoxArtDrawNothing)
{
    gSituation->ShowProgress(3);
    gSituation->UpdateProgress("Loading");
    gSituation->UpdateProgress("Loading");
    // Steps are counted even though there is no picture or gauge to show them.
    EXPECT_EQ(gSituation->GetProgressStep(), 2);
    EXPECT_EQ(gSituation->GetLastGaugeFrame(), 0);
    gSituation->HideProgress();
    // The message-box pieces are missing too: no box, and no endless loop.
    gSituation->DrawStatusBox("PAUSED");
    gSituation->DrawMessageBox();
    // The fatal form stops at the first wrong pixel instead of reporting each one in the frame.
    for (uint8_t pixel : mFrame) ASSERT_EQ(pixel, 0);
}

TEST_F(SituationOverlayTest, ProgressWithoutMaximumIsIgnored)
{
    // With a maximum of 0 even the first update is beyond the limit, so the step stays 0.
    gSituation->ShowProgress(0);
    gSituation->UpdateProgress("Loading");
    EXPECT_EQ(gSituation->GetProgressStep(), 0);
    gSituation->HideProgress();
}

} // namespace
