/*
 * Emits particles over time and owns them until they die. Each Simulate call steps the living
 * particles, deletes those that ask to go, checks the count against the list, and then turns the
 * time gathered since the last batch into new particles, which the object factory makes and
 * InitParticle starts from the descriptor. SetUp or a stream read has to supply the settings
 * first. mParticleCount must change with each add to or removal from mParticles, or the next step
 * raises an error. The facet variant runs the same cycle and adds a texture.
 */
#include "sky/particles/particle_generator.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "sky/particles/particle_pool.h"

namespace {

constexpr uint32_t kGestaltGenerator = 0x001 | 0x002;
// One in 16.16 fixed point: a rate of 2.5 a second is stored as 163840.
constexpr double kParticleGeneratorOne = 65536.0;
constexpr double kFullTurn = 6.283;
constexpr const char* kSource = "core/PARTICLE";

// Adds a time step but stops at the int32 limits instead of wrapping. In units of 1/65536 second
// the limit is 32768 seconds, about nine hours; a wrapped age would turn negative and fall below
// the stop time and lifespan again.
int32_t particleGeneratorAdvanced(int32_t value, int32_t dt)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + dt, INT32_MIN, INT32_MAX));
}

// The vector at unit length; a zero vector stays zero.
SVector unit(const SVector& v)
{
    const double length = v.Length();
    return length > 0.0 ? v / length : SVector();
}

// The components are drawn z first, then y, then x: the order the stored
// effects were made with (a compiler may evaluate arguments in any order).
SVector randomDirection()
{
    const double z = RandomSpread(0.0, 1.0);
    const double y = RandomSpread(0.0, 1.0);
    const double x = RandomSpread(0.0, 1.0);
    return unit(SVector(x, y, z));
}

}  // namespace

CParticleGenerator::CParticleGenerator() { SetGestalt(kGestaltGenerator); }

CParticleGenerator::~CParticleGenerator() { delete mParticles; }

// Ignores the size because a slot holds exactly one CParticleGenerator; a larger derived class
// needs its own pair of operators, as CFacetEffectGenerator has. Since this is noexcept, a null
// from a full pool makes the new expression yield null without running the constructor.
void* CParticleGenerator::operator new(size_t) noexcept { return particleGeneratorPool().Take(); }
void CParticleGenerator::operator delete(void* object) noexcept { particleGeneratorPool().Free(object); }

int CParticleGenerator::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vel_':
        stream.ReadVector(mVelocity);
        return kTagHandled;
    case 'crte':
        stream.ReadInt(mCreationRate);
        return kTagHandled;
    case 'pttm':
        stream.ReadInt(mCreationTimer);
        return kTagHandled;
    // A fixed-point integer, unlike the descriptor's own 'life', which holds two doubles.
    case 'life':
        stream.ReadInt(mLifespan);
        return kTagHandled;
    case 'aget':
        stream.ReadInt(mAge);
        return kTagHandled;
    case 'stop':
        stream.ReadInt(mStopTime);
        return kTagHandled;
    case 'pcnt': {
        // The particles are not written with their generator: one read from a
        // file has none, and its count must match its empty list.
        int32_t saved = 0;
        stream.ReadInt(saved);
        return kTagHandled;
    }
    case 'maxp':
        stream.ReadInt(mMaximum);
        return kTagHandled;
    case 'ptds':
        mDescriptor.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CWorldObject::ReadTag(tag, stream);
    }
}

void CParticleGenerator::WriteTags(CStream& stream)
{
    if (stream.GetStreamTag().getCode() == kSituationStream) {
        stream.WriteTag('vel_', "---- velocity ----");
        stream.WriteVector(mVelocity);
        stream.WriteTag('crte', "---- creation rate ----");
        stream.WriteInt(mCreationRate);
        stream.WriteTag('pttm', "---- particle timer ----");
        stream.WriteInt(mCreationTimer);
        stream.WriteTag('life', "---- lifespan ----");
        stream.WriteInt(mLifespan);
        stream.WriteTag('aget', "---- age timer ----");
        stream.WriteInt(mAge);
        stream.WriteTag('stop', "---- stop time ----");
        stream.WriteInt(mStopTime);
        stream.WriteTag('pcnt', "---- particle count ----");
        stream.WriteInt(mParticleCount);
        stream.WriteTag('maxp', "---- max particles ----");
        stream.WriteInt(mMaximum);
        stream.WriteTag('ptds', "---- particle descriptor ----");
        mDescriptor.WriteObject(stream);
    }
    CWorldObject::WriteTags(stream);
}

