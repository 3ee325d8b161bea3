/*
 * Drives the video mode manager against a synthetic display and checks which modes it lists, which
 * one is current, and what format the global frame buffer ends up with. Most tests call
 * enumerateModes first, look a mode up by width, height, depth and flags, and hand the pointer to
 * setMode. The results are then read from the manager, from the platform's display mode and from
 * globals such as gFrameBuffer and gDirectDrawInUse. Because that state is global, the fixture
 * releases the modes and clears the hooks after each test.
 */
#include "render/video/video_manager.h"

#include "video_support.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace {

using video_test::DummyDisplayTest;

// Calls of the fitMainFrame hook since SetUp. It lives at namespace scope so that the hook's
// lambda can count without a capture.
int gFits = 0;

class VideoManagerTest : public DummyDisplayTest {
protected:
    void SetUp() override
    {
        DummyDisplayTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function only, so the skip has to be
        // tested again here. TearDown still runs after a skip.
        if (IsSkipped()) return;
        mPrevious = gVideoManager;
        gFits = 0;
        gVideoModeHooks.fitMainFrame = [] { ++gFits; };
    }
    void TearDown() override
    {
        // Comes before the base TearDown, which destroys the window and closes the video system:
        // releasing the modes still switches the display back to the desktop.
        mManager.releaseAll();
        gVideoManager = mPrevious;
        // The base class clears gVideoHooks, not these, so without this line the counting lambda
        // would stay installed for later tests.
        gVideoModeHooks = SVideoModeHooks{};
        DummyDisplayTest::TearDown();
    }

    // The listed modes as (width, height, depth, flags).
    std::set<std::tuple<int, int, int, uint32_t>> listed()
    {
        // A set ignores list order but also folds duplicates, so tests that care about duplicates
        // check modes().count() as well.
        std::set<std::tuple<int, int, int, uint32_t>> modes;
        CVideoModeIter walk(mManager.modes());
        while (!walk.isDone()) {
            CVideoMode* mode = walk.next();
            modes.insert({mode->width(), mode->height(), mode->bitsPerPixel(), mode->flags()});
        }
        return modes;
    }

    CWinVideoManager mManager;

private:
    CVideoManager* mPrevious = nullptr;
};

TEST(StandardFormats, FormatOfAMode)
{
    struct Case {
        int width, height, bits;
        int index;
    };
    // Exact formats and fallbacks together. 1280 x 1024 at 32 bits shares index 7 with 640 x 480
    // at 16, and 1024 x 600 at 16 bits shares index 0 with 1024 x 768 at 32.
    const Case cases[] = {
        {1024, 768, 32, 0}, {640, 480, 16, 7}, {800, 600, 8, 2},  {800, 600, 16, 3},
        {832, 624, 24, 4},  {1280, 1024, 32, 7}, {640, 400, 32, 6}, {1024, 600, 16, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standardFormatFor(c.width, c.height, c.bits), c.index) << c.width << "x" << c.height << "x" << c.bits;
    }
    // Membership is stricter than the mapping above: standardFormatFor gives an index even to 1280
    // x 1024, which is no standard format.
    EXPECT_TRUE(isStandardFormat(832, 624, 16));
    EXPECT_FALSE(isStandardFormat(832, 624, 8));
}

TEST_F(VideoManagerTest, EnumerationKeepsTheStandardFormatsOfEachKind)
{
    EXPECT_EQ(gVideoManager, &mManager);
    mManager.enumerateModes();
    // The desktop mode, whose flags are 0, is not expected here: the manager keeps it outside
    // modes().
    std::set<std::tuple<int, int, int, uint32_t>> expected;
    for (const SFrameFormat& f : kStandardFormats) {
        for (uint32_t flags : {0x2u, 0x10002u, 0x20002u}) expected.insert({f.width, f.height, f.bitsPerPixel, flags});
    }
    EXPECT_EQ(listed(), expected);
    // Three flag values for each format: 8 formats x 3 = 24 modes.
    EXPECT_EQ(mManager.modes().count(), 24);
    // Each kind is the class its driver needs.
    EXPECT_NE(dynamic_cast<CWinVideoMode*>(mManager.findMode(640, 480, 16, 2)), nullptr);
    EXPECT_NE(dynamic_cast<CWinDDVideoMode*>(mManager.findMode(640, 480, 16, 0x10002)), nullptr);
    EXPECT_NE(dynamic_cast<CWinDDVideoMode*>(mManager.findMode(640, 480, 16, 0x20002)), nullptr);

    // The desktop is current without a switch.
    CVideoMode* desktop = mManager.desktopMode();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(mManager.currentMode(), desktop);
    EXPECT_TRUE(desktop->isActive());
    EXPECT_EQ(desktop->width(), 1024);
    EXPECT_EQ(desktop->bitsPerPixel(), 32);
    EXPECT_EQ(desktop->flags(), 0u);
    EXPECT_FALSE(mManager.isFullScreen());
    EXPECT_EQ(gFits, 0);
}

