/*
 * Reads, writes and clones an airfoil section as tagged items. Each item is taken by its tag, so
 * their order in the stream does not matter, and an item left out keeps the field's present value.
 */
#include "sim/airfoil.h"

#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"

int CAirfoil::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': stream.ReadString(name); return kTagHandled;
    // The curve is a nested object that reads its own items.
    case 'lift': lift.ReadObject(stream, true); return kTagHandled;
    case 'drag': drag.ReadObject(stream, true); return kTagHandled;
    case 'cLmx': stream.ReadDouble(maxLift); return kTagHandled;
    case 'cLmn': stream.ReadDouble(minLift); return kTagHandled;
    case 'samx': stream.ReadDouble(maxStallAngle); return kTagHandled;
    case 'samn': stream.ReadDouble(minStallAngle); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAirfoil::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // A new item needs a case in ReadTag and a pair of writes here, or it is lost when saved and
    // read back.
    stream.WriteTag('name', "-- Airfoil Name --");
    stream.WriteString(name);
    stream.WriteTag('lift', "-- Lift vs AOA Data --");
    lift.WriteObject(stream);
    stream.WriteTag('drag', "-- Drag vs AOA Data --");
    drag.WriteObject(stream);
    stream.WriteTag('cLmx', "-- Max Lift Cf --");
    stream.WriteDouble(maxLift);
    stream.WriteTag('cLmn', "-- Min Lift Cf --");
    stream.WriteDouble(minLift);
    stream.WriteTag('samx', "-- Max Stall Angle of Attack --");
    stream.WriteDouble(maxStallAngle);
    stream.WriteTag('samn', "-- Min Stall Angle of Attack --");
    stream.WriteDouble(minStallAngle);
}

CAirfoil* CAirfoil::Clone()
{
    // The copy constructor copies the name, both curves and the limits; the caller owns the
    // result.
    CAirfoil* copy = new (std::nothrow) CAirfoil(*this);
    if (copy == nullptr)
        raiseException("No memory to clone airfoil", gMsgOutOfMemory, "core/AEROCF", __LINE__);
    return copy;
}
