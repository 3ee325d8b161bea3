#pragma once
// CKeyQueue: the ring of scan codes of released keys. A released key stays
// down in the key-state table until the application drains the queue, so a
// key pressed and released within one frame is still seen by that frame's
// poll of the controls.
#include <cstdint>
#include <memory>

class CKeyQueue {
public:
    // Capacity 5 to 100; anything else raises.
    explicit CKeyQueue(int32_t capacity);
    virtual ~CKeyQueue();
    CKeyQueue(const CKeyQueue&) = delete;
    CKeyQueue& operator=(const CKeyQueue&) = delete;

    // Allocates the buffer; raises "Cannot alloc a queue!" when it cannot.
    void Allocate();
    // Queues a scan code. A full queue applies its oldest release at once
    // (clears that key's state) to make room, so no release is ever lost and
    // a full queue never reads as empty.
    void Put(int32_t scanCode);
    // Clears the key-state entry of every queued scan code and empties the queue.
    void Drain();
    // Frees the buffer; the queue then holds nothing.
    void Release();

    int32_t capacity() const { return mCapacity; }
    int32_t count() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }
    bool isAllocated() const { return mBuffer != nullptr; }

private:
    void clearOldest();

    std::unique_ptr<int32_t[]> mBuffer;
    int32_t mWrite = 0;
    int32_t mRead = 0;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// Released keys waiting for the application's flush (capacity 20).
extern CKeyQueue gKeyReleaseQueue;