TEST_F(VideoManagerTest, FindingAndAddingModes)
{
    mManager.enumerateModes();
    // A refused mode answers 0 and one already listed answers 1. Neither call grows the list, so a
    // result of 1 does not mean that a mode was added.
    EXPECT_EQ(mManager.addMode(1600, 1200, 16, 2), 0);
    EXPECT_EQ(mManager.addMode(640, 480, 16, 2), 1);
    EXPECT_EQ(mManager.modes().count(), 24);
    // The kind is not compared, the driver is.
    CVideoMode* found = mManager.findMode(640, 480, 16, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->flags(), 2u);
    EXPECT_EQ(mManager.findMode(640, 480, 16, 0x10000)->flags(), 0x10002u);
    EXPECT_EQ(mManager.findMode(640, 480, 8, 0), nullptr);
    EXPECT_TRUE(mManager.hasMode(832, 624, 32, 0x20002));

    // Removal matches flags as findMode does: 0x20000 takes out the 0x20002 mode and leaves the
    // other two of this size and depth, so 24 becomes 23.
    mManager.removeMode(832, 624, 32, 0x20000);
    EXPECT_FALSE(mManager.hasMode(832, 624, 32, 0x20002));
    EXPECT_EQ(mManager.modes().count(), 23);

    // A base manager adds nothing.
    CVideoManager base;
    EXPECT_EQ(base.addMode(640, 480, 16, 2), 0);
    EXPECT_EQ(base.modes().count(), 0);
    // Leaves the global on the fixture's manager before the local base goes out of scope.
    gVideoManager = &mManager;
}

TEST_F(VideoManagerTest, RendererModesFromADescription)
{
    mManager.enumerateModes();
    // Room for the header and exactly three records, all zero until put() fills in the count and
    // each record's width, height and depth.
    std::vector<uint8_t> description(kRendererModeRecordsOffset + 3 * kRendererModeRecordSize, 0);
    auto put = [&](size_t at, int32_t value) { std::memcpy(&description[at], &value, 4); };
    put(kRendererModeCountOffset, 3);
    const int32_t records[3][3] = {{800, 600, 32}, {1280, 1024, 32}, {640, 480, 32}};
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 3; ++f) put(kRendererModeRecordsOffset + i * kRendererModeRecordSize + f * 4, records[i][f]);
    }
    // Replaces the renderer modes instead of adding to them: enumerateModes had left eight with
    // flags 0x20002, and afterwards only the two standard ones of this description remain.
    mManager.addRendererModes(description.data(), description.size());
    int renderer = 0;
    for (const auto& mode : listed()) renderer += std::get<3>(mode) == 0x20002u;
    EXPECT_EQ(renderer, 2);  // 1280 x 1024 is no standard format
    EXPECT_TRUE(mManager.hasMode(800, 600, 32, 0x20000));

    // A count larger than the description holds reads only what is there.
    put(kRendererModeCountOffset, 1000);
    // One byte short, so the third record is incomplete and is not read. Of the two whole records
    // 1280 x 1024 is dropped, which leaves 800 x 600 alone.
    mManager.addRendererModes(description.data(), description.size() - 1);
    renderer = 0;
    for (const auto& mode : listed()) renderer += std::get<3>(mode) == 0x20002u;
    EXPECT_EQ(renderer, 1);
}

TEST_F(VideoManagerTest, SwitchingToAFullScreenModeAndBack)
{
    mManager.enumerateModes();
    CVideoMode* mode = mManager.findMode(800, 600, 16, 2);
    ASSERT_EQ(mManager.setMode(mode), 1);
    EXPECT_EQ(mManager.currentMode(), mode);
    EXPECT_TRUE(mode->isActive());
    EXPECT_FALSE(mManager.desktopMode()->isActive());
    EXPECT_TRUE(mManager.isFullScreen());
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{800, 600, 16}));
    EXPECT_EQ(gFrameBuffer.xSize, 800);
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
    EXPECT_EQ(gFits, 1);
    // Stays true although the mode is full screen; a flip chain mode (flags 0x10002) makes it
    // false.
    EXPECT_TRUE(gEngineInWindow);

    // Again to the active mode: nothing happens.
    ASSERT_EQ(mManager.setMode(mode), 1);
    EXPECT_EQ(gFits, 1);
    EXPECT_EQ(mManager.setMode(nullptr), 0);

    // Empties the list, so `mode` is not used past this point. TearDown calls releaseAll once
    // more, which therefore has to cope with a manager already released.
    mManager.releaseAll();
    EXPECT_EQ(mManager.currentMode(), nullptr);
    EXPECT_EQ(mManager.modes().count(), 0);
    EXPECT_EQ(platform::currentDisplayMode(), (platform::SDisplayMode{1024, 768, 32}));
    EXPECT_EQ(gFrameBuffer.xSize, 1024);  // the desktop's format
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 32);
}

