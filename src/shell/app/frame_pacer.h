#pragma once
// The frame loop's pace: at most one frame per refresh of the display, so
// that an idle program sleeps between frames instead of drawing pictures
// nobody can see. Times are nanoseconds of a monotonic clock, handed in by
// the caller.
#include <cstdint>

class CFramePacer {
public:
    // The refresh rate a display that does not tell its own is taken to have.
    static constexpr int32_t kDefaultRefreshRate = 60;

    // A rate of 0 or less (unknown) is the default rate.
    explicit CFramePacer(int32_t refreshRate = kDefaultRefreshRate) { SetRefreshRate(refreshRate); }
    void SetRefreshRate(int32_t refreshRate);
    int64_t PeriodNanoseconds() const { return mPeriod; }

    // Whole milliseconds (rounded up) until the next frame is due; 0 when it
    // is due now.
    uint32_t WaitMilliseconds(int64_t now) const;
    // A frame starts now: the next is due one period after this one was due,
    // or, when this one came a whole period late, one period from now (a late
    // frame is not made up with a burst of quick ones).
    void FrameStarted(int64_t now);

private:
    int64_t mPeriod = 0;
    int64_t mDue = 0;
    bool mStarted = false;
};
