#pragma once
// The sample cache: sounds by name (a WAV file in the folder "sound" with its
// optional loop file ".klp" and volume file ".vol"), their data kept in one
// growable pool shared by all samples and evicted least recently used first.
#include <cstdint>

namespace MURO {

inline constexpr int kSampleRecords = 64;
inline constexpr int kPoolEntries = 138;
inline constexpr int kMaxLoops = 20;
// The cost of a pool entry that may not be taken: its sample plays, is kept
// or belongs to its caller.
inline constexpr int32_t kLockedCost = 9999999;

struct SSample {
    int32_t bits = 0;    // 8 or 16
    int32_t frames = 0;  // mono frames
    int32_t bytes = 0;   // frames, or frames x 2 for 16 bits
    void* data = nullptr;  // signed samples, in the pool or the caller's memory
    int32_t loopMode = 0;  // 0 none, 1 forward, 2 ping-pong
    int32_t loopCount = 0;
    int32_t randomLoop = 0;
    // Inclusive frame indices.
    int32_t loopEnds[kMaxLoops] = {};
    int32_t loopStarts[kMaxLoops] = {};
    char name[260] = {};
    int32_t block = -1;  // pool entry, -1 when none
    SSample* next = nullptr;
    SSample* previous = nullptr;
    int32_t useCount = 0;
    int32_t keep = 0;
    int32_t callerOwned = 0;
    int32_t rate = 0;
    int32_t filePosition = 0;
    int32_t isSigned = 0;
    int32_t framesLoaded = 0;
    float volumeScale = 1.0f;

    // In use, kept or caller-owned: never evicted.
    bool isLocked() const { return useCount > 0 || keep != 0 || callerOwned != 0; }
};

struct SPoolEntry {
    SSample* owner = nullptr;  // none: free space
    int32_t offset = 0;
    int32_t size = 0;
};

// What getPoolStats counts (entries and bytes).
struct SPoolStats {
    int32_t blocks = 0, bytes = 0;
    int32_t freeBlocks = 0, freeBytes = 0;
    int32_t lockedBlocks = 0, lockedBytes = 0;
    int32_t cachedBlocks = 0, cachedBytes = 0;
};

// The named sample, loaded into the pool when it is not cached; null when
// there is no pool, no such file, a bad file or no room. keep marks it never
// to be evicted.
SSample* loadSample(const char* name, int32_t keep);
// Removes the named sample from the cache (stopping its voices first with
// stopVoices); false while a voice still uses it.
bool unloadSample(const char* name, bool stopVoices);
SPoolStats getPoolStats();
// Registers caller-owned data under a name: 8 or 16 bits, 4000 to 60000 Hz.
bool defineSample(const char* name, int32_t bits, void* data, int32_t frames, int32_t rate);
// A pool of the given size, every record free.
bool createPool(int32_t bytes);
// Stops every voice, clears the records and frees the pool.
void freePool();
// Stops the voices playing the named sample; their count.
int32_t stopVoicesOfSample(const char* name);

// The pool's block allocator: an entry of at least bytes (rounded up to 16),
// -1 when there is no room. Samples it evicts go back to the free records.
int32_t allocatePoolBlock(int32_t bytes);
// Makes the entry the sample's: its block index and data pointer.
void assignPoolBlock(int32_t index, SSample& sample);
// Gives a sample's entry back to the free space.
void releasePoolBlock(SSample& sample);

// For tests and the mixer: the pool's size and entries, the records and the
// ring (head: the most recently requested sample).
int32_t poolSize();
int32_t poolEntryCount();
const SPoolEntry& poolEntry(int32_t index);
SSample* findCachedSample(const char* name);
SSample* sampleRingHead();

} // namespace MURO
