/*
 * Keeps an insertion-ordered set of equal-sized byte elements packed in one vector, with an
 * open-addressing hash table beside it to spot duplicates. Add probes the table, records the new
 * element's place there and appends the bytes, so the two vectors must change together. Joining
 * two lists replays the second one through Add.
 */
#include "scenery/database/record_list.h"

#include <algorithm>
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "scenery/database/database.h"

CRecordList::CRecordList(STag tableID) : mTableID(tableID) {}

CRecordList::CRecordList(const CDatabase& database) : mTableID(database.tableID()) {}

void CRecordList::Clear()
{
    mElements.clear();
    mElements.shrink_to_fit();
    mSlots.clear();
    mSlots.shrink_to_fit();
    mCount = 0;
    mCapacity = 0;
    mElementSize = 0;
}

void CRecordList::Add(const void* element, int32_t size)
{
    if (!element || size <= 0) return;
    if (mCount == 0) mElementSize = size;
    if (size != mElementSize) return;
    const auto* bytes = static_cast<const uint8_t*>(element);
    // Grown before the probe, so an empty slot remains and the loop in slotOf can end. With 16
    // slots the ninth element gives 18 > 16 and asks for 36, which rehash rounds up to 64.
    if (2 * (static_cast<size_t>(mCount) + 1) > mSlots.size()) rehash(std::max<size_t>(16, 4 * (mCount + 1)));
    const size_t slot = slotOf(bytes);
    if (mSlots[slot] != 0) return;
    mSlots[slot] = mCount + 1;
    if (mCount == mCapacity) {
        mCapacity += kGrowth;
        mElements.reserve(static_cast<size_t>(mCapacity) * static_cast<size_t>(size));
    }
    mElements.insert(mElements.end(), bytes, bytes + size);
    ++mCount;
}

size_t CRecordList::slotOf(const uint8_t* bytes) const
{
    const size_t size = static_cast<size_t>(mElementSize);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    const size_t mask = mSlots.size() - 1;
    // Folds the high half of the hash into the bits the mask keeps, then probes linearly, wrapping
    // at the end. The mask needs a slot count that is a power of two.
    for (size_t slot = static_cast<size_t>(hash ^ (hash >> 32)) & mask;; slot = (slot + 1) & mask) {
        const int32_t held = mSlots[slot];
        if (held == 0 || std::memcmp(mElements.data() + static_cast<size_t>(held - 1) * size, bytes, size) == 0)
            return slot;
    }
}

void CRecordList::rehash(size_t slotCount)
{
    size_t count = 16;
    while (count < slotCount) count *= 2;
    // The slots must be cleared at their new size first, because slotOf probes this same vector.
    mSlots.assign(count, 0);
    for (int32_t i = 0; i < mCount; ++i)
        mSlots[slotOf(mElements.data() + static_cast<size_t>(i) * static_cast<size_t>(mElementSize))] = i + 1;
}

int32_t CRecordList::GetAt(int32_t i) const
{
    // An element shorter than 4 bytes can't supply a whole offset, so it reads as 0.
    if (i < 0 || i >= mCount || mElementSize < 4) return 0;
    return static_cast<int32_t>(loadLE32(mElements.data() + static_cast<size_t>(i) * mElementSize));
}

void CRecordList::CopyAt(int32_t i, void* out, int32_t length) const
{
    if (!out || i < 0 || i >= mCount || length <= 0) return;
    const int32_t n = length < mElementSize ? length : mElementSize;
    std::memcpy(out, mElements.data() + static_cast<size_t>(i) * mElementSize, static_cast<size_t>(n));
}

CRecordList CRecordList::operator+(const CRecordList& other) const
{
    CRecordList sum(mTableID);
    if (other.mTableID != mTableID) return sum;
    // Sizes are compared only when both lists hold something, since an empty list takes its size
    // from the next Add.
    if (mCount > 0 && other.mCount > 0 && other.mElementSize != mElementSize) return sum;
    sum = *this;
    for (int32_t i = 0; i < other.mCount; ++i)
        sum.Add(other.mElements.data() + static_cast<size_t>(i) * other.mElementSize, other.mElementSize);
    return sum;
}
