/*
 * Loads, saves and validates the starting conditions of a generator's particles as tagged values.
 * ReadTag takes the tags in whatever order they come, and a value whose tag is absent keeps what
 * it had. EndRead then runs CheckMethods over the finished set, because the position method and
 * the circle's normal arrive under different tags. The generator calls CheckMethods again for each
 * particle it starts, which also covers descriptors that did not come from a stream.
 */
#include "sky/particles/particle_descriptor.h"

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"

int SParticleDescriptor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'type':
        stream.ReadTagValue(type);
        return kTagHandled;
    case 'posm':
        stream.ReadInt(positionMethod);
        return kTagHandled;
    // The values under one tag have no names of their own, so normal then radius must match the
    // order in WriteTags.
    case 'cpsi':
        stream.ReadVector(circleNormal);
        stream.ReadDouble(circleRadius);
        return kTagHandled;
    case 'spsr':
        stream.ReadDouble(sphereRadius);
        return kTagHandled;
    case 'velm':
        stream.ReadInt(velocityMethod);
        return kTagHandled;
    case 'cnvi':
        stream.ReadVector(coneAxis);
        stream.ReadDouble(coneAngle);
        return kTagHandled;
    case 'sped':
        stream.ReadDouble(speed);
        stream.ReadDouble(speedSpread);
        return kTagHandled;
    case 'life':
        stream.ReadDouble(lifespan);
        stream.ReadDouble(lifespanSpread);
        return kTagHandled;
    case 'fcet':
        stream.ReadInt(facet);
        return kTagHandled;
    case 'colr':
        stream.ReadInt(red);
        stream.ReadInt(green);
        stream.ReadInt(blue);
        return kTagHandled;
    case 'lumi':
        stream.ReadInt(luminous);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void SParticleDescriptor::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Other kinds of stream get only the base class's tags. Here the values of unused methods are
    // written too.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('type', "---- type ----");
    stream.WriteTagValue(type);
    stream.WriteTag('posm', "---- position method ----");
    stream.WriteInt(positionMethod);
    stream.WriteTag('cpsi', "---- circle position info ----");
    stream.WriteVector(circleNormal);
    stream.WriteDouble(circleRadius);
    stream.WriteTag('spsr', "---- sphere pos radius ----");
    stream.WriteDouble(sphereRadius);
    stream.WriteTag('velm', "---- velocity method ----");
    stream.WriteInt(velocityMethod);
    stream.WriteTag('cnvi', "---- cone velocity info ----");
    stream.WriteVector(coneAxis);
    stream.WriteDouble(coneAngle);
    stream.WriteTag('sped', "---- speed, speed spread ----");
    stream.WriteDouble(speed);
    stream.WriteDouble(speedSpread);
    stream.WriteTag('life', "---- lifespan, lifespan spread ----");
    stream.WriteDouble(lifespan);
    stream.WriteDouble(lifespanSpread);
    stream.WriteTag('fcet', "---- facet ----");
    stream.WriteInt(facet);
    stream.WriteTag('lumi', "---- luminous ----");
    stream.WriteInt(luminous);
    stream.WriteTag('colr', "---- rgb color ----");
    stream.WriteInt(red);
    stream.WriteInt(green);
    stream.WriteInt(blue);
}

int SParticleDescriptor::EndRead()
{
    CheckMethods();
    return CStreamableObject::EndRead();
}

void SParticleDescriptor::CheckMethods() const
{
    // The range tests rely on the method constants being consecutive, 1 to 3 here and 1 to 2 for
    // velocity; a new method has to move the upper bound.
    if (positionMethod < kPositionPoint || positionMethod > kPositionCircle)
        raiseException("Unknown position info in particle descriptor", gMsgUnexpectedError, "core/PARTICLE", __LINE__);
    if (velocityMethod < kVelocityRadial || velocityMethod > kVelocityCone)
        raiseException("Unknown velocity info in particle descriptor", gMsgUnexpectedError, "core/PARTICLE", __LINE__);
    // InitParticle divides by a nonzero component of this normal, taking z untested when x and y
    // are zero, so (0, 0, 0) would divide by zero. The other position methods do not use the
    // normal.
    if (positionMethod == kPositionCircle && circleNormal.x == 0.0 && circleNormal.y == 0.0 && circleNormal.z == 0.0)
        raiseException(
            "nonzero normal needed for SetParticlePositionsCircle", gMsgUnexpectedError, "core/PARTICLE", __LINE__);
}
