/*
 * Loads sound files into one block of memory and keeps them there until their space or their
 * record is needed for something else. A sample in use by the cache sits in a ring with the most
 * recently requested one at its head; other records wait in a free list. The pool is covered from
 * end to end by entries in offset order, and an owned entry and its sample refer to each other
 * through owner and block. createPool has to run before loadSample, which takes a record and a
 * block, fills them and links the sample last. Compacting and growing move the data, so sample
 * data pointers may change at any allocation.
 */
#include "sound/library/sample_cache.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "platform/path.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/library/wave_reader.h"

namespace MURO {

namespace {

// Pool blocks start on 16-byte boundaries.
constexpr int32_t kBlockAlign = 16;
// Room the pool gets beyond what a request needs when it grows.
constexpr int32_t kGrowthSlack = 131072;
// Free space left over from a block becomes an entry of its own from this size.
constexpr int32_t kSplitMinimum = 1024;

// The entries cover the pool without gaps, in rising offsets, so their sizes add up to size. An
// entry without an owner is free space.
struct SSamplePool {
    unsigned char* base = nullptr;
    int32_t size = 0;
    SPoolEntry entries[kPoolEntries];
    int32_t entryCount = 0;
};

SSample gSamples[kSampleRecords];
SSample* gFreeSamples = nullptr;  // singly linked through next
SSample* gRingHead = nullptr;     // most recently requested
SSamplePool gPool;

// The last byte of the name field is kept for the terminator, so longer names are compared over
// the part a record can store.
bool sameName(const char* a, const char* b) { return ::strncasecmp(a, b, sizeof(SSample::name) - 1) == 0; }

void unlinkFromRing(SSample& sample)
{
    // The sample must be in the ring. One that is its own neighbour is the last, and the ring
    // becomes empty.
    if (sample.next == &sample) {
        gRingHead = nullptr;
    } else {
        sample.previous->next = sample.next;
        sample.next->previous = sample.previous;
        if (gRingHead == &sample) gRingHead = sample.next;
    }
    sample.next = sample.previous = nullptr;
}

void linkAtRingHead(SSample& sample)
{
    if (!gRingHead) {
        sample.next = sample.previous = &sample;
    } else {
        sample.next = gRingHead;
        // The head's previous is the tail, the sample requested longest ago, which is where the
        // searches for something to evict begin.
        sample.previous = gRingHead->previous;
        gRingHead->previous->next = &sample;
        gRingHead->previous = &sample;
    }
    gRingHead = &sample;
}

void pushFreeRecord(SSample& sample)
{
    // The whole record is cleared, so its block has to be released and its ring links undone
    // before this call.
    sample = SSample();
    sample.next = gFreeSamples;
    gFreeSamples = &sample;
}

// Takes a sample out of the cache: its block back to free space, its record
// back to the free list.
void evictSample(SSample& sample)
{
    // The block goes first because pushFreeRecord wipes the index that leads to it, and the ring
    // comes before the free list because both use next.
    releasePoolBlock(sample);
    unlinkFromRing(sample);
    pushFreeRecord(sample);
}

void resetRecords()
{
    gFreeSamples = nullptr;
    gRingHead = nullptr;
    // Pushed from last to first, so that gSamples[0] is handed out first. Pool entries are not
    // touched here, so the caller has to reset them as well.
    for (int i = kSampleRecords - 1; i >= 0; --i) pushFreeRecord(gSamples[i]);
}

// Needed after each change of the pool's base or of an entry's offset, since samples hold direct
// pointers.
void recomputeDataPointers()
{
    for (int32_t i = 0; i < gPool.entryCount; ++i)
        if (SSample* owner = gPool.entries[i].owner) owner->data = gPool.base + gPool.entries[i].offset;
}

// The first free record; else the least recently used sample that may go.
SSample* takeRecord()
{
    SSample* sample = gFreeSamples;
    if (sample) {
        gFreeSamples = sample->next;
    } else {
        if (!gRingHead) return nullptr;
        // Walks from the tail towards the head. The head is tested too before giving up, so null
        // means that all records in the ring are locked.
        SSample* walk = gRingHead->previous;
        for (;;) {
            if (!walk->isLocked()) {
                sample = walk;
                break;
            }
            if (walk == gRingHead) return nullptr;
            walk = walk->previous;
        }
        evictSample(*sample);
        // evictSample has just put this record on top of the free list, so it is taken off again
        // at once.
        sample = gFreeSamples;
        gFreeSamples = sample->next;
    }
    *sample = SSample();
    return sample;
}

// The removed entry's size is not given to a neighbour, so the caller has to account for it.
// Owners behind it learn their new index.
void removeEntry(int32_t index)
{
    for (int32_t i = index; i + 1 < gPool.entryCount; ++i) gPool.entries[i] = gPool.entries[i + 1];
    --gPool.entryCount;
    for (int32_t i = index; i < gPool.entryCount; ++i)
        if (gPool.entries[i].owner) gPool.entries[i].owner->block = i;
}

// There must be room for one more entry; callers check entryCount against kPoolEntries first.
void insertEntry(int32_t index, const SPoolEntry& entry)
{
    for (int32_t i = gPool.entryCount; i > index; --i) gPool.entries[i] = gPool.entries[i - 1];
    gPool.entries[index] = entry;
    ++gPool.entryCount;
    for (int32_t i = index; i < gPool.entryCount; ++i)
        if (gPool.entries[i].owner) gPool.entries[i].owner->block = i;
}

// Owned entries move down to follow one another from offset 0; the free
// space becomes one entry at the end.
void compactPool()
{
    int32_t offset = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < gPool.entryCount; ++i) {
        SPoolEntry entry = gPool.entries[i];
        if (!entry.owner) continue;
        // Blocks move down, possibly by less than their own size, so source and target can overlap
        // and memmove is required. With 64 owned bytes, 32 free and 48 owned, the last block moves
        // from offset 96 to 64 and the free space starts at 112.
        if (entry.offset != offset) std::memmove(gPool.base + offset, gPool.base + entry.offset, entry.size);
        entry.offset = offset;
        offset += entry.size;
        entry.owner->block = kept;
        // kept never exceeds i, so this overwrites an entry that has already been copied.
        gPool.entries[kept++] = entry;
    }
    if (offset < gPool.size) gPool.entries[kept++] = {nullptr, offset, gPool.size - offset};
    gPool.entryCount = kept;
    recomputeDataPointers();
}

// Takes the new total size, not the amount to add. On failure the old pool stays as it was, since
// realloc leaves the original block intact.
bool growPool(int64_t bytes)
{
    if (bytes <= gPool.size || bytes > INT32_MAX) return false;
    auto* grown = static_cast<unsigned char*>(std::realloc(gPool.base, static_cast<size_t>(bytes)));
    if (!grown) return false;
    gPool.base = grown;
    const int32_t added = static_cast<int32_t>(bytes) - gPool.size;
    const int32_t oldSize = gPool.size;
    gPool.size = static_cast<int32_t>(bytes);
    SPoolEntry* last = gPool.entryCount > 0 ? &gPool.entries[gPool.entryCount - 1] : nullptr;
    // The added bytes join free space at the end or become a new free entry. With a full table and
    // an owned last entry, that entry takes them, so that the sizes still add up to the pool.
    if (last && !last->owner)
        last->size += added;
    else if (gPool.entryCount < kPoolEntries)
        insertEntry(gPool.entryCount, {nullptr, oldSize, added});
    else
        last->size += added;
    recomputeDataPointers();
    return true;
}

// The costs go by entry index, so they are out of date as soon as entries are inserted, removed or
// moved.
struct SPoolCosts {
    int32_t cost[kPoolEntries] = {};
    int64_t freeBytes = 0;
    int64_t evictableBytes = 0;
    int64_t lockedBytes = 0;
};

// Recent and large samples cost more to throw out; samples that may not go
// cost kLockedCost, free space nothing.
SPoolCosts poolCosts()
{
    SPoolCosts costs;
    // An owner the ring does not hold is never taken.
    for (int32_t i = 0; i < gPool.entryCount; ++i)
        if (gPool.entries[i].owner) costs.cost[i] = kLockedCost;
    if (gRingHead) {
        // The head divides its size by 10, the next sample by 11 and so on: 44100 bytes cost 4410
        // at the head but 2205 ten places further on.
        int32_t weight = 10;
        SSample* walk = gRingHead;
        do {
            // Samples on the caller's memory have no entry to price, but they still count as a
            // place in the ring.
            if (walk->block >= 0)
                costs.cost[walk->block] = walk->isLocked() ? kLockedCost : walk->bytes / weight;
            ++weight;
            walk = walk->next;
        } while (walk != gRingHead);
    }
    for (int32_t i = 0; i < gPool.entryCount; ++i) {
        const SPoolEntry& entry = gPool.entries[i];
        if (!entry.owner)
            costs.freeBytes += entry.size;
        else if (costs.cost[i] < kLockedCost)
            costs.evictableBytes += entry.size;
        else
            costs.lockedBytes += entry.size;
    }
    return costs;
}

// Frees the least recently used samples that may go until bytes are free.
void evictFromTail(int64_t bytes)
{
    int64_t freed = 0;
    while (freed < bytes && gRingHead) {
        SSample* walk = gRingHead->previous;
        SSample* victim = nullptr;
        for (;;) {
            // A sample without a block would free no pool space, so it is passed over.
            if (!walk->isLocked() && walk->block >= 0) {
                victim = walk;
                break;
            }
            if (walk == gRingHead) break;
            walk = walk->previous;
        }
        if (!victim) return;
        // The size has to be read before evictSample, which clears the block index.
        freed += gPool.entries[victim->block].size;
        evictSample(*victim);
    }
}

// Makes the run [first, end) one entry of n bytes (the excess placed as the
// rules say) and gives its index.
int32_t takeRun(int32_t first, int32_t end, int32_t n)
{
    // Locked samples must not be in the run. allocatePoolBlock sees to that, because a run has to
    // cost less than kLockedCost.
    for (int32_t i = first; i < end; ++i)
        if (SSample* owner = gPool.entries[i].owner) {
            // The sample's entry is about to be overwritten: only its record goes.
            owner->block = -1;
            gPool.entries[i].owner = nullptr;
            unlinkFromRing(*owner);
            pushFreeRecord(*owner);
        }
    int32_t total = 0;
    for (int32_t i = first; i < end; ++i) total += gPool.entries[i].size;
    // Removes from the back so that the indexes still to be removed stay valid. The first entry
    // then takes over the total size.
    for (int32_t i = end - 1; i > first; --i) removeEntry(i);
    SPoolEntry& taken = gPool.entries[first];
    taken.size = total;
    // Excess goes to a free entry right behind, or becomes one of its own from 1024 bytes if the
    // table has room. Otherwise it stays in the block: 4500 bytes taken for 4096 leave 404, too
    // few to split off.
    const int32_t excess = total - n;
    if (excess > 0) {
        if (first + 1 < gPool.entryCount && !gPool.entries[first + 1].owner) {
            gPool.entries[first + 1].offset -= excess;
            gPool.entries[first + 1].size += excess;
            taken.size = n;
        } else if (excess >= kSplitMinimum && gPool.entryCount < kPoolEntries) {
            taken.size = n;
            insertEntry(first + 1, {nullptr, taken.offset + n, excess});
        }
    }
    return first;
}

// Reads a definition file's whole text; false when it does not exist.
bool readDefinitionFile(const std::string& name, std::string& text)
{
    // The text is appended to what the string already holds, so the caller has to clear it between
    // files.
    FILE* file = kegOpenDirect("sound", name.c_str(), "rb");
    if (!file) return false;
    char buffer[512];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return true;
}

// The name without its extension, its folder kept.
std::string baseOf(const char* name)
{
    std::string base = name;
    const size_t separator = base.find_last_of("\\/");
    // A dot inside a folder name does not count: "a.b/horn" stays whole, while "a.b/horn.wav"
    // becomes "a.b/horn".
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) base.resize(dot);
    return base;
}

