// The situation's overlay as the user sees it on a 16-bit screen, with the
// sample folder's fonts, message-box art and loading art, compared with
// golden frames: the messages with the status and event boxes, the range
// finder's box at the right edge, the main window's drag frame, and the
// loading screen of each screen height.
#include "situation_ui_fixture.h"

#include <cstdio>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "render/golden_image.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "shell/events/event_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/sample_data.h"

namespace {

using namespace situation_ui_test;

class SituationGoldenTest : public SituationUiTest {
protected:
    void SetUp() override
    {
        SituationUiTest::SetUp();
        // The sample folder's palette, colour map, fonts and screen art, in
        // place of the window tests' stand-ins; the situation loads its art
        // again from them.
        std::string error;
        ASSERT_TRUE(writeSampleData(".", &error)) << error;
        // The fonts are members of the user-interface archive.
        ASSERT_TRUE(mArchives.mount("system\\UI.KGX", false));
        try {
            // Art without a palette of its own (the fonts) is remapped from
            // the default palette, as at the engine's start.
            loadDefaultPalette();
            loadGlobalFonts();
            delete gSituation;
            gSituation = new CSituation;
        } catch (const VRK_BasicException& exception) {
            FAIL() << exception.getMessage();
        } catch (const std::string& assertion) {
            FAIL() << assertion;
        }
        Map16(kWidth, kHeight);
    }
    void TearDown() override
    {
        delete mEvents;
        freeGlobalFonts();
        SituationUiTest::TearDown();
    }

    void Map16(int32_t width, int32_t height)
    {
        unmapFrameBuffer();
        mFrame16.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        mapFrameBuffer(mFrame16.data(), width, height, 16, 0);
        setViewport(0, 0, width - 1, height - 1);
        buildPixelColorTables();
        mWidth16 = width;
    }
    // The frame's rectangle [x, x + width) x [y, y + height) as RGB.
    golden::SImage Capture(int32_t x, int32_t y, int32_t width, int32_t height) const
    {
        golden::SImage image;
        image.width = width;
        image.height = height;
        for (int32_t row = y; row < y + height; ++row)
            for (int32_t column = x; column < x + width; ++column) {
                const uint16_t p = mFrame16[static_cast<size_t>(row) * mWidth16 + column];
                image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>((p >> 8) & 0xF8),
                                                   static_cast<uint8_t>((p >> 3) & 0xFC),
                                                   static_cast<uint8_t>((p << 3) & 0xF8)});
            }
        return image;
    }
    static std::string Compare(const std::string& name, const golden::SImage& image)
    {
        return golden::compareWithGolden(name, image, 0, 0, "situation_ui");
    }
    // A shown event, red with flag 0x40000.
    void PostEvent(const char* text, int32_t flags)
    {
        if (!mEvents) gEventManager = mEvents = new CEventManager;
        auto* event = new CEvent;
        event->text = text;
        event->flags = flags;
        mEvents->PostEvent(event);
    }
    // Solid loading art of a screen height: the picture in one colour and a
    // gauge of three frames.
    static void WriteLoadingArt(int32_t width, int32_t height, const char* picture, const char* gauge)
    {
        const std::vector<uint8_t> palette(reinterpret_cast<const uint8_t*>(gPalette),
                                           reinterpret_cast<const uint8_t*>(gPalette) + 768);
        const std::string pictureStem = std::string(picture).substr(0, std::strlen(picture) - 4);
        const std::string gaugeStem = std::string(gauge).substr(0, std::strlen(gauge) - 4);
        render_test::writeFile("art/" + pictureStem + ".ACT", palette);
        render_test::writeFile("art/" + gaugeStem + ".ACT", palette);
        writePBM(picture, width, height, 40);
        FILE* file = std::fopen((std::string("art/") + gauge).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        writePBGHeader(3, file);
        for (uint8_t i = 0; i < 3; ++i) window_test::solidBitmap(120, 12, static_cast<uint8_t>(200 + 8 * i)).write(file);
        std::fclose(file);
    }

    CKegManager mArchives;
    std::vector<uint16_t> mFrame16;
    int32_t mWidth16 = 0;
    CEventManager* mEvents = nullptr;
};

TEST_F(SituationGoldenTest, MessagesWithThePausedStatusBoxAndARedEventBox)
{
    ASSERT_NE(gMonoFont, nullptr);
    gFrameTime = 0x1000;
    gSituation->AddMessage("Gear down", 0x40000);
    gSituation->AddMessage("Flaps 10", 0x40000);
    gSituation->AddMessage("Cleared to land", 0x40000);
    gSituation->TogglePause();
    ASSERT_STREQ(gSituation->StatusWord(), "PAUSED");
    PostEvent("Stall warning", 0x40000 | 0x2);
    gSituation->DrawOverlay();
    EXPECT_EQ(Compare("messages_paused_red_event_16", Capture(0, kHeight - 120, kWidth, 120)), "");
}

TEST_F(SituationGoldenTest, RangeFinderBoxFlipsLeftAtTheRightEdge)
{
    // A grey view shows the black box.
    std::fill(mFrame16.begin(), mFrame16.end(), static_cast<uint16_t>(0x8410));
    gSituation->DrawInfoBox(kWidth - 20, 200, "TOWER", "100 ft. height (-100 ft. clearance)", "1.0 nautical miles");
    EXPECT_EQ(Compare("range_finder_right_edge_16", Capture(kWidth - 320, 180, 320, 80)), "");
}

TEST_F(SituationGoldenTest, DragFrameOfTheMainWindow)
{
    Map16(320, 240);
    UseWindowMouse();
    CMainWindow* main = gSituation->GetMainWindow();
    main->SetSize(200, 120);
    main->SetPosition(40, 30);
    gSituation->RefreshMainWindow(true);
    MouseFrame(239, 149, 0);
    MouseFrame(239, 149, 1);
    ASSERT_EQ(gSituation->GetDragWindow(), main);
    main->DrawWindow();
    EXPECT_EQ(Compare("main_window_drag_frame_16", Capture(0, 0, 320, 240)), "");
    MouseFrame(239, 149, 0);
}

TEST_F(SituationGoldenTest, LoadingScreenOfEachScreenHeight)
{
    WriteLoadingArt(800, 600, "load600.pbm", "lgage600.pbg");
    WriteLoadingArt(832, 624, "load624.pbm", "lgage600.pbg");
    WriteLoadingArt(1024, 768, "load768.pbm", "lgage768.pbg");
    struct Case {
        int32_t width, height;
        const char* golden;
        int32_t x, y, rows;  // the part with the gauge and the text
    };
    const Case cases[] = {
        {640, 480, "loading_480_16", 380, 231, 172},
        {800, 600, "loading_600_16", 483, 293, 206},
        {832, 624, "loading_624_16", 498, 317, 208},
        {1024, 768, "loading_768_16", 627, 381, 253},
        // A height without a layout of its own has the 480 layout and art.
        {960, 720, "loading_480_16", 380, 231, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Map16(c.width, c.height);
        gSituation->ShowProgress(4);
        gSituation->UpdateProgress("Loading scenery");
        gSituation->UpdateProgress("Loading scenery");
        EXPECT_EQ(Compare(c.golden, Capture(c.x, c.y, 260, c.rows)), "");
        gSituation->HideProgress();
    }
}

} // namespace
