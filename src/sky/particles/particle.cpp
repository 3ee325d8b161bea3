/*
 * Moves, ages and draws single particles as screen pixels or camera-facing squares. Simulate
 * advances one frame and may request removal, but does not delete the object itself. DrawAt
 * chooses between pixel and square; the textured subclass overrides it and reuses DrawSquare.
 * Storage comes from fixed pools through the class operators new and delete.
 */
#include "sky/particles/particle.h"

#include <algorithm>
#include <cmath>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/math_util.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_buffer.h"
#include "sky/particles/particle_pool.h"

namespace {

constexpr uint32_t kGestaltParticle = 0x001;
constexpr int32_t kFlatDepthFacet = MRGL_ZFACET;
constexpr int32_t kTexturedFacet = MRGL_FACET_TMAP;
// A luminous particle smaller than this on screen is drawn as a point.
constexpr int32_t kLeastSquarePixels = 2;
constexpr int32_t kParticleOne = 65536;

int32_t channel(int value) { return std::clamp(value, 0, 255); }

// Adds a frame time to a 1/65536 s counter that must not wrap.
int32_t advanced(int32_t value, int32_t dt)
{
    // The sum is made in 64 bits and then held at the limits. A counter at 2147483647 stays there
    // instead of turning negative and making an old particle young.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + dt, INT32_MIN, INT32_MAX));
}

}  // namespace

// The spread is centred on a: with a 10 and s 4 the result runs from 8 to 12.
double RandomSpread(double a, double s) { return a + (RandomFraction() - 0.5) * s; }

int32_t roundToInt32(double x) { return TruncateToInt32(std::rint(x)); }

CParticle::CParticle() { SetGestalt(kGestaltParticle); }

// The world object's destructor takes the particle out of the situation.
CParticle::~CParticle() = default;

// Because this operator is noexcept, a null from the pool makes the new expression skip the
// constructor and yield null. Callers such as Clone must test for it.
void* CParticle::operator new(size_t) noexcept { return particlePool().Take(); }
void CParticle::operator delete(void* object) noexcept { particlePool().Free(object); }

CWorldObject* CParticle::Clone() const
{
    auto* copy = new CParticle;
    if (copy) *copy = *this;
    return copy;
}

void CParticle::SetVelocity(int x, int y, int z) { mVelocity = SVector(x, y, z); }

void CParticle::SetColour(int red, int green, int blue)
{
    mRed = red;
    mGreen = green;
    mBlue = blue;
    UpdateColourIndex();
}

void CParticle::UpdateColourIndex()
{
    // The channels are clamped only for the lookup; the stored colour may lie outside 0..255.
    mColourIndex = gColorMap[colorMapIndex(channel(mRed), channel(mGreen), channel(mBlue))];
}

CParticle& CParticle::operator=(const CParticle& other)
{
    if (this == &other) return *this;
    CopyFrom(other);
    mPosition = other.mPosition;
    // Age and frame count are copied as well, so a clone continues at the same point of its life
    // rather than starting anew.
    mVelocity = other.mVelocity;
    mAge = other.mAge;
    mLifespan = other.mLifespan;
    mFacet = other.mFacet;
    mSize = other.mSize;
    mColourIndex = other.mColourIndex;
    mRed = other.mRed;
    mGreen = other.mGreen;
    mBlue = other.mBlue;
    mLuminous = other.mLuminous;
    mUserValue = other.mUserValue;
    mFrameCount = other.mFrameCount;
    mFrameLimit = other.mFrameLimit;
    return *this;
}

void CParticle::Simulate()
{
    // The order matters: PrepareStep may change colour or velocity, so the colour index and the
    // move come after it. A removal requested by Age does not stop the remaining steps.
    Age();
    PrepareStep();
    UpdateColourIndex();
    Move();
}

void CParticle::Age()
{
    if (mLifespan > 0) {
        mAge = advanced(mAge, gFrameTime);
        if (mAge > mLifespan) RequestRemoval();
    }
    const int32_t count = mFrameCount;
    mFrameCount = advanced(mFrameCount, 1);
    // The count is compared as it was before this frame. With a limit of 3, calls at counts 0, 1
    // and 2 pass and the fourth requests removal. A limit of 0 means none.
    if (mFrameLimit > 0 && count >= mFrameLimit) RequestRemoval();
}

