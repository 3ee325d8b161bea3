#pragma once
// CParticleGenerator: a world object that emits particles at a rate from its
// descriptor, steps, ages and draws them, and leaves once its lifespan has
// passed and its particles have died. CFacetEffectGenerator emits textured
// facet effects. Both come from fixed pools through the object factory.
#include <cstddef>
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_object.h"
#include "sky/particles/particle.h"
#include "sky/particles/particle_descriptor.h"

// What a generator is set up with: its place and, in seconds, its lifespan,
// its stop time (0 never) and its rate per second; at most `maximum` live
// particles (0 no limit).
struct SParticleGeneratorSetup {
    SPosition position;
    double lifespan = 0.0;
    double stopTime = 0.0;
    double rate = 0.0;
    int32_t maximum = 0;
};

class CParticleGenerator : public CWorldObject {
public:
    CParticleGenerator();
    // Deletes every particle and the list.
    ~CParticleGenerator() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    // Draws every particle at its own place; the drawing origin is left at the generator.
    virtual void DrawAt();
    void DrawModel() override { DrawAt(); }
    void Simulate() override;
    virtual void InitParticle(CParticle& particle);
    virtual void SetUp(const SParticleGeneratorSetup& setup, const SParticleDescriptor& descriptor);
    virtual CParticleGenerator& operator=(const CParticleGenerator& other);

    const SParticleDescriptor& GetDescriptor() const { return mDescriptor; }
    const CParticleList* GetParticles() const { return mParticles; }
    int32_t GetParticleCount() const { return mParticleCount; }
    int32_t GetCreationRate() const { return mCreationRate; }
    int32_t GetCreationTimer() const { return mCreationTimer; }
    int32_t GetLifespan() const { return mLifespan; }
    int32_t GetAge() const { return mAge; }
    int32_t GetStopTime() const { return mStopTime; }
    int32_t GetMaximum() const { return mMaximum; }
    const SVector& GetVelocity() const { return mVelocity; }

protected:
    SVector mVelocity;
    CParticle* mLastParticle = nullptr;
    CParticleList* mParticles = nullptr;
    int32_t mCreationRate = 0;   // 16.16 particles a second
    int32_t mCreationTimer = 0;  // 1/65536 s
    int32_t mLifespan = 0;       // 1/65536 s
    int32_t mAge = 0;            // 1/65536 s
    int32_t mStopTime = 0;       // 1/65536 s; 0 never
    int32_t mParticleCount = 0;
    int32_t mMaximum = 0;        // 0 no limit
    SParticleDescriptor mDescriptor;
};

class CFacetEffectGenerator : public CParticleGenerator {
public:
    CFacetEffectGenerator() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    CWorldObject* Clone() const override;
    void InitParticle(CParticle& particle) override;
    virtual void SetUp(const char* texture, const SParticleGeneratorSetup& setup, const SParticleDescriptor& descriptor);
    using CParticleGenerator::SetUp;
    CParticleGenerator& operator=(const CParticleGenerator& other) override;
    virtual CFacetEffectGenerator& operator=(const CFacetEffectGenerator& other);
    const VRKStr& GetTexture() const { return mTexture; }

private:
    VRKStr mTexture;
};
