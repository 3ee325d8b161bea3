// Reading and writing the gear manager, its gears and their parts: the
// vehicle file ('sveh') holds the whole gear, a situation ('levl') the
// deploy time and each gear's state.
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "systems/gear/gear_manager.h"
#include "systems/gear/gear_walk.h"

namespace {

// The kind of the whole stream, not of the item being read, decides which form is read or written.
// In a stream that is neither a vehicle file nor a situation, a gear object is skipped on reading
// and the gear classes write only their base's tags.
bool isGearVehicleFile(const CStream& stream) { return stream.GetStreamTag().getCode() == kVehicleStream; }
bool isGearSituation(const CStream& stream) { return stream.GetStreamTag().getCode() == kSituationStream; }

struct SAxisName {
    int32_t axis;
    const char* name;
};
// Serves both directions: ReadTag looks an axis up by its text, WriteTags finds the text for an
// axis. An entry changed here changes what existing files mean.
constexpr SAxisName kAxisNames[] = {
    {CMovePart::kLongitudinal, "LONGITUDINAL"},
    {CMovePart::kLateral, "LATERAL"},
    {CMovePart::kVertical, "VERTICAL"},
};

// A time, angle or offset that is no number (or infinite) would carry into
// every placement of the part: it is reported and the field keeps its value.
void readFinite(CStream& stream, float& field)
{
    // Starts from the field's own value, so a read that leaves it untouched puts the same value
    // back.
    float value = field;
    stream.ReadFloat(value);
    if (std::isfinite(value)) field = value;
    else platform::checkFailed("std::isfinite(value)", ZAV_SOURCE_FILE, __LINE__);
}

void readFinite(CStream& stream, SVector& field)
{
    // The vector is taken whole or not at all: a y that is no number also rejects a good x and z,
    // so that no field mixes old and new components.
    SVector value = field;
    stream.ReadVector(value);
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z)) field = value;
    else platform::checkFailed("std::isfinite(value)", ZAV_SOURCE_FILE, __LINE__);
}

} // namespace

// ---------------------------------------------------------------- CMovePart

int CMovePart::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': stream.ReadString(name); return kTagHandled;
    case 'axis': {
        VRKStr text;
        stream.ReadString(text);
        // Another text leaves the axis as it was.
        for (const SAxisName& known : kAxisNames)
            if (std::strcmp(text.getText(), known.name) == 0) axis = known.axis;
        return kTagHandled;
    }
    case 'tim0': readFinite(stream, beginTime); return kTagHandled;
    case 'tim1': readFinite(stream, endTime); return kTagHandled;
    // One end alone sets the flag, even when its value was refused. A part read with only 'ang1'
    // therefore counts as having angles, and WriteTags gives out both ends. The position pair
    // works in the same way.
    case 'ang0': readFinite(stream, beginAngles); hasAngles = 1; return kTagHandled;
    case 'ang1': readFinite(stream, endAngles); hasAngles = 1; return kTagHandled;
    case 'pos0': readFinite(stream, beginPosition); hasPositions = 1; return kTagHandled;
    case 'pos1': readFinite(stream, endPosition); hasPositions = 1; return kTagHandled;
    // The tag carries no value; its presence is the flag. Reading can only set it, never clear it.
    case 'hide': hide = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CMovePart::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The base's tags have gone out by now, whatever the stream is; the part's own follow only in
    // a vehicle file.
    if (!isGearVehicleFile(stream)) return;
    if (name.getLength() != 0) {
        stream.WriteTag('name', "-- Part Name --");
        stream.WriteString(name);
    }
    stream.WriteTag('axis', "-- Rotation Axis --");
    // The fallback for an axis that is not in the table, so that the tag is always followed by a
    // text ReadTag knows.
    const char* axisName = "LONGITUDINAL";
    for (const SAxisName& known : kAxisNames)
        if (known.axis == axis) axisName = known.name;
    stream.WriteString(VRKStr(axisName));
    stream.WriteTag('tim0', "-- Begin Time --");
    stream.WriteFloat(beginTime);
    stream.WriteTag('tim1', "-- End Time --");
    stream.WriteFloat(endTime);
    // Begin and end go out together under one flag, even if only one of them was read.
    if (hasAngles) {
        stream.WriteTag('ang0', "-- Begin Angle (deg) --");
        stream.WriteVector(beginAngles);
        stream.WriteTag('ang1', "-- End Angle (deg) --");
        stream.WriteVector(endAngles);
    }
    if (hasPositions) {
        stream.WriteTag('pos0', "-- Begin Position (ft) --");
        stream.WriteVector(beginPosition);
        stream.WriteTag('pos1', "-- End Position (ft) --");
        stream.WriteVector(endPosition);
    }
    if (hide) stream.WriteTag('hide', "-- Hide this part --");
}

// ---------------------------------------------------------------- CGear