// The loop file: false rejects the sample.
bool readLoopFile(SSample& sample, const std::string& text)
{
    std::istringstream in(text);
    int32_t kind = 0;
    if (!(in >> kind) || kind < 0 || kind > 6) return false;
    if (kind == 0) return true;
    // These kinds give one loop as start and end, with the end exclusive in the file: "1 1000
    // 5000" loops over frames 1000 to 4999.
    if (kind == 1 || kind == 2) {
        int32_t start = 0, end = 0;
        if (!(in >> start >> end)) return false;
        sample.loopMode = kind;
        sample.loopCount = 1;
        sample.loopStarts[0] = start;
        sample.loopEnds[0] = end - 1;
    } else {
        int32_t count = 0;
        if (!(in >> count) || count < 1 || count > kMaxLoops) return false;
        // In these kinds each pair lists the end before the start, and the end is taken as it
        // stands. The count was checked first, so the arrays cannot overflow.
        for (int32_t i = 0; i < count; ++i)
            if (!(in >> sample.loopEnds[i] >> sample.loopStarts[i])) return false;
        sample.loopMode = kind <= 4 ? 1 : 2;
        sample.randomLoop = kind == 4 || kind == 6 ? 1 : 0;
        sample.loopCount = count;
    }
    const int32_t last = sample.frames - 1;
    for (int32_t i = 0; i < sample.loopCount; ++i) {
        int32_t& end = sample.loopEnds[i];
        const int32_t start = sample.loopStarts[i];
        // Ends are inclusive: an end at the frame count would read one
        // frame past the data.
        if (end <= 0 || end == sample.frames) end = last;
        if (start < 0 || start > sample.frames || end > last || start > end) return false;
        // A single loop needs at least 200 frames between start and end; lists of several loops
        // have no such minimum.
        if (sample.loopCount == 1 && end < start + 200) return false;
    }
    return true;
}