TEST_F(VideoManagerTest, FlipChainModes)
{
    mManager.enumerateModes();
    CVideoMode* mode = mManager.findMode(640, 480, 16, 0x10002);
    ASSERT_EQ(mManager.setMode(mode), 1);
    EXPECT_TRUE(gDirectDrawInUse);
    EXPECT_FALSE(gEngineInWindow);
    EXPECT_TRUE(hasPrimarySurface());
    EXPECT_FALSE(platform::cursorShown());
    EXPECT_EQ(gFrameBuffer.xSize, 640);

    // Goes straight from the flip chain to a plain mode, without the desktop in between. Leaving
    // the old mode has to drop the primary surface and show the cursor again.
    ASSERT_EQ(mManager.setMode(mManager.findMode(1024, 768, 32, 2)), 1);
    EXPECT_FALSE(gDirectDrawInUse);
    EXPECT_FALSE(hasPrimarySurface());
    EXPECT_TRUE(platform::cursorShown());
    EXPECT_FALSE(mode->isActive());
    EXPECT_EQ(gFrameBuffer.xSize, 1024);
}

TEST_F(VideoManagerTest, FrameBufferFormatOfNonStandardModes)
{
    platform::setSyntheticDisplay({{800, 600, 8}, {1280, 1024, 32}, {640, 480, 16}}, {1280, 1024, 32});
    // A desktop of 1280 x 1024 at 32 bits runs a 640 x 480 frame at 16 bits.
    mManager.recordDesktopMode();
    ASSERT_EQ(mManager.setMode(mManager.desktopMode()), 1);  // already current: no switch
    // This mode and the ones below are locals that never enter the manager's list. 800 x 600 at 8
    // bits maps to format 2, so the frame gets 32 bits.
    CWinVideoMode eight(800, 600, 8, 2);
    ASSERT_EQ(mManager.setMode(&eight), 1);
    EXPECT_EQ(gFrameBuffer.xSize, 800);
    EXPECT_EQ(gFrameBuffer.ySize, 600);
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 32);
    ASSERT_EQ(mManager.setMode(mManager.desktopMode()), 1);
    EXPECT_EQ(gFrameBuffer.xSize, 640);
    EXPECT_EQ(gFrameBuffer.ySize, 480);
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);

    // A mode the display cannot take: not active, the frame keeps its
    // format, but it is the current mode all the same.
    CWinVideoMode missing(832, 624, 16, 2);
    // setMode answers 1 even though the display refuses the mode; only isActive() tells the two
    // outcomes apart.
    ASSERT_EQ(mManager.setMode(&missing), 1);
    EXPECT_FALSE(missing.isActive());
    EXPECT_EQ(mManager.currentMode(), &missing);
    EXPECT_EQ(gFrameBuffer.xSize, 640);
    EXPECT_EQ(gFrameBuffer.bitsPerPixel, 16);
    ASSERT_EQ(mManager.setMode(mManager.desktopMode()), 1);

    // A size the display has at another depth takes the display's depth.
    CWinVideoMode other(640, 480, 32, 2);
    // setMode writes to the mode it is given: the display has 640 x 480 at 16 bits only, so the
    // object's depth changes from 32 to 16.
    ASSERT_EQ(mManager.setMode(&other), 1);
    EXPECT_EQ(other.bitsPerPixel(), 16);
    // The local modes are destroyed before TearDown runs, so the desktop is made current first and
    // the manager keeps no pointer to a dead mode.
    ASSERT_EQ(mManager.setMode(mManager.desktopMode()), 1);
}

TEST_F(VideoManagerTest, TheDesktopModeFollowsTheDisplay)
{
    mManager.enumerateModes();
    CVideoMode* full = mManager.findMode(640, 480, 32, 2);
    ASSERT_EQ(mManager.setMode(full), 1);
    // The display changed behind the program's back: the new desktop
    // becomes current.
    platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1600, 1200, 16});
    mManager.recordDesktopMode();
    // Fetched only after recordDesktopMode, so that it is the newly recorded desktop.
    CVideoMode* desktop = mManager.desktopMode();
    EXPECT_EQ(desktop->width(), 1600);
    EXPECT_EQ(mManager.currentMode(), desktop);
    EXPECT_TRUE(desktop->isActive());
    EXPECT_FALSE(full->isActive());
}

int gLeaves = 0;

// Needs no display and so does without the fixture, which is why it has to clear the hooks itself
// at the end.
TEST(VideoManagerHooks, LeavingTheGameModeAsksTheUIController)
{
    gLeaves = 0;
    leaveGameModeForDialog();  // no controller: nothing
    gVideoModeHooks.leaveGameModeForDialog = [] { ++gLeaves; };
    leaveGameModeForDialog();
    EXPECT_EQ(gLeaves, 1);
    gVideoModeHooks = SVideoModeHooks{};
}

}  // namespace
