/*
 * Keeps its elements in one heap block that is swapped for a larger one when an insertion finds it
 * full. Both insertion paths pass through makeRoom, which leaves the count below the capacity or
 * raises, so the slot writes that follow need no bound test of their own. Removal and lookup test
 * positions against the count, not the capacity, so slots past the count may hold old pointers.
 * Only the pointers are managed here; the objects behind them are not deleted.
 */
#include "foundation/containers/ds_pointer_array.h"

#include <algorithm>
#include <new>

#include "foundation/errors/vrk_exception.h"

namespace {
constexpr uint16_t kMaxCount = 0xFFFF;  // positions are 16-bit
constexpr uint16_t kInitialCapacity = 10;
}  // namespace

DSPointerArray::DSPointerArray()
{
    mSlots.reset(new (std::nothrow) void*[kInitialCapacity + 1]());
    if (mSlots) mCapacity = kInitialCapacity;
}

DSPointerArray::DSPointerArray(const DSPointerArray& other)
    : mCapacity(other.mCapacity), mCount(other.mCount), mGrowStep(other.mGrowStep)
{
    mSlots.reset(new void*[mCapacity + 1]());
    if (other.mSlots) std::copy(other.mSlots.get(), other.mSlots.get() + mCapacity + 1, mSlots.get());
}

DSPointerArray::~DSPointerArray() = default;

void DSPointerArray::reallocate(uint16_t capacity)
{
    // The new block is obtained before any member changes, so a failed allocation leaves the old
    // elements in place.
    std::unique_ptr<void*[]> slots(new (std::nothrow) void*[capacity + 1]());
    if (!slots) {
        VRK_RAISE("DSPointerArray - Cannot allocate new array", gMsgOutOfMemory);
    }
    // Shrinking from 8 elements to capacity 5 keeps the first 5; kept + 1 slots are copied because
    // slot 0 comes along.
    const uint16_t kept = std::min(mCount, capacity);
    if (mSlots) std::copy(mSlots.get(), mSlots.get() + kept + 1, slots.get());
    mSlots = std::move(slots);
    mCapacity = capacity;
    mCount = kept;
}

void DSPointerArray::setCapacity(uint16_t n)
{
    if (n == mCapacity) return;
    reallocate(n);
}

void DSPointerArray::setGrowStep(uint16_t step) { mGrowStep = step; }

void DSPointerArray::grow()
{
    // Summed as int: 65530 + 10 gives 65540 and is cut to 65535, where a 16-bit sum would wrap to
    // 4.
    const uint16_t capacity = static_cast<uint16_t>(std::min<int>(mCapacity + mGrowStep, kMaxCount));
    if (capacity == mCapacity) return;
    reallocate(capacity);
}

void DSPointerArray::makeRoom()
{
    if (mCount < mCapacity) return;
    // A full array of 65535 elements, or a grow step of 0, cannot take one
    // more: storing it would write past the slots.
    if (mCount == kMaxCount) {
        VRK_RAISE("DSPointerArray - Too many elements", gMsgUnexpectedError);
    }
    grow();
    // The count is below 65535 here, so capacity + 1 cannot wrap.
    if (mCount == mCapacity) reallocate(static_cast<uint16_t>(mCapacity + 1));
}

void DSPointerArray::add(void* element)
{
    makeRoom();
    mSlots[++mCount] = element;
}

void DSPointerArray::append(void* element) { add(element); }

void DSPointerArray::insertBefore(uint16_t position, void* element)
{
    if (position == 0) position = 1;
    if (position > mCount) {
        add(element);
        return;
    }
    makeRoom();
    // The ranges overlap, so the copy runs from the top down. With 3 elements and position 2,
    // slots 2..3 move to 3..4 and slot 2 is free.
    std::copy_backward(&mSlots[position], &mSlots[mCount + 1], &mSlots[mCount + 2]);
    mSlots[position] = element;
    ++mCount;
}

void DSPointerArray::insertAfter(uint16_t position, void* element)
{
    if (position >= mCount) {
        add(element);
        return;
    }
    insertBefore(static_cast<uint16_t>(position + 1), element);
}

uint16_t DSPointerArray::replaceAt(uint16_t position, void* element)
{
    if (position == 0 || position > mCount) return 0;
    mSlots[position] = element;
    return position;
}

void* DSPointerArray::removeAt(uint16_t position)
{
    if (position == 0 || position > mCount) return nullptr;
    void* element = mSlots[position];
    // Removing position 2 of 4 moves slots 3..4 to 2..3; for the last position the range is empty.
    std::copy(&mSlots[position + 1], &mSlots[mCount + 1], &mSlots[position]);
    mSlots[mCount--] = nullptr;
    return element;
}

void DSPointerArray::removeElement(void* element)
{
    // Takes out the first match only; later duplicates stay.
    const uint16_t position = find(element);
    if (position != 0) removeAt(position);
}

void DSPointerArray::removeAll() { mCount = 0; }

uint16_t DSPointerArray::find(const void* element) const
{
    for (uint16_t i = 1; i <= mCount; ++i) {
        if (mSlots[i] == element) return i;
        // With 65535 elements ++i would wrap to 0 and the loop would never end.
        if (i == kMaxCount) break;
    }
    return 0;
}

void* DSPointerArray::at(uint16_t position) const
{
    if (position == 0 || position > mCount) return nullptr;
    return mSlots[position];
}

void** DSPointerArray::elementAddress(uint16_t position)
{
    if (position == 0 || position > mCount) return nullptr;
    return &mSlots[position];
}
