#pragma once
// CParticle: one short-lived point or square a generator emits, moving at a
// fixed velocity and ageing until its lifespan passes. CFacetEffect is the
// same with a textured square. Both come from fixed pools.
#include <cstddef>
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "render/images/texture_record.h"
#include "scenery/objects/world_object.h"

class CParticle : public CWorldObject {
public:
    CParticle();
    ~CParticle() override;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    CWorldObject* Clone() const override;
    virtual void DrawAt();
    void DrawModel() override { DrawAt(); }
    void Simulate() override;

    virtual void SetPosition(const SPosition& position) { mPosition = position; }
    virtual void SetVelocity(int x, int y, int z);
    virtual void SetLifespan(int lifespan) { mLifespan = lifespan; }
    // Stores the colour (0..255 each) and its index in the colour cube.
    virtual void SetColour(int red, int green, int blue);
    virtual void SetLuminous(int luminous) { mLuminous = luminous; }
    virtual void SetUserValue(int value) { mUserValue = value; }
    virtual void SetPointMode() { mFacet = 0; }
    // The size is kept as it was: a square is drawn at the particle's own size.
    virtual void SetFacetMode(int) { mFacet = 1; }
    virtual bool IsRemoveRequested() const { return IsRemovePending(); }
    virtual CParticle& operator=(const CParticle& other);
    // A step between ageing and the colour, for particles that change on their way.
    virtual int PrepareStep() { return 0; }
    virtual void UpdateColourIndex();
    virtual void Age();
    virtual void Move();

    const SVector& GetVelocity() const { return mVelocity; }
    int32_t GetAge() const { return mAge; }
    int32_t GetLifespan() const { return mLifespan; }
    int32_t GetFacet() const { return mFacet; }
    int32_t GetSize() const { return mSize; }
    int32_t GetColourIndex() const { return mColourIndex; }
    int32_t GetLuminous() const { return mLuminous; }
    void SetFrameLimit(int32_t limit) { mFrameLimit = limit; }

protected:
    // The square of side mSize facing the camera, as a flat depth-tested
    // facet (or, textured, with the selected texture).
    void DrawSquare(bool textured);

    SVector mVelocity;         // 1/256 ft per second
    int32_t mAge = 0;          // 1/65536 s
    int32_t mLifespan = 0;     // 1/65536 s; 0 = unlimited
    int32_t mFacet = 0;        // 0 point, 1 square
    int32_t mSize = 256;       // 1/256 ft
    int32_t mColourIndex = 0;  // palette index
    int32_t mRed = 0, mGreen = 0, mBlue = 0;
    int32_t mLuminous = 0;
    int32_t mUserValue = 0;
    int32_t mFrameCount = 0, mFrameLimit = 0;
};

class CFacetEffect : public CParticle {
public:
    CFacetEffect() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    CWorldObject* Clone() const override;
    void DrawAt() override;
    virtual void SetTexture(const char* name);
    virtual CFacetEffect& operator=(const CFacetEffect& other);
    CParticle& operator=(const CParticle& other) override { return CParticle::operator=(other); }
    const VRKStr& GetTexture() const { return mTexture; }

private:
    VRKStr mTexture;
    CTextureRecord mTextureRecord;
};

// The particles of a generator: deleting the list deletes them unless it is a
// reference list.
class CParticleList : public DSTypedList<CParticle> {
public:
    explicit CParticleList(bool referenceList = false) : DSTypedList<CParticle>(referenceList) { }
};
using CParticleIter = DSTypedIterator<CParticle>;

// The engine's particle random spread: a + (r / 32767 - 0.5) s, r from the
// runtime's random numbers.
double RandomSpread(double a, double s);
// rint(x) held in the 32-bit range (NaN gives 0), for values from data.
int32_t roundToInt32(double x);
