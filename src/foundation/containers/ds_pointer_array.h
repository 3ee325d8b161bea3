#pragma once
// DSPointerArray: a growable array of untyped pointers, the storage beneath
// DSList. Positions are 1-based and 16-bit: slot 0 is never used, the
// elements occupy slots 1..count, and there are at most 65535 of them.
#include <cstdint>
#include <memory>

class DSPointerArray {
public:
    // Capacity 10 and grow step 10; when the slots cannot be allocated the
    // capacity stays 0.
    DSPointerArray();
    // Copies capacity, count, grow step and every slot.
    DSPointerArray(const DSPointerArray& other);
    DSPointerArray& operator=(const DSPointerArray&) = delete;
    virtual ~DSPointerArray();

    // Reallocates to n slots keeping the elements; nothing when n equals the
    // capacity. A capacity below the count drops the elements beyond it.
    virtual void setCapacity(uint16_t n);
    virtual void setGrowStep(uint16_t step);
    // Stores the pointer as element count + 1, growing when full.
    virtual void add(void* element);
    // Stores the pointer at position, moving position..count one slot up.
    // Positions beyond count + 1 append; position 0 is taken as 1.
    virtual void insertBefore(uint16_t position, void* element);
    // Stores the pointer at position + 1, moving the elements behind it up;
    // position 0 makes it the first element. Positions beyond count append.
    virtual void insertAfter(uint16_t position, void* element);
    // Replaces the element at position; returns the position, 0 when it is
    // not an element's position (nothing stored).
    virtual uint16_t replaceAt(uint16_t position, void* element);
    // Takes the element at position out, moving those behind it down; null
    // (nothing removed) when position is not an element's position.
    virtual void* removeAt(uint16_t position);
    virtual void removeElement(void* element);
    // Count 0; the capacity is kept.
    virtual void removeAll();
    // 1-based position of the first slot holding element, 0 when absent.
    virtual uint16_t find(const void* element) const;
    virtual void append(void* element);
    // Adds the grow step to the capacity.
    virtual void grow();

    uint16_t count() const { return mCount; }
    uint16_t capacity() const { return mCapacity; }
    uint16_t growStep() const { return mGrowStep; }
    // The element at position, null outside 1..count.
    void* at(uint16_t position) const;
    // The address of the slot at position, null outside 1..count.
    void** elementAddress(uint16_t position);

private:
    // Makes room for one more element; raises when there is none to be had.
    void makeRoom();
    void reallocate(uint16_t capacity);

    uint16_t mCapacity = 0;
    uint16_t mCount = 0;
    uint16_t mGrowStep = 10;
    std::unique_ptr<void*[]> mSlots;  // mCapacity + 1 slots
};