CWorldObject* CParticleGenerator::Clone() const
{
    auto* copy = new CParticleGenerator;
    if (copy) *copy = *this;
    return copy;
}

CParticleGenerator& CParticleGenerator::operator=(const CParticleGenerator& other)
{
    if (this == &other) return *this;
    CopyFrom(other);
    mVelocity = other.mVelocity;
    mCreationRate = other.mCreationRate;
    mCreationTimer = other.mCreationTimer;
    mLifespan = other.mLifespan;
    mAge = other.mAge;
    mStopTime = other.mStopTime;
    mMaximum = other.mMaximum;
    mDescriptor = other.mDescriptor;
    // The count restarts at zero with the old list gone, so it follows the new list even if
    // copying stops early or the list cannot be allocated.
    delete mParticles;
    mParticles = nullptr;
    mLastParticle = nullptr;
    mParticleCount = 0;
    if (!other.mParticles) return *this;
    mParticles = new (std::nothrow) CParticleList;
    if (!mParticles) raiseException("No memory to equate particle generators", gMsgOutOfMemory, kSource, __LINE__);
    CParticleIter walk(*other.mParticles);
    while (CParticle* particle = walk.next()) {
        // A full pool copies fewer particles; the count is what was copied.
        auto* copy = static_cast<CParticle*>(particle->Clone());
        if (!copy) break;
        mParticles->add(copy);
        mLastParticle = copy;
        ++mParticleCount;
    }
    return *this;
}

void CParticleGenerator::SetUp(const SParticleGeneratorSetup& setup, const SParticleDescriptor& descriptor)
{
    mAge = 0;
    mCreationTimer = 0;
    // Any list stays with whoever holds it.
    mParticles = nullptr;
    mLastParticle = nullptr;
    mStopTime = 0;
    mPosition = setup.position;
    mLifespan = roundToInt32(setup.lifespan * kParticleGeneratorOne);
    mStopTime = roundToInt32(setup.stopTime * kParticleGeneratorOne);
    mCreationRate = roundToInt32(setup.rate * kParticleGeneratorOne);
    mMaximum = setup.maximum;
    mDescriptor = descriptor;
    // Has to follow the copy, which would overwrite it: particles start at the generator's place,
    // not at the point the caller's descriptor holds.
    mDescriptor.emissionPoint = mPosition;
}

