#include "scenery/database/database_block_reader.h"

#include <algorithm>

void CDatabaseBlockReader::reset(FILE* file, int64_t base, int64_t origin, int32_t unitSize, int64_t limit)
{
    mFile = file;
    mBytes = nullptr;
    mBase = base;
    mOrigin = origin;
    mUnitSize = unitSize;
    forget(limit);
}

void CDatabaseBlockReader::reset(const uint8_t* bytes, int64_t origin, int32_t unitSize, int64_t limit)
{
    reset(nullptr, 0, origin, unitSize, limit);
    mBytes = bytes;
}

void CDatabaseBlockReader::forget(int64_t limit)
{
    mLimit = limit;
    mFirst = 0;
    mCount = 0;
}

const uint8_t* CDatabaseBlockReader::unit(int64_t index)
{
    if ((!mFile && !mBytes) || mUnitSize <= 0 || index < 0) return nullptr;
    if (mBytes) {
        if (index >= (mLimit - mOrigin) / mUnitSize) return nullptr;
        return mBytes + mOrigin + index * mUnitSize;
    }
    if (index >= mFirst && index < mFirst + mCount)
        return mBlock.data() + static_cast<size_t>((index - mFirst) * mUnitSize);
    const int64_t available = (mLimit - mOrigin) / mUnitSize;
    if (index >= available) return nullptr;
    // Blocks start at whole multiples of their unit count, so a walk either
    // way through the file reuses what was read.
    const int64_t perBlock = std::max<int64_t>(1, kBlockBytes / mUnitSize);
    const int64_t first = index - index % perBlock;
    const int64_t count = std::min(perBlock, available - first);
    mCount = 0;
    mBlock.resize(static_cast<size_t>(count * mUnitSize));
    if (std::fseek(mFile, static_cast<long>(mBase + mOrigin + first * mUnitSize), SEEK_SET) != 0) return nullptr;
    const size_t got = std::fread(mBlock.data(), 1, mBlock.size(), mFile);
    // A file cut short since it was opened keeps the whole units it still has.
    mFirst = first;
    mCount = static_cast<int64_t>(got) / mUnitSize;
    if (index >= mFirst + mCount) return nullptr;
    return mBlock.data() + static_cast<size_t>((index - mFirst) * mUnitSize);
}
