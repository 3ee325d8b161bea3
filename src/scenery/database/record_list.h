#pragma once
// CRecordList: what an index search found, the byte offsets of records of one
// table (elements of 4 bytes), copied by value.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/streams/tag.h"

class CDatabase;

class CRecordList {
public:
    // Capacity grows by this many elements.
    static constexpr int32_t kGrowth = 100;

    explicit CRecordList(STag tableID = STag());
    explicit CRecordList(const CDatabase& database);
    CRecordList(const CRecordList& other) = default;
    CRecordList& operator=(const CRecordList& other) = default;
    ~CRecordList() = default;

    void Clear();
    // Appends an element. The first one fixes the element size; one of
    // another size, or one equal to an element already held, is ignored.
    void Add(const void* element, int32_t size);
    // The record offset at i (0-based), 0 outside the list.
    int32_t GetAt(int32_t i) const;
    // Copies element i (at most one element's bytes); nothing outside the list.
    void CopyAt(int32_t i, void* out, int32_t length) const;

    STag GetTableID() const { return mTableID; }
    int32_t GetCount() const { return mCount; }
    int32_t GetElementSize() const { return mElementSize; }
    int32_t GetCapacity() const { return mCapacity; }

    // The elements of this list, then those of the other not held yet. Lists
    // of different tables or element sizes give an empty list of this table;
    // an empty list joins any list of its table.
    CRecordList operator+(const CRecordList& other) const;

private:
    // The place of an element equal to `bytes` in mSlots: its slot, or the
    // empty one it would take.
    size_t slotOf(const uint8_t* bytes) const;
    void rehash(size_t slotCount);

    STag mTableID;
    int32_t mCount = 0;
    int32_t mElementSize = 0;
    int32_t mCapacity = 0;
    std::vector<uint8_t> mElements;
    // The elements by a hash of their bytes, each slot 0 or an element's
    // index + 1, never more than half full: a search that finds thousands
    // of records checks each for a copy at once.
    std::vector<int32_t> mSlots;
};
