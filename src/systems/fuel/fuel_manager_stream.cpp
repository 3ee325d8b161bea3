// Reading and writing the fuel model. A vehicle stream ('sveh') carries the
// aircraft's design (capacities, places, pump pressures, chains), a situation
// stream ('levl') its state (quantities, valves, pumps on, flows). A
// situation writes only what is on or above 0, so each of its objects starts
// from off and empty: an emptied tank or a closed valve reads back as saved,
// not as the vehicle file built it.
#include <cmath>
#include <cstdint>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_manager.h"

namespace {

// Larger magnitudes (pounds, feet, pounds per second) are no fuel system
// and would overflow the sums of the mass properties.
constexpr double kLargestValue = 1e15;

// The stream's own tag decides which half of the model is read or written. For a stream with
// neither tag both tests answer false, so tanks and groups are skipped on reading and left out on
// writing.
bool isSituation(const CStream& stream) { return stream.GetStreamTag().getCode() == kSituationStream; }
bool isVehicle(const CStream& stream) { return stream.GetStreamTag().getCode() == kVehicleStream; }

// A double of the stream times scale; a value that is not a number or past
// every tank's size is reported and read as 0.
double checkedFuelValue(double value)
{
    if (!VRK_CHECK(std::isfinite(value) && std::fabs(value) <= kLargestValue)) return 0.0;
    return value;
}

// Reads one number and converts it before it is checked, so the limit applies to the model's
// units: 2e14 gallons with scale 6 become 1.2e15 pounds, which is past 1e15 and gives 0.
double readFuelValue(CStream& stream, double scale = 1.0)
{
    double value = 0.0;
    stream.ReadDouble(value);
    return checkedFuelValue(value * scale);
}

} // namespace

// ---------------------------------------------------------------- CFuelPump

int CFuelPump::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bgno':
        // The reset has to come before the pump's other tags, or it would undo an 'st8t' already
        // read. The pressure stays, because a situation does not carry it.
        if (isSituation(stream)) on = 0;
        return CStreamableObject::ReadTag(tag, stream);
    case 'pres':
        stream.ReadInt(pressure);
        return kTagHandled;
    case 'st8t':
        // The tag's presence is the whole message. No value follows it, so nothing may be read
        // here or the next tag would be misread.
        on = 1;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CFuelPump::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (isVehicle(stream) && pressure != 0) {
        stream.WriteTag('pres', "-- Pump Pressure (psi) --");
        stream.WriteInt(pressure);
    }
    if (isSituation(stream) && on) stream.WriteTag('st8t', "-- Pump On --");
}

// ---------------------------------------------------------------- CFuel

int CFuel::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bgno':
        if (isSituation(stream)) {
            // Clears what a situation leaves out when it is zero or off; capacity, position and
            // chain numbers keep their values, since a situation does not write them. The loop
            // also turns off pump slot 2, which no tag could reset.
            quantity = 0.0;
            valve = 0;
            leakRate = 0.0;
            transferValve = 0;
            for (CFuelPump& pump : pumps) pump.SetOn(0);
        }
        return CStreamableObject::ReadTag(tag, stream);
    case 'fqty':
        // Gallons become pounds on the way in, and WriteTags divides by the same constant: 50 in
        // the stream is held as 300 pounds and written as 50 again. The leak below has no scale
        // because the stream already gives it in pounds per second.
        quantity = readFuelValue(stream, kFuelPoundsPerGallon);
        return kTagHandled;
    case 'valv':
        valve = 1;
        return kTagHandled;
    case 'leak':
        leakRate = readFuelValue(stream);
        return kTagHandled;
    case 'pmp1':
        pumps[0].ReadObject(stream, true);
        return kTagHandled;
    case 'pmp2':
        pumps[1].ReadObject(stream, true);
        return kTagHandled;
    case 'xvlv':
        transferValve = 1;
        return kTagHandled;
    case 'bPos': {
        // Read into a local first so that each coordinate is checked by itself: a bad x becomes 0
        // while y and z survive. The limit is on the magnitude, so places left of, below or behind
        // the centre pass.
        SVector read;
        stream.ReadVector(read);
        position = SVector(checkedFuelValue(read.x), checkedFuelValue(read.y), checkedFuelValue(read.z));
        return kTagHandled;
    }
    case 'fcap':
        capacity = readFuelValue(stream, kFuelPoundsPerGallon);
        return kTagHandled;
    case 'grop':
        stream.ReadInt(group);
        return kTagHandled;
    case 'prir':
        stream.ReadInt(priority);
        return kTagHandled;
    case 'ordr':
        stream.ReadInt(fillOrder);
        return kTagHandled;
    case 'ufil':
        // Kept as read; whoever opens it checks it as a data file name.
        stream.ReadString(imageFile);
        return kTagHandled;
    case 'utnk':
        for (int32_t& value : imageLocation) stream.ReadInt(value);
        return kTagHandled;
    case 'usdr':
        for (int32_t& value : sliderLocation) stream.ReadInt(value);
        return kTagHandled;
    case 'xfer':
        // Just the number is kept here, because the source may be a tank that comes later in the
        // stream. The group turns it into a pointer in its EndRead, once its tanks are read.
        stream.ReadInt(transferIndex);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// State goes to a situation, design to a vehicle, and the pump objects to both, each pump choosing