bool readVolumeFile(SSample& sample, const std::string& text)
{
    std::istringstream in(text);
    float volume = 0.0f;
    if (!(in >> volume) || !(volume >= 0.0f)) return false;
    // The file gives percent, so 80 becomes a scale of 0.8.
    sample.volumeScale = volume * 0.01f;
    return true;
}

// Gives a half-filled record (and its block) back.
SSample* reject(SSample& sample, FILE* file)
{
    if (file) std::fclose(file);
    // Works with or without a block, since releasePoolBlock frees an entry only if this sample
    // owns it. The record must not be in the ring yet, because nothing here unlinks it.
    releasePoolBlock(sample);
    pushFreeRecord(sample);
    return nullptr;
}

} // namespace

// Returns the index of an entry that has no owner yet. Until assignPoolBlock is called it counts
// as free space, so no other allocation may come between. Other samples may be evicted or moved on
// the way.
int32_t allocatePoolBlock(int32_t bytes)
{
    if (!gPool.base || bytes < 0) return -1;
    // Even an empty sample takes one block: a run of no entries would take
    // the size of the entry it starts at away from the pool.
    const int64_t n64 = std::max<int64_t>(kBlockAlign, (static_cast<int64_t>(bytes) + kBlockAlign - 1) / kBlockAlign * kBlockAlign);
    if (n64 > INT32_MAX) return -1;
    const int32_t n = static_cast<int32_t>(n64);
    // Each remedy is used at most once per request, which is what makes the loop end.
    bool compacted = false;
    bool evicted = false;
    bool grown = false;
    for (;;) {
        const SPoolCosts costs = poolCosts();
        // A run that holds a sample that may not go never qualifies.
        int64_t best = kLockedCost;
        int32_t bestFirst = -1, bestEnd = -1;
        // Tries a run from each entry and keeps the cheapest that is large enough. Free space
        // costs nothing, so a run of cost 0 cannot be beaten and ends the search.
        for (int32_t first = 0; first < gPool.entryCount && best > 0; ++first) {
            if (costs.cost[first] >= best) continue;
            int64_t cost = 0, size = 0;
            int32_t end = first;
            while (end < gPool.entryCount && cost + costs.cost[end] < best && size < n) {
                cost += costs.cost[end];
                size += gPool.entries[end].size;
                ++end;
            }
            if (size >= n && cost < best) {
                best = cost;
                bestFirst = first;
                bestEnd = end;
            }
        }
        if (bestFirst >= 0) {
            // When the best run would throw out more than a thirtieth of the pool size in cost,
            // the pool is compacted once first, since joined free space may do instead. Costs and
            // indexes are then worked out anew.
            if (best > gPool.size / 30 && !compacted) {
                compacted = true;
                compactPool();
                continue;
            }
            const int32_t index = takeRun(bestFirst, bestEnd, n);
            recomputeDataPointers();
            return index;
        }
        // There is enough room in total, but no run qualifies, for example because locked samples
        // lie between. Evicting and compacting joins the space at the end.
        if (costs.freeBytes + costs.evictableBytes >= n) {
            if (evicted) return -1;
            evicted = true;
            evictFromTail(n);
            compactPool();
            continue;
        }
        if (grown) return -1;
        grown = true;
        // This is larger than the present pool, because free and evictable bytes together were
        // just found to be less than n.
        if (!growPool(costs.lockedBytes + costs.evictableBytes + n + kGrowthSlack)) return -1;
    }
}

