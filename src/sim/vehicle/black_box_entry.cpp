/*
 * Turns a motion snapshot into bytes and back, and blends two of them into a third. The recorder
 * calls Write and Read on a stream bounded to the entry's GetSize bytes, then Interpolate on the
 * two entries around a replay time.
 */
#include "sim/vehicle/black_box_entry.h"

#include "foundation/streams/tagged_stream.h"

void CBlackBoxBasicEntry::Write(CStream& stream) const
{
    // Read must take the fields in exactly this order. A new field goes into both, and the
    // encoding must stay within kSize, where the recorder's stream ends.
    stream.WriteTagValue(tag);
    stream.WritePosition(cgPosition);
    stream.WriteVector(velocity);
    stream.WritePosition(modelPosition);
    stream.WriteVector(angles);
    stream.WriteVector(angularVelocity);
    for (float value : controls) stream.WriteFloat(value);
}

void CBlackBoxBasicEntry::Read(CStream& stream)
{
    stream.ReadTagValue(tag);
    stream.ReadPosition(cgPosition);
    stream.ReadVector(velocity);
    stream.ReadPosition(modelPosition);
    stream.ReadVector(angles);
    stream.ReadVector(angularVelocity);
    for (float& value : controls) stream.ReadFloat(value);
}

namespace {

// From 10 to 20 a fraction of 0.25 gives 12.5. The fraction isn't clamped: outside 0 to 1 the
// result runs past a or b.
double between(double a, double b, float fraction) { return a + (b - a) * fraction; }

SVector between(const SVector& a, const SVector& b, float fraction)
{
    return SVector(between(a.x, b.x, fraction), between(a.y, b.y, fraction), between(a.z, b.z, fraction));
}

// The int of a position is not a quantity: it stays as this entry had it.
void between(SPosition& out, const SPosition& a, const SPosition& b, float fraction)
{
    out.latitude = between(a.latitude, b.latitude, fraction);
    out.longitude = between(a.longitude.value(), b.longitude.value(), fraction);
    out.altitude = between(a.altitude, b.altitude, fraction);
}

} // namespace

void CBlackBoxBasicEntry::Interpolate(const CBlackBoxEntry& a, const CBlackBoxEntry& b, float fraction)
{
    const auto* first = dynamic_cast<const CBlackBoxBasicEntry*>(&a);
    const auto* second = dynamic_cast<const CBlackBoxBasicEntry*>(&b);
    // If either entry is of another type, this one keeps all its values. The tag is not touched in
    // either case.
    if (!first || !second) return;
    between(cgPosition, first->cgPosition, second->cgPosition, fraction);
    velocity = between(first->velocity, second->velocity, fraction);
    between(modelPosition, first->modelPosition, second->modelPosition, fraction);
    angles = between(first->angles, second->angles, fraction);
    angularVelocity = between(first->angularVelocity, second->angularVelocity, fraction);
    // The 5 is the length of controls and must change with it; the loops in Write and Read follow
    // the array by themselves.
    for (int i = 0; i < 5; ++i)
        controls[i] = static_cast<float>(between(first->controls[i], second->controls[i], fraction));
}
