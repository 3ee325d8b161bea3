// The instant-replay window: its buttons, the speed image, the sound switch
// it keeps and gives back, and the fresh recording when it closes.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/objects/event_message.h"
#include "sim/situation.h"
#include "sim/vehicle/black_box_entry.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/vehicle/black_box_window.h"

namespace {

// The switch that the hooks read and write. Being a global, it can be reached from lambdas that
// capture nothing.
int32_t gSound = 0;

// Builds a window over a recorder that already holds entries. The hooks must be in place before
// the window is made, because opening it reads the sound switch and turns it on. mOwner is
// declared before mRecorder, which takes its address.
class BlackBoxWindowTest : public ::testing::Test {
protected:
    BlackBoxWindowTest() : mSavedSound(gSoundSwitchHooks)
    {
        gSoundSwitchHooks.get = []() { return gSound; };
        gSoundSwitchHooks.set = [](int32_t on) { gSound = on; };
        gSound = 0;
        mPrevious = gSituation;
        gSituation = mSituation.get();
        // Eleven entries, 100 ms apart, put the end of the replay at 1000.
        for (int32_t t = 0; t <= 1000; t += 100) {
            mSituation->SetSituationClock(t);
            mRecorder.Add(CBlackBoxBasicEntry());
        }
        mWindow = std::make_unique<CBlackBoxWindow>(&mRecorder);
        // Buttons the size their art would give them.
        for (int i = 0; i < CBlackBoxWindow::kAreaCount; ++i) {
            mWindow->Area(i).width = 40;
            mWindow->Area(i).height = 30;
        }
    }
    ~BlackBoxWindowTest() override
    {
        // The window goes first, while its recorder, the situation and the test's hooks are all
        // still there; the saved hooks return last.
        mWindow.reset();
        gSituation = mPrevious;
        gSoundSwitchHooks = mSavedSound;
    }

    // A click in the middle of a button, let go where the pointer ends.
    void Click(int area, int32_t releaseDx = 0)
    {
        const auto& a = mWindow->Area(area);
        // Half of the 40 by 30 size set in the constructor, offset from the window's corner, since
        // the mouse handlers take positions that include it.
        const int32_t x = mWindow->GetX() + a.x + 20;
        const int32_t y = mWindow->GetY() + a.y + 15;
        CEventHandler* handler = nullptr;
        mWindow->OnMouseDown(x, y, 1, handler);
        if (releaseDx) mWindow->OnMouseDrag(x + releaseDx, y, 1);
        mWindow->OnMouseUp(x + releaseDx, y, 1);
    }