void assignPoolBlock(int32_t index, SSample& sample)
{
    if (index < 0 || index >= gPool.entryCount) return;
    gPool.entries[index].owner = &sample;
    sample.block = index;
    sample.data = gPool.base + gPool.entries[index].offset;
}

// The entry stays where it is and is not merged with free neighbours; takeRun or compactPool joins
// them later. Memory that belongs to the caller keeps its pointer.
void releasePoolBlock(SSample& sample)
{
    if (sample.block >= 0 && sample.block < gPool.entryCount && gPool.entries[sample.block].owner == &sample)
        gPool.entries[sample.block].owner = nullptr;
    sample.block = -1;
    if (!sample.callerOwned) sample.data = nullptr;
}

// Looking a sample up does not change its place in the ring; loadSample moves it to the head
// itself.
SSample* findCachedSample(const char* name)
{
    if (!gRingHead || !name) return nullptr;
    SSample* walk = gRingHead;
    do {
        if (sameName(walk->name, name)) return walk;
        walk = walk->next;
    } while (walk != gRingHead);
    return nullptr;
}

SSample* sampleRingHead() { return gRingHead; }

SSample* loadSample(const char* name, int32_t keep)
{
    CLibraryLockGuard guard;
    if (!guard.ok() || !gPool.base || !name || !*name) return nullptr;
    // A hit replaces the keep value and makes the sample the most recent, without opening a file.
    if (SSample* cached = findCachedSample(name)) {
        cached->keep = keep;
        unlinkFromRing(*cached);
        linkAtRingHead(*cached);
        return cached;
    }
    // Names come from vehicle, situation and sound files: they stay inside the
    // data folder.
    if (!platform::isConfinedName(name)) return nullptr;
    FILE* file = kegOpenDirect("sound", name, "rb");
    if (!file) file = kegOpenDirect(nullptr, name, "rb");
    if (!file) return nullptr;
    // The file may be handed over at a position other than 0, so header and data offsets are
    // counted from here.
    const long start = std::ftell(file);
    SWaveHeader header;
    if (start < 0 || start > INT32_MAX) {
        std::fclose(file);
        return nullptr;
    }
    if (readWaveHeader(file, static_cast<int32_t>(start), header, name) != kWaveOk) return nullptr;
    SSample* sample = takeRecord();
    if (!sample) {
        std::fclose(file);
        return nullptr;
    }
    const int32_t bytes = header.bits == 16 ? header.frames * 2 : header.frames;
    // The new record is not in the ring yet, so the eviction this call may cause cannot pick it.
    const int32_t block = allocatePoolBlock(bytes);
    if (block < 0) return reject(*sample, file);
    assignPoolBlock(block, *sample);
    sample->bits = header.bits;
    sample->frames = header.frames;
    sample->bytes = bytes;
    sample->isSigned = header.isSigned;
    sample->rate = header.rate;
    sample->filePosition = static_cast<int32_t>(start) + header.dataOffset;
    sample->keep = keep;
    std::snprintf(sample->name, sizeof sample->name, "%s", name);

    const std::string base = baseOf(name);
    std::string text;
    // A missing definition file is fine, but one that exists and cannot be read as expected
    // rejects the whole sample.
    if (readDefinitionFile(base + ".klp", text) && !readLoopFile(*sample, text)) return reject(*sample, file);
    text.clear();
    if (readDefinitionFile(base + ".vol", text) && !readVolumeFile(*sample, text)) return reject(*sample, file);

    int32_t frames = sample->frames;
    if (!keep && sample->loopMode == 0) {
        // Without keep, an unlooped sample is loaded up to 19999.8 seconds: at 22050 Hz that is
        // 440995590 frames. framesLoaded records how many were read, while frames keeps the full
        // length.
        const double streamed = std::rint(sample->rate * 9999.9 * 2);
        if (streamed < frames) frames = static_cast<int32_t>(streamed);
    }
    if (!readWaveData(file, static_cast<int32_t>(start), header.dataOffset, header.bits, header.isSigned, frames,
            sample->data))
        return reject(*sample, file);
    sample->framesLoaded = frames;
    std::fclose(file);
    // Linked last, so findCachedSample cannot return a sample whose data is incomplete.
    linkAtRingHead(*sample);
    return sample;
}

