#pragma once
// The fixed pools the particle classes take their objects from: no heap
// allocation per particle. Each pool is room for Count objects with one
// in-use byte a slot and the index of the slot handed out last.
#include <cstddef>
#include <cstdint>

class CParticlePoolBase {
public:
    CParticlePoolBase(unsigned char* storage, uint8_t* inUse, size_t slotSize, size_t count)
        : mStorage(storage), mInUse(inUse), mSlotSize(slotSize), mCount(count)
    {
    }
    // A free slot, searched in a ring from the last one handed out; null when
    // the pool is full.
    void* Take();
    // Frees the slot of an object of this pool; an address outside it is
    // reported ("Bad pointer passed to CParticle::delete") and nothing is freed.
    void Free(void* object);
    // A fresh world: the search starts again at the first slot.
    void Reset();
    size_t InUse() const;
    size_t Capacity() const { return mCount; }
    bool Holds(const void* object) const;

private:
    unsigned char* mStorage;
    uint8_t* mInUse;
    size_t mSlotSize;
    size_t mCount;
    size_t mLast = 0;
};

template <size_t SlotSize, size_t Count>
class CParticlePool : public CParticlePoolBase {
public:
    CParticlePool() : CParticlePoolBase(&mSlots[0][0], mFlags, SlotSize, Count) { }

private:
    alignas(std::max_align_t) unsigned char mSlots[Count][SlotSize] = {};
    uint8_t mFlags[Count] = {};
};

// The pools of the four classes: 500 particles, 50 particle generators, 100
// facet effects and 50 facet-effect generators.
inline constexpr size_t kParticlePoolSize = 500;
inline constexpr size_t kParticleGeneratorPoolSize = 50;
inline constexpr size_t kFacetEffectPoolSize = 100;
inline constexpr size_t kFacetEffectGeneratorPoolSize = 50;
CParticlePoolBase& particlePool();
CParticlePoolBase& particleGeneratorPool();
CParticlePoolBase& facetEffectPool();
CParticlePoolBase& facetEffectGeneratorPool();

// Gives the factory the four classes and the resets of their pools.
void installParticleTypes();