    SSoundSwitchHooks mSavedSound;
    std::unique_ptr<CSituation> mSituation = std::make_unique<CSituation>();
    CSituation* mPrevious = nullptr;
    CEventHandler mOwner;
    CBlackBoxRecorder mRecorder{&mOwner, 100000};
    std::unique_ptr<CBlackBoxWindow> mWindow;
};

TEST_F(BlackBoxWindowTest, FiveButtonsInTheirPlaces)
{
    // The buttons stand 48 apart, so at a width of 40 there are gaps of 8 between them.
    const struct {
        uint32_t tag;
        const char* file;
        int32_t x;
    } expected[] = {{'star', "irstart.pbg", 13}, {'reve', "irrevers.pbg", 61}, {'paus', "irpause.pbg", 109},
        {'play', "irplay.pbg", 157}, {'end ', "irend.pbg", 205}};
    for (int i = 0; i < CBlackBoxWindow::kAreaCount; ++i) {
        EXPECT_EQ(mWindow->Area(i).tag.getCode(), expected[i].tag);
        EXPECT_STREQ(mWindow->Area(i).bitmapFile, expected[i].file);
        EXPECT_EQ(mWindow->Area(i).x, expected[i].x);
        EXPECT_EQ(mWindow->Area(i).y, 11);
    }
    EXPECT_STREQ(mWindow->GetWindowTag(), "irpl");
    // The left and top edges belong to a button and the right and bottom ones do not: the first
    // covers x from 13 to 52 and y from 11 to 40.
    EXPECT_EQ(mWindow->AreaAt(mWindow->GetX() + 12, mWindow->GetY() + 20), nullptr);
    EXPECT_EQ(mWindow->AreaAt(mWindow->GetX() + 13, mWindow->GetY() + 11), &mWindow->Area(0));
    EXPECT_EQ(mWindow->AreaAt(mWindow->GetX() + 52, mWindow->GetY() + 40), &mWindow->Area(0));
    EXPECT_EQ(mWindow->AreaAt(mWindow->GetX() + 53, mWindow->GetY() + 40), nullptr);
}

TEST_F(BlackBoxWindowTest, OpeningTurnsSoundOnAndPlayGivesTheSwitchBack)
{
    // The window saved the 0 it found and set 1. Playing puts back the saved value, and reversing
    // turns the sound on again.
    EXPECT_EQ(mWindow->GetSavedSoundSwitch(), 0);
    EXPECT_EQ(gSound, 1);
    Click(CBlackBoxWindow::kPlay);
    EXPECT_EQ(gSound, 0);
    Click(CBlackBoxWindow::kReverse);
    EXPECT_EQ(gSound, 1);
    EXPECT_EQ(mRecorder.GetMode(), CBlackBoxRecorder::kReversing);
}

TEST_F(BlackBoxWindowTest, FivePlayPressesShowSpeedsOneToEight)
{
    const int32_t speeds[] = {1, 2, 4, 8, 8};
    // The image is the number of doublings: speed 8 is 1 doubled three times, so image 3. The
    // fifth press changes neither.
    const int32_t images[] = {0, 1, 2, 3, 3};
    for (int i = 0; i < 5; ++i) {
        Click(CBlackBoxWindow::kPlay);
        EXPECT_EQ(mRecorder.GetSpeed(), speeds[i]);
        EXPECT_EQ(mWindow->SpeedImage(), images[i]);
    }
}

TEST_F(BlackBoxWindowTest, AButtonShowsPressedOnlyUnderThePointerAndActsWhereverLetGo)
{
    // A reference, so each check sees what the handlers did to the button's state.
    const auto& end = mWindow->Area(CBlackBoxWindow::kEnd);
    const int32_t x = mWindow->GetX() + end.x + 5;
    const int32_t y = mWindow->GetY() + end.y + 5;
    CEventHandler* handler = nullptr;
    mWindow->OnMouseDown(x, y, 1, handler);
    EXPECT_TRUE(end.pressed);
    mWindow->OnMouseDrag(x + 200, y, 1);
    EXPECT_FALSE(end.pressed);
    mWindow->OnMouseDrag(x + 1, y, 1);
    EXPECT_TRUE(end.pressed);
    mWindow->OnMouseDrag(x + 200, y, 1);
    // The release is 200 to the right, outside the button, yet the command still runs: the replay
    // pauses at its last time, 1000.
    mWindow->OnMouseUp(x + 200, y, 1);
    EXPECT_FALSE(end.pressed);
    EXPECT_EQ(mWindow->GetPressed(), nullptr);
    EXPECT_TRUE(mRecorder.IsPaused());
    EXPECT_EQ(mRecorder.GetReplayTime(), 1000);
    Click(CBlackBoxWindow::kStart);
    EXPECT_EQ(mRecorder.GetReplayTime(), 0);
    EXPECT_EQ(mOwner.GetEventMask(), kReplayEventMask);
}

TEST_F(BlackBoxWindowTest, ClosingRecordsAfreshAndGivesTheSwitchBack)
{
    Click(CBlackBoxWindow::kPause);
    // Closing ends the replay as Restart does: the ring is emptied and the owner's recording mask
    // returns. The sound switch goes back to the 0 found at opening.
    mWindow->OnClose();
    EXPECT_EQ(gSound, 0);
    EXPECT_TRUE(mRecorder.IsRecording());
    EXPECT_EQ(mRecorder.GetLiveCount(), 0);
    EXPECT_EQ(mOwner.GetEventMask(), kRecordingEventMask);
}

} // namespace