void CParticleGenerator::Simulate()
{
    const int32_t dt = gFrameTime;
    if (mParticles) {
        CParticleIter walk(*mParticles);
        while (CParticle* particle = walk.next()) {
            particle->Simulate();
            if (!particle->IsRemoveRequested()) continue;
            // Unlinked before it is deleted, so that neither the list nor mLastParticle keeps a
            // dead pointer.
            mParticles->remove(particle);
            if (mLastParticle == particle) mLastParticle = nullptr;
            delete particle;
            --mParticleCount;
        }
    }
    const int32_t listed = mParticles ? mParticles->count() : 0;
    if (mParticleCount < 0)
        raiseException("Particle generator's count is negative", gMsgInternalError, kSource, __LINE__);
    if (mParticleCount != listed)
        raiseException("Particle list and particle count don't match", gMsgInternalError, kSource, __LINE__);
    if (mParticles && listed == 0) {
        delete mParticles;
        mParticles = nullptr;
    }

    // Only the stop time ends creation; the lifespan is tested only for removal below.
    if (mStopTime == 0 || mAge < mStopTime) {
        mCreationTimer = particleGeneratorAdvanced(mCreationTimer, dt);
        // Time in 1/65536 second times a 16.16 rate has 32 fraction bits, so the shift leaves
        // whole particles. At 10 a second (655360), a timer of 6554 gives 4295229440, just over
        // 2^32, so one is due; 6553 gives none and the timer keeps growing. The product of two
        // int32 values fits in 64 bits.
        const int64_t due = (int64_t{mCreationTimer} * mCreationRate) >> 32;
        if (due > 0) {
            for (int64_t made = 0; made < due && (mMaximum == 0 || mParticleCount < mMaximum); ++made) {
                // The descriptor's type picks the class among those registered by
                // installParticleTypes. With no factory, a null result or an object that is not a
                // particle, the batch ends without an error.
                CStreamableObject* object = gInstance ? gInstance->CreateInstance('ptcl', mDescriptor.type) : nullptr;
                auto* particle = dynamic_cast<CParticle*>(object);
                if (!particle) {
                    delete object;
                    break;
                }
                InitParticle(*particle);
                if (!mParticles) mParticles = new (std::nothrow) CParticleList;
                if (!mParticles) {
                    delete particle;
                    break;
                }
                mParticles->add(particle);
                mLastParticle = particle;
                ++mParticleCount;
            }
            // Reset even when the maximum or a failed creation cut the batch short, so missed
            // particles are not made up later in a burst.
            mCreationTimer = 0;
        }
    }

    mAge = particleGeneratorAdvanced(mAge, dt);
    // Waits for the last particle, since deleting the generator deletes its particles too. As the
    // age stops at INT32_MAX, a lifespan of that value does not run out.
    if (mAge > mLifespan && mParticleCount == 0) RequestRemoval();
}

void CParticleGenerator::InitParticle(CParticle& particle)
{
    const SParticleDescriptor& d = mDescriptor;
    d.CheckMethods();
    // Stays zero for a point start, so the radial method below gives such particles no velocity.
    SVector direction;
    SPosition start = d.emissionPoint;
    if (d.positionMethod == SParticleDescriptor::kPositionSphere) {
        direction = randomDirection();
        start = start.OffsetBy(direction * RandomSpread(d.sphereRadius, d.sphereRadius));
    } else if (d.positionMethod == SParticleDescriptor::kPositionCircle) {
        const SVector& n = d.circleNormal;
        // The dot product of n and v is set to zero through a component of n that is not zero:
        // with n (1, 2, 0) and v.y 0.5, v.x becomes -(2 * 0.5 + 0) / 1 = -1, and -1 + 1 = 0.
        // CheckMethods has ruled out a zero normal, so the last branch can divide by n.z.
        SVector v = randomDirection();
        // Made perpendicular to the normal by solving for one component.
        if (n.x != 0.0)
            v.x = -(n.y * v.y + n.z * v.z) / n.x;
        else if (n.y != 0.0)
            v.y = -(n.x * v.x + n.z * v.z) / n.y;
        else
            v.z = -(n.x * v.x + n.y * v.y) / n.z;
        // Perpendicular to both n and v, so v and w span the circle's plane and a mix of them
        // stays in it.
        const SVector w = n.Cross(v);
        // v's share is drawn before w's, as the stored effects were made.
        const double alongV = RandomSpread(0.0, 1.0);
        const double alongW = RandomSpread(0.0, 1.0);
        direction = unit(w * alongW + v * alongV);
        start = start.OffsetBy(direction * RandomSpread(d.circleRadius / 2.0, d.circleRadius / 2.0));
    }
    particle.SetPosition(start);

    // Velocities are handed over as integers scaled by 256, which keeps fractions: a speed of 1.5
    // becomes 384.
    const double speed = RandomSpread(d.speed, d.speedSpread) * 256.0;
    SVector velocity;
    if (d.velocityMethod == SParticleDescriptor::kVelocityRadial) {
        velocity = direction * speed;
    } else if (d.positionMethod == SParticleDescriptor::kPositionCircle) {
        // Each particle leans from the axis along its own start direction, with no further random
        // draw.
        velocity = unit(d.coneAxis + direction * std::sin(d.coneAngle)) * speed;
    } else {
        const SVector a = unit(d.coneAxis);
        // Zero for a vertical axis, which has no heading: a heading drawn within the cone angle
        // would not go all round it, so the other branch draws a tilt and a full turn. A zero axis
        // also ends up there and counts as straight up.
        const double horizontal = std::sqrt(a.x * a.x + a.z * a.z);
        if (horizontal != 0.0) {
            const double pitch = RandomSpread(SafeAsin(-a.y), d.coneAngle);
            // The heading from both horizontal parts: an arcsine of x alone
            // would turn every southward axis north.
            const double heading = RandomSpread(std::atan2(a.x, a.z), d.coneAngle);
            // With no spread the axis comes back: (0, 0.6, 0.8) gives sin(pitch) -0.6, cos(pitch)
            // 0.8 and heading 0.
            velocity = SVector(std::sin(heading) * std::cos(pitch), -std::sin(pitch), std::cos(heading) * std::cos(pitch));
        } else {
            const double tilt = RandomSpread(0.0, d.coneAngle);
            const double turn = RandomSpread(0.0, kFullTurn);
            // A downward axis builds its cone round straight down.
            const double up = a.y < 0.0 ? -1.0 : 1.0;
            velocity = SVector(std::sin(tilt) * std::sin(turn), up * std::cos(tilt), std::sin(tilt) * std::cos(turn));
        }
        velocity = velocity * speed;
    }
    particle.SetVelocity(roundToInt32(velocity.x), roundToInt32(velocity.y), roundToInt32(velocity.z));
    particle.SetLifespan(roundToInt32(RandomSpread(d.lifespan, d.lifespanSpread) * kParticleGeneratorOne));
    particle.SetColour(d.red, d.green, d.blue);
    if (d.luminous) particle.SetLuminous(d.luminous);
    if (d.facet)
        particle.SetFacetMode(d.facetSize);
    else
        particle.SetPointMode();
}

