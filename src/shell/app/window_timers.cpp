#include "shell/app/window_timers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace {

constexpr uint32_t kMinimumPeriodMs = 10;

// Every window's timer set, so that the pump reaches them all.
std::vector<CWindowTimers*>& liveTimerSets()
{
    static std::vector<CWindowTimers*> sets;
    return sets;
}

// Whether the clock has reached due; the clock wraps after 49 days.
bool reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

}  // namespace

CWindowTimers::CWindowTimers(std::function<void(uint32_t)> onTimer) : mOnTimer(std::move(onTimer))
{
    liveTimerSets().push_back(this);
}

CWindowTimers::~CWindowTimers()
{
    auto& sets = liveTimerSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

uint32_t CWindowTimers::SetTimer(uint32_t id, uint32_t periodMs)
{
    if (id == 0) return 0;
    STimer* slot = nullptr;
    for (STimer& timer : mSlots)
        if (timer.id == id) slot = &timer;
    for (STimer& timer : mSlots)
        if (!slot && timer.id == 0) slot = &timer;
    if (!slot) return 0;
    // As on the window system, shorter periods run at the shortest one, so a
    // period of 0 cannot fire on every pump.
    periodMs = std::max(periodMs, kMinimumPeriodMs);
    *slot = {id, periodMs, platform::timerMilliseconds() + periodMs};
    return id;
}

bool CWindowTimers::KillTimer(uint32_t id)
{
    for (STimer& timer : mSlots) {
        if (id == 0 || timer.id != id) continue;
        timer = {};
        return true;
    }
    return false;
}

void CWindowTimers::KillTimers()
{
    for (STimer& timer : mSlots) timer = {};
}

namespace {
uint64_t gFiredCount = 0;
}

uint64_t CWindowTimers::FiredCount() { return gFiredCount; }

void CWindowTimers::Fire(uint32_t now)
{
    for (STimer& timer : mSlots) {
        if (timer.id == 0 || !reached(now, timer.due)) continue;
        timer.due = now + timer.period;
        ++gFiredCount;
        // The owner may stop timers or go away with this set while it hears.
        const uint32_t id = timer.id;
        if (mOnTimer) mOnTimer(id);
        return;
    }
}

void CWindowTimers::DispatchDue(uint32_t now)
{
    // A window's handler may close windows: only sets still alive are asked,
    // and each set fires its due timers one at a time.
    const std::vector<CWindowTimers*> sets = liveTimerSets();
    for (CWindowTimers* set : sets) {
        for (int fired = 0; fired < kSlots; ++fired) {
            const auto& live = liveTimerSets();
            if (std::find(live.begin(), live.end(), set) == live.end()) break;
            bool due = false;
            for (const STimer& timer : set->mSlots) due = due || (timer.id != 0 && reached(now, timer.due));
            if (!due) break;
            set->Fire(now);
        }
    }
}

void dispatchWindowTimers() { CWindowTimers::DispatchDue(platform::timerMilliseconds()); }