bool unloadSample(const char* name, bool stopVoices)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    SSample* sample = findCachedSample(name);
    if (!sample) return false;
    // Voices are stopped before the use count is tested, because a sample still in use is not
    // unloaded.
    if (stopVoices) stopVoicesOfSample(sample->name);
    if (sample->useCount != 0) return false;
    evictSample(*sample);
    return true;
}

// Counts pool entries, so samples on the caller's memory do not appear. An owned entry counts with
// its full size, including rounding and any excess left in it.
SPoolStats getPoolStats()
{
    SPoolStats stats;
    CLibraryLockGuard guard;
    if (!guard.ok()) return stats;
    for (int32_t i = 0; i < gPool.entryCount; ++i) {
        const SPoolEntry& entry = gPool.entries[i];
        ++stats.blocks;
        stats.bytes += entry.size;
        if (!entry.owner) {
            ++stats.freeBlocks;
            stats.freeBytes += entry.size;
        } else if (entry.owner->isLocked()) {
            ++stats.lockedBlocks;
            stats.lockedBytes += entry.size;
        } else {
            ++stats.cachedBlocks;
            stats.cachedBytes += entry.size;
        }
    }
    return stats;
}

// The data is not copied: it has to stay valid until the sample is gone from the cache, and
// releasing the sample does not free it.
bool defineSample(const char* name, int32_t bits, void* data, int32_t frames, int32_t rate)
{
    if (!name || !*name || (bits != 8 && bits != 16) || !data || frames <= 0 || rate < 4000 || rate > 60000)
        return false;
    // Keeps the byte count below from overflowing, since 16-bit data takes two bytes per frame.
    if (bits == 16 && frames > INT32_MAX / 2) return false;
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    // An existing sample of that name is replaced, with its voices stopped. If it is still in use
    // after that, the new definition is refused.
    if (findCachedSample(name) && !unloadSample(name, true)) return false;
    SSample* sample = takeRecord();
    if (!sample) return false;
    sample->bits = bits;
    sample->frames = frames;
    sample->framesLoaded = frames;
    sample->bytes = bits == 16 ? frames * 2 : frames;
    sample->data = data;
    sample->rate = rate;
    sample->isSigned = 1;
    sample->keep = 1;
    sample->callerOwned = 1;
    std::snprintf(sample->name, sizeof sample->name, "%s", name);
    linkAtRingHead(*sample);
    return true;
}

bool createPool(int32_t bytes)
{
    // The lock has to exist before the guard can take it.
    createLibraryLock();
    CLibraryLockGuard guard;
    if (!guard.ok() || bytes <= 0) return false;
    // An earlier pool goes with all its samples, including those defined on the caller's memory.
    freePool();
    gPool.base = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!gPool.base) return false;
    gPool.size = bytes;
    gPool.entryCount = 1;
    gPool.entries[0] = {nullptr, 0, bytes};
    return true;
}

void freePool()
{
    CLibraryLockGuard guard;
    // Voices are stopped before the memory they play from is freed. Resetting the records drops
    // their pointers into it.
    stopAllVoices(true);
    resetRecords();
    std::free(gPool.base);
    gPool = SSamplePool();
}

int32_t poolSize() { return gPool.size; }
int32_t poolEntryCount() { return gPool.entryCount; }
// The index is not checked and must lie between 0 and poolEntryCount() - 1. The reference shows
// whatever entry holds that place after later allocations.
const SPoolEntry& poolEntry(int32_t index) { return gPool.entries[index]; }

namespace {
// The records start free (the library state object at program start).
const bool gRecordsReady = (resetRecords(), true);
} // namespace

} // namespace MURO
