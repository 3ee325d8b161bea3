#pragma once
// CDatabaseBlockReader: the records (or index entries) of an open table read
// a block at a time, or straight from the table's bytes when they are held in
// memory. A table's records have one size and follow one another from a fixed
// offset, so a walk in file order, or lookups that fall close together, are
// served from memory instead of a seek and a small read each.
#include <cstdint>
#include <cstdio>
#include <vector>

class CDatabaseBlockReader {
public:
    // Units of `unitSize` bytes start `origin` bytes after `base` in the
    // file; `limit` bytes from `base` on are the file's. Forgets any block.
    void reset(FILE* file, int64_t base, int64_t origin, int32_t unitSize, int64_t limit);
    // Units of `unitSize` bytes start `origin` bytes into `bytes`, which
    // holds `limit` bytes and outlives the reader's use of it.
    void reset(const uint8_t* bytes, int64_t origin, int32_t unitSize, int64_t limit);
    // The bytes of unit `index`, valid until the next call; null when the
    // unit passes the limit or cannot be read.
    const uint8_t* unit(int64_t index);
    // Drops the block held, after the file was written; `limit` is its new size.
    void forget(int64_t limit);

private:
    // About this many bytes are read at once.
    static constexpr int64_t kBlockBytes = 4096;

    FILE* mFile = nullptr;
    const uint8_t* mBytes = nullptr;
    int64_t mBase = 0;
    int64_t mOrigin = 0;
    int32_t mUnitSize = 0;
    int64_t mLimit = 0;
    std::vector<uint8_t> mBlock;
    int64_t mFirst = 0;  // index of the block's first unit
    int64_t mCount = 0;  // units in the block
};
