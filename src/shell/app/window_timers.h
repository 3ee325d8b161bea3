#pragma once
// Window timers for dialogs and forms: each window keeps up to five running
// timers by id (0 marks a free slot) and hears OnTimer with the id each time
// one is due. The message pump fires the due timers once a turn, as the
// window system's queue would hand out WM_TIMER; a timer that fell behind
// fires once, not once for every period missed.
#include <cstdint>
#include <functional>

class CWindowTimers {
public:
    static constexpr int kSlots = 5;

    // onTimer is the window's WM_TIMER handler, called with the timer's id.
    explicit CWindowTimers(std::function<void(uint32_t)> onTimer);
    // The running timers stop with their window.
    ~CWindowTimers();
    CWindowTimers(const CWindowTimers&) = delete;
    CWindowTimers& operator=(const CWindowTimers&) = delete;

    // Starts (or, for an id already running, restarts) a timer that is due
    // every period milliseconds from now; the id, or 0 for id 0 or when all
    // five slots are taken.
    uint32_t SetTimer(uint32_t id, uint32_t periodMs);
    // Stops the timer of the id; false when none runs with it.
    bool KillTimer(uint32_t id);
    // Stops every running timer and frees its slot.
    void KillTimers();
    // The id in a slot, 0 when free.
    uint32_t GetTimerId(int slot) const { return slot >= 0 && slot < kSlots ? mSlots[slot].id : 0; }

    // Fires every timer of every window that is due at now (milliseconds of
    // the engine's timer clock).
    static void DispatchDue(uint32_t now);
    // How many times a timer has fired so far: a frame loop that sees the
    // count unchanged knows no window heard one.
    static uint64_t FiredCount();

private:
    struct STimer {
        uint32_t id = 0;
        uint32_t period = 0;
        uint32_t due = 0;
    };
    void Fire(uint32_t now);

    std::function<void(uint32_t)> mOnTimer;
    STimer mSlots[kSlots];
};

// The pump's step: DispatchDue at the timer clock's time.
void dispatchWindowTimers();