void CParticleGenerator::DrawAt()
{
    if (!mParticles || !gLatLon) return;
    CParticleIter walk(*mParticles);
    while (CParticle* particle = walk.next()) {
        gLatLon->SetEyePosition(particle->GetPosition());
        particle->DrawAt();
    }
    gLatLon->SetEyePosition(mPosition);
}

void* CFacetEffectGenerator::operator new(size_t) noexcept { return facetEffectGeneratorPool().Take(); }
void CFacetEffectGenerator::operator delete(void* object) noexcept { facetEffectGeneratorPool().Free(object); }

CWorldObject* CFacetEffectGenerator::Clone() const
{
    auto* copy = new CFacetEffectGenerator;
    if (copy) *copy = *this;
    return copy;
}

void CFacetEffectGenerator::InitParticle(CParticle& particle)
{
    // The type is tested because a descriptor of type 'ptcl' makes this generator emit plain
    // particles, which take no texture.
    CParticleGenerator::InitParticle(particle);
    if (auto* effect = dynamic_cast<CFacetEffect*>(&particle)) effect->SetTexture(mTexture.getText());
}

void CFacetEffectGenerator::SetUp(
    const char* texture, const SParticleGeneratorSetup& setup, const SParticleDescriptor& descriptor)
{
    mTexture = texture;
    CParticleGenerator::SetUp(setup, descriptor);
}

CParticleGenerator& CFacetEffectGenerator::operator=(const CParticleGenerator& other)
{
    // Assignment through the base type lands here. A facet generator behind the reference goes to
    // the overload that copies the texture too; another kind leaves the present texture in place.
    if (const auto* facets = dynamic_cast<const CFacetEffectGenerator*>(&other)) return *this = *facets;
    return CParticleGenerator::operator=(other);
}

CFacetEffectGenerator& CFacetEffectGenerator::operator=(const CFacetEffectGenerator& other)
{
    if (this == &other) return *this;
    // Named with its class so that the call is not virtual; a virtual one would return to the
    // override above and recurse without end.
    CParticleGenerator::operator=(other);
    mTexture = other.mTexture;
    return *this;
}
