/*
 * Hands out and takes back fixed slots for particles and their generators. The generators'
 * operator new and delete call Take and Free on the pool of their class, so a full pool shows up
 * as a null object and not as an exception. installParticleTypes registers the creators and pool
 * resets, and has to run before the factory is asked for these types.
 */
#include "sky/particles/particle_pool.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "sky/particles/particle.h"
#include "sky/particles/particle_generator.h"

// The search begins at the slot handed out last, not the one after it, so that slot is reused at
// once if it has been freed. With three slots, 2 last and still taken and 0 free, it tries 2, then
// (2 + 1) % 3 = 0.
void* CParticlePoolBase::Take()
{
    if (mCount == 0) return nullptr;
    size_t slot = mLast % mCount;
    for (size_t tried = 0; tried < mCount; ++tried, slot = (slot + 1) % mCount) {
        if (mInUse[slot]) continue;
        mInUse[slot] = 1;
        mLast = slot;
        return mStorage + slot * mSlotSize;
    }
    return nullptr;
}

// True only for the exact start of a slot: with 64-byte slots, an address 130 bytes in leaves a
// remainder of 2 and is refused. Whether the slot is taken is not tested.
bool CParticlePoolBase::Holds(const void* object) const
{
    const auto* at = static_cast<const unsigned char*>(object);
    if (at < mStorage || at >= mStorage + mCount * mSlotSize) return false;
    return (static_cast<size_t>(at - mStorage) % mSlotSize) == 0;
}

void CParticlePoolBase::Free(void* object)
{
    if (!object) return;
    if (!Holds(object)) {
        // Freeing happens inside a delete, which must not throw: the error is reported.
        try {
            raiseException("Bad pointer passed to CParticle::delete", gMsgUnexpectedError, "core/PARTICLE", __LINE__);
        } catch (VRK_WinException& error) {
            reportWinException(error);
        }
        return;
    }
    mInUse[static_cast<size_t>(static_cast<unsigned char*>(object) - mStorage) / mSlotSize] = 0;
}

// The situation resets the pools before it deletes its objects, and keeps
// them on some resets: a slot whose object still lives stays taken (deleting
// the object frees it), or a new object would be built over a live one.
void CParticlePoolBase::Reset() { mLast = 0; }

size_t CParticlePoolBase::InUse() const
{
    size_t used = 0;
    for (size_t i = 0; i < mCount; ++i) used += mInUse[i] != 0;
    return used;
}

CParticlePoolBase& particlePool()
{
    // Built on first use. A class's sizeof is a multiple of its alignment, so each slot in the
    // aligned array starts at a proper address for it.
    static CParticlePool<sizeof(CParticle), kParticlePoolSize> pool;
    return pool;
}

CParticlePoolBase& particleGeneratorPool()
{
    static CParticlePool<sizeof(CParticleGenerator), kParticleGeneratorPoolSize> pool;
    return pool;
}

CParticlePoolBase& facetEffectPool()
{
    static CParticlePool<sizeof(CFacetEffect), kFacetEffectPoolSize> pool;
    return pool;
}

CParticlePoolBase& facetEffectGeneratorPool()
{
    static CParticlePool<sizeof(CFacetEffectGenerator), kFacetEffectGeneratorPoolSize> pool;
    return pool;
}

void installParticleTypes()
{
    // The first code has to match the one Simulate passes to CreateInstance, the second the
    // descriptor's type.
    setTypeCreator('ptcl', 'ptcl', []() -> CStreamableObject* { return new CParticle; });
    setTypeCreator('ptcl', 'fcte', []() -> CStreamableObject* { return new CFacetEffect; });
    setTypeCreator('wobj', 'pgen', []() -> CStreamableObject* { return new CParticleGenerator; });
    setTypeCreator('wobj', 'fctg', []() -> CStreamableObject* { return new CFacetEffectGenerator; });
    setParticlePoolReset(EParticlePool::kParticles, [] { particlePool().Reset(); });
    setParticlePoolReset(EParticlePool::kParticleGenerators, [] { particleGeneratorPool().Reset(); });
    setParticlePoolReset(EParticlePool::kFacetEffects, [] { facetEffectPool().Reset(); });
    setParticlePoolReset(EParticlePool::kFacetEffectGenerators, [] { facetEffectGeneratorPool().Reset(); });
}