int CGear::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'part': {
        // The smart pointer keeps the part owned while its object is read, should the read throw.
        // After release the part belongs to the gear, through AddPart.
        auto part = std::make_unique<CMovePart>();
        part->ReadObject(stream, true);
        AddPart(part.release());
        return kTagHandled;
    }
    case 'stat': {
        // Zero lies outside the states 1 to 4, so a value the read leaves untouched is refused
        // like a bad one.
        int32_t value = 0;
        stream.ReadInt(value);
        // Start could not place a gear in another state: the value is
        // refused here, and the gear keeps the state it had.
        if (value < kUp || value > kExtending) {
            platform::checkFailed("Illegal gear starting state", ZAV_SOURCE_FILE, __LINE__);
            return kTagHandled;
        }
        // Only the state changes here. The commanded state, the position and the parts are left
        // alone until Start and the next Update bring them into line.
        state = value;
        return kTagHandled;
    }
    case 'tim0': readFinite(stream, beginTime); return kTagHandled;
    case 'tim1': readFinite(stream, endTime); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CGear::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (isGearVehicleFile(stream)) {
        // The window goes with the parts, so that a rewritten vehicle file
        // keeps its sequence.
        stream.WriteTag('tim0', "-- Begin Time --");
        stream.WriteFloat(beginTime);
        stream.WriteTag('tim1', "-- End Time --");
        stream.WriteFloat(endTime);
        // The walk accepts a null list, so a gear without parts writes its window and nothing
        // more.
        gear_walk::forEach(partList, [&stream](CMovePart& part) {
            stream.WriteTag('part', "-- Moving Part --");
            part.WriteObject(stream);
        });
    } else if (isGearSituation(stream)) {
        // A situation holds the bare number, 1 to 4, which ReadTag checks against the same range.
        // Window and parts stay out, since they come from the vehicle file.
        stream.WriteTag('stat', "-- gear state --");
        stream.WriteInt(state);
    }
}

// ---------------------------------------------------------------- CGearManager

int CGearManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // Zero and negative times pass here, as they are finite; EndRead reports them once the whole
    // manager is read.
    case 'time': readFinite(stream, seqTime); return kTagHandled;
    case 'gSpd':
        // Three integers with no count before them: extended, extending, retracting. WriteTags
        // must keep this number and order.
        for (int32_t& limit : limits) stream.ReadInt(limit);
        return kTagHandled;
    case 'tell': report = 1; return kTagHandled;
    case 'gear': {
        STag type;
        // The type tag has to be consumed before the object, but it chooses nothing: each gear of
        // a vehicle file becomes a plain CGear. In a situation the gear's index stands between
        // type and object.
        stream.ReadTagValue(type);
        if (isGearVehicleFile(stream)) {
            auto gear = std::make_unique<CGear>();
            gear->ReadObject(stream, true);
            AddGear(gear.release());
        } else if (isGearSituation(stream)) {
            ReadSituationGear(stream);
        } else {
            // The object is passed over whole, so that the next tag is read from the right place.
            stream.SkipObject();
        }
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CGearManager::ReadSituationGear(CStream& stream)
{
    // Gears are numbered from 1, as WriteTags counts them, so the starting 0 names none.
    int32_t ndx = 0;
    stream.ReadInt(ndx);
    CGear* gear = GearAt(ndx);
    if (!gear) {
        platform::checkFailed(gearList ? "ndx > 0 && ndx <= gearList->GetCount()" : "gearList != NULL",
            ZAV_SOURCE_FILE, __LINE__);
        // Read and dropped, so that the items after it are read as theirs.
        CGear scratch;
        scratch.ReadObject(stream, true);
        return;
    }
    // The gear is read over itself: tags in the item replace their fields, all else keeps what the
    // vehicle file gave. Index 2 with a 'stat' of 3 sets the second gear retracting and leaves its
    // window and parts as they were.
    gear->ReadObject(stream, true);
}

int CGearManager::EndRead()
{
    // Written as a negation so that it would catch a value that is no number as well as zero and
    // negative times. A manager without gears needs no deploy time and reports nothing.
    if (gearList && !(seqTime > 0.0f) && !deployTimeReported) {
        platform::checkFailed("seqTime > 0.0", ZAV_SOURCE_FILE, __LINE__);
        deployTimeReported = true;
    }
    SetVehicle(vehicle);
    return CStreamableObject::EndRead();
}

void CGearManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const bool vehicleFile = isGearVehicleFile(stream);
    const bool situation = isGearSituation(stream);
    if (!vehicleFile && !situation) return;
    // A vehicle file states the time even when it is 0. A situation leaves out a time that is not
    // positive, and reading it back then keeps the time the manager already has.
    if (vehicleFile || seqTime > 0.0f) {
        stream.WriteTag('time', "-- Total Gear Deploy Time (sec) --");
        stream.WriteFloat(seqTime);
    }
    if (vehicleFile) {
        stream.WriteTag('gSpd', "-- Gear Speed Limits (kts): Extended, Extending, Retracting --");
        for (int32_t limit : limits) stream.WriteInt(limit);
        if (report) stream.WriteTag('tell', "-- Write Gear Part Report --");
    }
    // The number is the gear's place in the list. A situation therefore fits only a vehicle whose
    // gears stand in the same order as when it was written.
    int32_t ndx = 0;
    gear_walk::forEach(gearList, [&](CGear& gear) {
        stream.WriteTag('gear', "-- a landing gear piece --");
        stream.WriteTagValue(gear.GetTypeTag());
        if (situation) stream.WriteInt(++ndx);
        gear.WriteObject(stream);
    });
}