// The velocity is held in 1/256 ft a second but moved as feet: a particle
// covers 256 ft a second for each unit of speed its descriptor gives.
void CParticle::Move() { mPosition = mPosition.OffsetBy(mVelocity * (gFrameTime / static_cast<double>(kParticleOne))); }

void CParticle::DrawAt()
{
    // Size on screen matters only for luminous particles; others in square mode stay squares
    // however small they become.
    const bool point = mFacet == 0 || (mLuminous && projectedHeight(mSize) < kLeastSquarePixels);
    if (!point) {
        DrawSquare(false);
        return;
    }
    if (!gLatLon) return;
    const EngineVertex* vertex = gLatLon->TransformFromPosition(0, mPosition);
    if (!vertex || (static_cast<uint32_t>(vertex->sx) & kClipFlagged) || vertex->z <= 0) return;
    const int32_t x = vertex->sx >> 16;
    const int32_t y = vertex->sy >> 16;
    // The pixel is written directly into the frame, so its position is checked against the frame
    // size here.
    if (x < 0 || y < 0 || x >= gFrameBuffer.xSize || y >= gFrameBuffer.ySize) return;
    // Repeats the palette index in all four bytes: 0x2A becomes 0x2A2A2A2A.
    gColor = 0x01010101u * static_cast<uint32_t>(mColourIndex & 255);
    putPixel(x, y);
}

void CParticle::DrawSquare(bool textured)
{
    // Turned as the view is, the square's -z face looks at the camera.
    pushMatrix(gViewPitch, 0, gViewHeading, 0, 0, 0);
    // mSize is the full side in 1/256 ft, so 256 gives a half side of 0.5 ft.
    const double half = mSize / 512.0;  // feet
    const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i) setVertexFromVector(i, corners[i][0], corners[i][1], 0.0);
    // Palette indices are fixed colours: model colours number only sixteen.
    gCurrentColour = -mColourIndex;
    if (textured) {
        static constexpr int32_t kTexels[4][2] = {{4, 4}, {251, 4}, {251, 251}, {4, 251}};
        // Six header words, then vertex index, u and v for each corner, and one word for the
        // terminator. Words 2 to 5 hold the facet's plane.
        int32_t record[6 + 3 * 4 + 1] = {kTexturedFacet, 4, 0, 0, -(kParticleOne - 1), 0};
        for (int i = 0; i < 4; ++i) {
            record[6 + 3 * i] = i;
            record[7 + 3 * i] = kTexels[i][0] * kParticleOne;
            record[8 + 3 * i] = kTexels[i][1] * kParticleOne;
        }
        record[6 + 3 * 4] = MRGL_RETURN;
        drawMrgl(record);
    } else {
        int32_t record[6 + 4 + 1] = {kFlatDepthFacet, 4, 0, 0, -(kParticleOne - 1), 0, 0, 1, 2, 3, MRGL_RETURN};
        drawMrgl(record);
    }
    // Balances the push above, so the caller's object frame is current again.
    popMatrix();
}

// A facet effect has more members than a plain particle and so needs slots from its own pool; the
// inherited operators would take one sized for the base.
void* CFacetEffect::operator new(size_t) noexcept { return facetEffectPool().Take(); }
void CFacetEffect::operator delete(void* object) noexcept { facetEffectPool().Free(object); }

CWorldObject* CFacetEffect::Clone() const
{
    auto* copy = new CFacetEffect;
    if (copy) *copy = *this;
    return copy;
}

void CFacetEffect::SetTexture(const char* name)
{
    mTexture = name;
    mTextureRecord.setName(name);
}

CFacetEffect& CFacetEffect::operator=(const CFacetEffect& other)
{
    if (this == &other) return *this;
    // The qualified call copies the base fields without virtual dispatch. The texture is then set
    // again by name, which keeps the string and the texture record in step.
    CParticle::operator=(other);
    SetTexture(other.mTexture.getText());
    return *this;
}

void CFacetEffect::DrawAt()
{
    // The record built by DrawSquare names no texture, so the selection must come first.
    mTextureRecord.select();
    DrawSquare(true);
}
