/*
 * Holds released scan codes in a ring and clears their gKeyState entries later, oldest first.
 * Allocate must come before Put, which otherwise drops the code.
 */
#include "shell/controls/key_queue.h"

#include "foundation/errors/vrk_exception.h"
#include "shell/controls/key_state.h"

#include <new>

CKeyQueue gKeyReleaseQueue(20);

CKeyQueue::CKeyQueue(int32_t capacity)
{
    // Texts and lines as the engine has always reported them.
    if (capacity < 5) raiseException("Too few elements", gMsgUnexpectedError, "mfccore/vrk", 3361);
    if (capacity > 100) raiseException("Too many elements", gMsgUnexpectedError, "mfccore/vrk", 3362);
    mCapacity = capacity;
}

CKeyQueue::~CKeyQueue() = default;

void CKeyQueue::Allocate()
{
    mBuffer.reset(new (std::nothrow) int32_t[mCapacity]);
    if (!mBuffer) raiseException("Cannot alloc a queue!", gMsgUnexpectedError, "mfccore/vrk", 3404);
    mWrite = mRead = mCount = 0;
}

// Needs a buffer and at least one queued code; both callers check this. A code outside the table
// still gives up its slot.
void CKeyQueue::clearOldest()
{
    int32_t code = mBuffer[mRead];
    if (code >= 0 && code < kKeyStateCount) gKeyState[code] = 0;
    mRead = (mRead + 1) % mCapacity;
    --mCount;
}

void CKeyQueue::Put(int32_t scanCode)
{
    if (!mBuffer) return;
    if (mCount == mCapacity) clearOldest();
    mBuffer[mWrite] = scanCode;
    // Wraps at the end: with capacity 20, slot 19 is followed by slot 0.
    mWrite = (mWrite + 1) % mCapacity;
    ++mCount;
}

void CKeyQueue::Drain()
{
    if (!mBuffer) return;
    while (mCount > 0) clearOldest();
}

void CKeyQueue::Release()
{
    mBuffer.reset();
    mWrite = mRead = mCount = 0;
}