// its own part. The tags of one kind must match what 'bgno' resets on reading: a state item left
// out here when off relies on that reset.
void CFuel::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const bool situation = isSituation(stream);
    const bool vehicle = isVehicle(stream);
    if (situation) {
        if (quantity > 0.0) {
            stream.WriteTag('fqty', "---- Fuel Quantity ----");
            stream.WriteDouble(quantity / kFuelPoundsPerGallon);
        }
        if (valve) stream.WriteTag('valv', "---- Fuel Valve On ----");
        if (leakRate > 0.0) {
            stream.WriteTag('leak', "---- Fuel Leak Rate ----");
            stream.WriteDouble(leakRate);
        }
    }
    // The situation saves the pumps' on states, the vehicle their pressures.
    if (situation || vehicle) {
        stream.WriteTag('pmp1', "---- Fuel Pump #1 Info ----");
        pumps[0].WriteObject(stream);
        stream.WriteTag('pmp2', "---- Fuel Pump #2 Info ----");
        pumps[1].WriteObject(stream);
    }
    if (situation && transferValve) stream.WriteTag('xvlv', "-- Transfer Valve Open --");
    // Everything below is design, so a situation ends here and depends on the tanks already built
    // from a vehicle stream.
    if (!vehicle) return;
    stream.WriteTag('bPos', "---- Location WRT CG ----");
    stream.WriteVector(position);
    if (capacity > 0.0) {
        stream.WriteTag('fcap', "---- Fuel Capacity ----");
        stream.WriteDouble(capacity / kFuelPoundsPerGallon);
    }
    if (group != 0) {
        stream.WriteTag('grop', "---- Group Number ----");
        stream.WriteInt(group);
    }
    if (priority != 0) {
        stream.WriteTag('prir', "---- Priority Number ----");
        stream.WriteInt(priority);
    }
    if (fillOrder != 0) {
        stream.WriteTag('ordr', "---- Fill Order Number ----");
        stream.WriteInt(fillOrder);
    }
    if (imageFile.getLength() > 0) {
        stream.WriteTag('ufil', "---- UI Image Filename ----");
        stream.WriteString(imageFile);
    }
    // A place with one coordinate 0 is a place all the same.
    if (imageLocation[0] != 0 || imageLocation[1] != 0) {
        stream.WriteTag('utnk', "---- UI Image Location ----");
        for (const int32_t value : imageLocation) stream.WriteInt(value);
    }
    if (sliderLocation[0] != 0 || sliderLocation[1] != 0 || sliderLocation[2] != 0) {
        stream.WriteTag('usdr', "---- UI Slider Location ----");
        for (const int32_t value : sliderLocation) stream.WriteInt(value);
    }
    // The test is on the resolved pointer but the number is what gets written, so a tank with an
    // index and no source writes no 'xfer'.
    if (transferSource) {
        // Tank 1 is a valid source.
        VRK_CHECK(transferIndex >= 1);
        stream.WriteTag('xfer', "-- Transfer From Tank Number --");
        stream.WriteInt(transferIndex);
    }
}

// ---------------------------------------------------------------- CEngineFuel

int CEngineFuel::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bgno':
        if (isSituation(stream)) {
            // The tank list is not cleared: a situation's 'cell' entries name existing tanks by
            // position and only update them. The crossfeed number stays as well, being part of how
            // the groups are connected.
            cutoff = 0;
            fuelFlow = 0.0;
            crossfeedValve = 0;
            for (CFuelPump& pump : pumps) pump.SetOn(0);
        }
        return CStreamableObject::ReadTag(tag, stream);
    case 'ctof':
        cutoff = 1;
        return kTagHandled;
    case 'flow':
        fuelFlow = readFuelValue(stream);
        return kTagHandled;
    case 'pmp1':
        // Slot numbers differ from a tank's: here slot 0 is the engine driven pump with its own
        // tag 'pmpE', so 'pmp1' is slot 1 and 'pmp2' slot 2, while in a tank 'pmp1' is slot 0.
        pumps[1].ReadObject(stream, true);
        return kTagHandled;
    case 'pmp2':
        pumps[2].ReadObject(stream, true);
        return kTagHandled;
    case 'pmpE':
        pumps[kEngineDrivenPump].ReadObject(stream, true);
        return kTagHandled;
    case 'cell':
        // The entry's layout depends on the stream: a situation puts the tank's number before the
        // object, a vehicle has the object alone. Any other stream's object is skipped whole so
        // that reading goes on at the next tag.
        if (isSituation(stream)) {
            ReadSituationTank(stream);
        } else if (isVehicle(stream)) {
            // The unique_ptr frees a half-read tank if reading throws; the group gets the pointer
            // after the object is complete. Tanks are appended in stream order, and that order
            // gives them the numbers used by 'xfer' and by situations.
            auto tank = std::make_unique<CFuel>();
            tank->ReadObject(stream, true);
            AddTank(tank.release());
        } else {
            stream.SkipObject();
        }
        return kTagHandled;
    case 'xfed':
        stream.ReadInt(crossfeedNumber);
        return kTagHandled;
    case 'xfdv':
        crossfeedValve = 1;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// Updates a tank in place. With three tanks, number 4 fails the first check and 0 the second;
