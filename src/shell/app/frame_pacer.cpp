/*
 * Holds a single due time, which FrameStarted moves on and WaitMilliseconds compares with the
 * caller's clock.
 */
#include "shell/app/frame_pacer.h"

void CFramePacer::SetRefreshRate(int32_t refreshRate)
{
    const int64_t rate = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
    mPeriod = 1'000'000'000 / rate;
}

uint32_t CFramePacer::WaitMilliseconds(int64_t now) const
{
    if (!mStarted || now >= mDue) return 0;
    // Rounds up, so 1 nanosecond left still waits 1 millisecond.
    return static_cast<uint32_t>((mDue - now + 999'999) / 1'000'000);
}

void CFramePacer::FrameStarted(int64_t now)
{
    if (mStarted && now - mDue < mPeriod)
        mDue += mPeriod;
    else
        mDue = now + mPeriod;
    mStarted = true;
}
