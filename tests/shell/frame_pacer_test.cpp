// The frame loop's pace: frames no faster than the display refreshes, a wait
// until the next one is due, and no burst of frames after a late one.
#include "shell/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000;

TEST(FramePacer, TheRefreshRateGivesThePeriodAndAnUnknownOneIsSixtyAFrameSecond)
{
    struct Case {
        int32_t rate;
        int64_t period;
    };
    for (const Case& c : {Case{60, 16'666'666}, Case{0, 16'666'666}, Case{-5, 16'666'666}, Case{75, 13'333'333},
                          Case{144, 6'944'444}, Case{1, 1'000'000'000}}) {
        EXPECT_EQ(CFramePacer(c.rate).PeriodNanoseconds(), c.period) << c.rate;
    }
}

TEST(FramePacer, TheFirstFrameIsDueAtOnceAndEachNextOnePeriodAfterTheLastWasDue)
{
    CFramePacer pacer(50);  // 20 ms
    EXPECT_EQ(pacer.WaitMilliseconds(1000 * kMs), 0u);
    pacer.FrameStarted(1000 * kMs);
    struct Case {
        int64_t now;        // ms
        uint32_t wait;      // ms
        bool frame;         // the frame starts then
    };
    // A wait is rounded up to whole milliseconds; a frame drawn a little
    // late keeps the cadence; one a whole period late starts a new one.
    const Case cases[] = {
            {1000, 20, false}, {1005, 15, false}, {1019, 1, false}, {1020, 0, true},   {1021, 19, false},
            {1043, 0, true},   {1059, 1, false},  {1060, 0, true},  {1100, 0, true},   {1101, 19, false},
            {1119, 1, false},  {1120, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pacer.WaitMilliseconds(c.now * kMs), c.wait) << c.now;
        if (c.frame) pacer.FrameStarted(c.now * kMs);
    }
    // A fraction of a millisecond still waits one.
    EXPECT_EQ(pacer.WaitMilliseconds(1139 * kMs + 1), 1u);
}

TEST(FramePacer, AnIdleSecondDrawsNoMoreFramesThanTheDisplayShows)
{
    // A loop that asks every tenth of a millisecond draws a frame a refresh.
    for (int32_t rate : {60, 30, 0}) {
        CFramePacer pacer(rate);
        int frames = 0;
        for (int64_t now = 0; now < 1000 * kMs; now += kMs / 10) {
            if (pacer.WaitMilliseconds(now) != 0) continue;
            pacer.FrameStarted(now);
            ++frames;
        }
        EXPECT_EQ(frames, rate > 0 ? rate : 60) << rate;
    }
}

}  // namespace