// GetTank then gives null and the object is skipped, since leaving it unread would put its
// contents in the way of the group's next tag.
void CEngineFuel::ReadSituationTank(CStream& stream)
{
    int32_t ndx = 0;
    stream.ReadInt(ndx);
    const int32_t count = GetTankCount();
    if (ndx > count) platform::checkFailed("fuelList->GetCount() >= ndx", ZAV_SOURCE_FILE, __LINE__);
    else if (ndx < 1) platform::checkFailed("ndx >= 1", ZAV_SOURCE_FILE, __LINE__);
    CFuel* tank = GetTank(ndx);
    if (tank) tank->ReadObject(stream, true);
    else stream.SkipObject();
}

// Transfer numbers can be resolved only now that the tanks of the group are in the list.
int CEngineFuel::EndRead()
{
    ResolveTransfers();
    // What was read decides anew which tanks feed and what they press.
    tanksDirty = 1;
    pressureDirty = 1;
    return CStreamableObject::EndRead();
}

void CEngineFuel::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (cutoff) stream.WriteTag('ctof', "-- Fuel Cutoff valve On --");
    if (fuelFlow != 0.0) {
        stream.WriteTag('flow', "-- Fuelflow --");
        stream.WriteDouble(fuelFlow);
    }
    stream.WriteTag('pmp1', "-- #1 Fuel Pump Info --");
    pumps[1].WriteObject(stream);
    stream.WriteTag('pmp2', "-- #2 Fuel Pump Info --");
    pumps[2].WriteObject(stream);
    stream.WriteTag('pmpE', "-- Engine Driven Fuel Pump Info --");
    pumps[kEngineDrivenPump].WriteObject(stream);
    const bool situation = isSituation(stream);
    if (situation || isVehicle(stream)) {
        int32_t ndx = 0;
        CFuelIter walk(tanks);
        while (!walk.isDone()) {
            CFuel* tank = walk.next();
            // Counted before the null test, so the number stays the list position that
            // ReadSituationTank looks up: a list of tank, null, tank writes 1 and 3.
            ++ndx;
            if (!tank) continue;
            stream.WriteTag('cell', "-- Fuel Tank Entry --");
            if (situation) stream.WriteInt(ndx);
            tank->WriteObject(stream);
        }
    }
    if (crossfeedNumber > 0) {
        stream.WriteTag('xfed', "-- Crossfeed System Number --");
        stream.WriteInt(crossfeedNumber);
    }
    if (crossfeedValve) stream.WriteTag('xfdv', "-- Crossfeed Valve Open --");
}

// ---------------------------------------------------------------- CFuelManager

int CFuelManager::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'engn') return CStreamableObject::ReadTag(tag, stream);
    if (isSituation(stream)) {
        ReadSituationGroup(stream);
    } else if (isVehicle(stream)) {
        // A vehicle stream builds new groups, which take the manager's owner as it is at this
        // moment. Their order in the stream becomes the group number that 'xfed' and situations
        // refer to.
        auto group = std::make_unique<CEngineFuel>(owner);
        group->ReadObject(stream, true);
        AddEngineFuel(group.release());
    } else {
        stream.SkipObject();
    }
    return kTagHandled;
}

// Works like CEngineFuel::ReadSituationTank one level up: the number picks a group that already
// exists, and an object without a matching group is skipped. The vehicle's groups must therefore
// be in place before a situation is read.
void CFuelManager::ReadSituationGroup(CStream& stream)
{
    int32_t ndx = 0;
    stream.ReadInt(ndx);
    const int32_t count = GetGroupCount();
    if (ndx > count) platform::checkFailed("efList->GetCount() >= ndx", ZAV_SOURCE_FILE, __LINE__);
    else if (ndx < 1) platform::checkFailed("ndx >= 1", ZAV_SOURCE_FILE, __LINE__);
    CEngineFuel* group = GetEngineFuel(ndx);
    if (group) group->ReadObject(stream, true);
    else stream.SkipObject();
}

// Partners are looked up here and not in the group's own EndRead, because a group may name one
// that is read after it: group 1 with crossfeed number 2 finds its partner only when both are in
// the list.
int CFuelManager::EndRead()
{
    ResolveCrossfeeds();
    return CStreamableObject::EndRead();
}

void CFuelManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const bool situation = isSituation(stream);
    if (!situation && !isVehicle(stream)) return;
    int32_t ndx = 0;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        CEngineFuel* group = walk.next();
        // A null entry still uses up its number, so the index written matches the group's place in
        // the list.
        ++ndx;
        if (!group) continue;
        stream.WriteTag('engn', "-- Engine Fuel Group --");
        if (situation) stream.WriteInt(ndx);
        group->WriteObject(stream);
    }
}
