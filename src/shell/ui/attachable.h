#pragma once
// CAttachable: up to five listeners that a control tells about its events
// (the shell attaches button sounds this way).
#include <cstdint>

class CAttachListener {
public:
    virtual ~CAttachListener() = default;
    // The event's four-character tag and its value; a zero result stops the
    // telling of later listeners.
    virtual int OnAttachedEvent(uint32_t tag, void* value) = 0;
};

class CAttachable {
public:
    static constexpr int kSlots = 5;

    virtual ~CAttachable() = default;
    // Into the first free slot; false for null or when all five are taken.
    virtual bool Attach(CAttachListener* listener);
    // False for null or a listener that is not attached.
    virtual bool Detach(CAttachListener* listener);
    // Tells the listeners in slot order while their results are non-zero;
    // the last result, 1 when none is attached.
    virtual int NotifyAttached(uint32_t tag, void* value);

private:
    CAttachListener* mSlots[kSlots] = {};
};
