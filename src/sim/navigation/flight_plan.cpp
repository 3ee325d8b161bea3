/*
 * Keeps an ordered list of waypoints with one active entry, reads and writes it as a tagged
 * stream, and moves the active entry on as the vehicle flies. A waypoint read from the database
 * keeps a copy of its record, and its name and icon are decoded from that copy by byte offset.
 * Reading a stream only gathers keys and saved values; EndRead then reloads each waypoint and
 * derives the legs. The active position counts from 1, with 0 for none. Legs are derived from
 * neighbouring positions, so ComputeLegs must run after the order or a position changes.
 */
#include "sim/navigation/flight_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/database/database.h"

namespace {

constexpr double kFlightPlanPi = 3.1415926535898;

// Record fields read here (byte offsets).
namespace airport_field {
// The text fields abut (14 + 4 = 18, 18 + 5 = 23), so a text that fills its field has no zero byte
// after it and the width must bound the read.
constexpr int kFAA = 14, kFAAWidth = 4;
constexpr int kICAO = 18, kICAOWidth = 5;
constexpr int kName = 23, kNameWidth = 40;
constexpr int kLatitude = 93, kLongitude = 101, kElevation = 109, kOwnership = 113;
constexpr int kVariation = 166, kClass = 251, kSearchFlag = 258;
} // namespace airport_field
namespace navaid_field {
constexpr int kIdentifier = 14, kIdentifierWidth = 5;
constexpr int kName = 19, kNameWidth = 40;
constexpr int kVariation = 75, kType = 89;
constexpr int kLatitude = 101, kLongitude = 109, kElevation = 117;
} // namespace navaid_field
namespace fix_field {
constexpr int kIdentifier = 14, kIdentifierWidth = 24;
constexpr int kFlags = 47, kLatitude = 55, kLongitude = 63, kVariation = 71;
} // namespace fix_field

// A fixed-width text field: up to its first zero byte, trailing blanks cut.
std::string recordText(const uint8_t* record, int offset, int width)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    // The zero byte is looked for first and blanks are cut second: in a field of width 5, 'A',
    // 'B', ' ', 0, 'X' gives length 3, then 2, so "AB". A field of blanks gives an empty string.
    size_t length = 0;
    while (length < static_cast<size_t>(width) && text[length] != '\0') ++length;
    while (length > 0 && text[length - 1] == ' ') --length;
    return std::string(text, length);
}

// Numbers lie at unaligned offsets such as 93, so they go through the load helpers and not through
// a cast pointer.
double recordDouble(const uint8_t* record, int offset) { return loadLEDouble(record + offset); }
int32_t recordInt32(const uint8_t* record, int offset) { return static_cast<int32_t>(loadLE32(record + offset)); }

bool isZeroDuration(const SDuration& d)
{
    return d.msec == 0 && d.sec == 0 && d.min == 0 && d.hours == 0 && d.days == 0 && d.months == 0 && d.years == 0;
}

// The codes of the icon rows: airports 0 ... 24, then navaids, then fixes.
constexpr const char* kAirportCodes[kAirportIconRows] = {
    "13", "13", "10", "09", "07", "14", "13", "12", "11", "08", "15", "06", "12",
    "13", "10", "09", "07", "14", "13", "12", "11", "08", "15", "06", "12",
};
// The rows are in the order NavaidIconRow numbers them; both arrays must change together with it.
constexpr const char* kNavaidCodes[kNavaidIconRows] = { "05", "02", "04", "01" };
constexpr const char* kNavaidSymbols[kNavaidIconRows] = { "ND-Icon5", "ND-Icon3", "ND-Icon4", "ND-Icon2" };
constexpr const char* kFixCodes[3] = { "W1", "W2", "W3" };
constexpr const char* kFixSymbols[3] = { "WD-IconR", "WD-IconO", "WD-IconY" };

// The map symbol of an airport icon code.
const char* airportSymbol(const char* code)
{
    // Keyed by code and not by row, because codes recur: "13" stands in five of the 25 airport
    // rows.
    static const struct {
        const char* code;
        const char* symbol;
    } symbols[] = {
        { "13", "AD-icon3" }, { "10", "AD-icon5" }, { "09", "AD-icon1" }, { "07", "AD-icon6" }, { "14", "AD-ico10" },
        { "12", "AD-icon4" }, { "11", "AD-icon2" }, { "08", "AD-icon7" }, { "15", "AD-icon9" }, { "06", "AD-icon8" },
    };
    for (const auto& s : symbols)
        if (std::strcmp(s.code, code) == 0) return s.symbol;
    return "";
}

std::string iconName(const char* code, const char* symbol, bool selected, bool onRoute, bool forMap)
{
    // The map outranks the selection, and the selection outranks the route. Code "05" with symbol
    // "ND-Icon5", both selected and on the route, gives "Icons\Fp-Sel05.bmp", but
    // "UI\ND-Icon5.bmp" for the map.
    if (forMap) return std::string("UI\\") + symbol + ".bmp";
    const char* prefix = selected ? "Icons\\Fp-Sel" : onRoute ? "Icons\\Fp-Rte" : "Icons\\Fp-Ico";
    return std::string(prefix) + code + ".bmp";
}

} // namespace

// ---------------------------------------------------------------- icons

int AirportIconRow(int airportClass, int searchFlag, int ownership)
{
    // Any nonzero search flag adds the same 6. Class 2 with the flag set and ownership 4 gives 2 +
    // 6 + 12 = 20, which is code "11" and symbol "AD-icon2".
    return airportClass + (searchFlag ? 6 : 0) + ((ownership == 3 || ownership == 4 || ownership == 5) ? 12 : 0);
}

std::string AirportIconName(int row, bool selected, bool onRoute, bool forMap)
{
    // AirportIconRow does not limit its result, so the range is checked here before the table is
    // indexed.
    if (row < 0 || row >= kAirportIconRows) return {};
    return iconName(kAirportCodes[row], airportSymbol(kAirportCodes[row]), selected, onRoute, forMap);
}

int NavaidIconRow(int32_t typeFlags)
{
    // Bit 0x1 outranks 0x8, and 0x10 only picks between the two rows of whichever is set: 0x11
    // gives row 2, 0x18 gives row 3. With neither bit the navaid shares row 0, whatever 0x10 says.
    if (typeFlags & 0x1) return (typeFlags & 0x10) ? 2 : 0;
    if (typeFlags & 0x8) return (typeFlags & 0x10) ? 3 : 1;
    return 0;
}

std::string NavaidIconName(int row, bool selected, bool onRoute, bool forMap)
{
    if (row < 0 || row >= kNavaidIconRows) return {};
    return iconName(kNavaidCodes[row], kNavaidSymbols[row], selected, onRoute, forMap);
}

int FixIconRow(int32_t flags)
{
    // The first bit found decides, so flags 0x6 give row 0 and not row 1.
    if (flags & 0x4) return 0;
    if (flags & 0x2) return 1;
    return 2;
}

std::string FixIconName(int row, bool selected, bool onRoute, bool forMap)
{
    if (row < 0 || row >= 3) return {};
    return iconName(kFixCodes[row], kFixSymbols[row], selected, onRoute, forMap);
}

// ---------------------------------------------------------------- waypoint

float CFPWaypoint::ToMagnetic(float bearing) const
{
    // East variation is positive and so is subtracted. With a variation of 10, a bearing of pi/2
    // gives 90 - 10 = 80, and a bearing of 0 gives -10, which wraps to 350.
    return static_cast<float>(WrapDegrees360(bearing * 180.0 / kFlightPlanPi - variation));
}

int CFPWaypoint::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': {
        // The text is read even where SetName ignores it, since the stream has to move past it.
        // Only a user waypoint keeps it; the other kinds take their name from the record.
        VRKStr text;
        stream.ReadString(text);
        SetName(text.getText());
        return kTagHandled;
    }
    case 'llps': stream.ReadPosition(position); return kTagHandled;
    case 'extd': stream.ReadDuration(arrivalExtension); return kTagHandled;
    case 'arrv': stream.ReadTime(arrivalTime); return kTagHandled;
    case 'dept': stream.ReadTime(departureTime); return kTagHandled;
    case 'dbky': stream.ReadString(key); return kTagHandled;
    case 'type': stream.ReadTagValue(kind); return kTagHandled;
    case 'altd': stream.ReadDouble(altitude); return kTagHandled;
    case 'sped': stream.ReadDouble(speed); return kTagHandled;
    // Tags not known here go to the base class, whose result tells the reader whether they were
    // handled.
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CFPWaypoint::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // GetName is virtual, so a database waypoint writes its record's name here, although the key
    // is what finds it again on reading.
    const std::string name = GetName();
    if (!name.empty()) {
        stream.WriteTag('name', "---- waypoint name ----");
        stream.WriteString(VRKStr(name.c_str()));
    }
    stream.WriteTag('llps', "---- lat/lon position ----");
    stream.WritePosition(position);
    // A zero extension is left out, and a reader then keeps the value its new waypoint started
    // with.
    if (!isZeroDuration(arrivalExtension)) {
        stream.WriteTag('extd', "---- arrival time extension ----");
        stream.WriteDuration(arrivalExtension);
    }
    stream.WriteTag('arrv', "---- arrival time ----");
    stream.WriteTime(arrivalTime);
    stream.WriteTag('dept', "---- departure time ----");
    stream.WriteTime(departureTime);
    stream.WriteTag('dbky', "-- database key --");
    stream.WriteString(key);
    stream.WriteTag('type', "-- waypoint type --");
    stream.WriteTagValue(kind);
    stream.WriteTag('altd', "-- altitude (ft) --");
    stream.WriteDouble(altitude);
    stream.WriteTag('sped', "-- speed (ft/sec) --");
    stream.WriteDouble(speed);
}

// ---------------------------------------------------------------- airport

CFPAirportWaypoint::CFPAirportWaypoint() { kind = STag(kFPAirportWaypoint); }

int CFPAirportWaypoint::ReadTag(STag tag, CStream& stream)
{
    // The runway key is the one tag this class adds; everything else falls through to the common
    // waypoint tags.
    if (tag.getCode() == 'rnky') {
        stream.ReadString(runwayKey);
        return kTagHandled;
    }
    return CFPWaypoint::ReadTag(tag, stream);
}

void CFPAirportWaypoint::WriteTags(CStream& stream)
{
    CFPWaypoint::WriteTags(stream);
    if (runwayKey.getLength() == 0) return;
    stream.WriteTag('rnky', "---- runway key ----");
    stream.WriteString(runwayKey);
}

CFPWaypoint* CFPAirportWaypoint::Clone() const
{
    // The copy takes all members of the source first, so whatever the reload does not find keeps
    // the source's value. Null is returned when memory runs out.
    std::unique_ptr<CFPAirportWaypoint> copy(new (std::nothrow) CFPAirportWaypoint(*this));
    if (!copy) return nullptr;
    // A stop at an airport of the plan lasts a quarter of an hour.
    copy->stopTime = SDuration(0, 0, 0, 0, 15, 0, 0);
    // LoadFromDatabase writes the runway only when its record is found, so it is emptied first;
    // otherwise the source's runway would stay in a copy whose lookup fails.
    copy->runway = {};
    copy->LoadFromDatabase();
    return copy.release();
}

void CFPAirportWaypoint::LoadFromDatabase()
{
    using namespace airport_field;
    CDatabase table;
    table.Open("airport");
    // The record is read into a local and copied over only on success, so a failed lookup leaves
    // the waypoint's record, position and variation as they were.
    SAirportRecord record;
    if (key.getLength() > 0 && table.isOpen() && table.FindMasterKey(key.getText(), record.bytes, kAirportRecordSize) &&
        table.header().recordSize >= kAirportRecordSize) {
        airport = record;
        position = SPosition(recordDouble(airport.bytes, kLatitude), recordDouble(airport.bytes, kLongitude),
                             recordInt32(airport.bytes, kElevation), 1);
        variation = static_cast<float>(recordDouble(airport.bytes, kVariation));
        // 0 marks a variation taken from the record, 1 one computed from the magnetic model.
        variationComputed = 0;
    }
    // The runway is looked up by its own key, even when the airport itself was not found.
    if (runwayKey.getLength() == 0) return;
    CDatabase runways;
    runways.Open("runway");
    SRunwayRecord found;
    if (runways.isOpen() && runways.header().recordSize >= kRunwayRecordSize &&
        runways.FindMasterKey(runwayKey.getText(), found.bytes, kRunwayRecordSize))
        runway = found;
}

std::string CFPAirportWaypoint::GetIconName(bool selected, bool onRoute, bool forMap) const
{
    using namespace airport_field;
    // The class byte is taken as signed: 0xFF is class -1, which with no additions gives row -1
    // and so an empty name.
    const int row = AirportIconRow(static_cast<int8_t>(airport.bytes[kClass]), airport.bytes[kSearchFlag],
                                   recordInt32(airport.bytes, kOwnership));
    return AirportIconName(row, selected, onRoute, forMap);
}

std::string CFPAirportWaypoint::GetName() const
{
    return recordText(airport.bytes, airport_field::kName, airport_field::kNameWidth);
}

std::string CFPAirportWaypoint::GetIdentifier() const
{
    using namespace airport_field;
    // The FAA identifier is preferred; the ICAO one is used when the first FAA byte is zero.
    if (airport.bytes[kFAA] != 0) return recordText(airport.bytes, kFAA, kFAAWidth);
    return recordText(airport.bytes, kICAO, kICAOWidth);
}

void CFPAirportWaypoint::SetDatabaseKey(const char* airportKey, const char* runway, const char* runwayEnd)
{
    // Null pointers become empty keys. The keys must be set before LoadFromDatabase, which looks
    // them up.
    key = airportKey ? airportKey : "";
    runwayKey = runway ? runway : "";
    runwayEndText = runwayEnd ? runwayEnd : "";
    LoadFromDatabase();
}

// ---------------------------------------------------------------- navaid

CFPWaypoint* CFPNavaidWaypoint::Clone() const
{
    std::unique_ptr<CFPNavaidWaypoint> copy(new (std::nothrow) CFPNavaidWaypoint(*this));
    if (copy) copy->LoadFromDatabase();
    return copy.release();
}

void CFPNavaidWaypoint::LoadFromDatabase()
{
    using namespace navaid_field;
    CDatabase table;
    table.Open("navaid");
    SNavaidRecord record;
    // The tests run from left to right, so the record is only looked up in an open table whose
    // records are long enough for the offsets used here.
    if (key.getLength() == 0 || !table.isOpen() || table.header().recordSize < kNavaidRecordSize ||
        !table.FindMasterKey(key.getText(), record.bytes, kNavaidRecordSize))
        return;
    navaid = record;
    position = SPosition(recordDouble(navaid.bytes, kLatitude), recordDouble(navaid.bytes, kLongitude),
                         recordInt32(navaid.bytes, kElevation), 1);
    variation = static_cast<float>(recordDouble(navaid.bytes, kVariation));
    variationComputed = 0;
}

std::string CFPNavaidWaypoint::GetIconName(bool selected, bool onRoute, bool forMap) const
{
    return NavaidIconName(NavaidIconRow(recordInt32(navaid.bytes, navaid_field::kType)), selected, onRoute, forMap);
}

std::string CFPNavaidWaypoint::GetName() const
{
    return recordText(navaid.bytes, navaid_field::kName, navaid_field::kNameWidth);
}

std::string CFPNavaidWaypoint::GetIdentifier() const
{
    return recordText(navaid.bytes, navaid_field::kIdentifier, navaid_field::kIdentifierWidth);
}

void CFPNavaidWaypoint::SetDatabaseKey(const char* navaidKey)
{
    key = navaidKey ? navaidKey : "";
    LoadFromDatabase();
}

// ---------------------------------------------------------------- fix

CFPWaypoint* CFPWaypointWaypoint::Clone() const
{
    std::unique_ptr<CFPWaypointWaypoint> copy(new (std::nothrow) CFPWaypointWaypoint(*this));
    if (copy) copy->LoadFromDatabase();
    return copy.release();
}

void CFPWaypointWaypoint::LoadFromDatabase()
{
    using namespace fix_field;
    if (key.getLength() == 0) return;
    CDatabase table;
    // Fixes are found through the separate "waykey" index and not by master key, so both the table
    // and the index must be open.
    table.OpenWithIndex("waypoint", "waykey");
    if (!table.isOpen() || !table.hasIndex() || table.header().recordSize < kWaypointRecordSize) return;
    const CRecordList found = table.FindText(key.getText());
    SWaypointRecord record;
    // The search may match several records; the first in the list is taken.
    if (found.GetCount() < 1 || !table.ReadRecordAt(found.GetAt(0), record.bytes, kWaypointRecordSize)) return;
    fix = record;
    // No elevation is read for a fix, so its height is 0. The position must be set before the
    // variation is computed, as the magnetic model is asked at that position.
    position = SPosition(recordDouble(fix.bytes, kLatitude), recordDouble(fix.bytes, kLongitude), 0.0, 1);
    const double given = recordDouble(fix.bytes, kVariation);
    // A record without a variation (exactly 0) takes the magnetic model's.
    if (given == 0.0) {
        variation = static_cast<float>(position.GetMagneticVariation());
        variationComputed = 1;
    } else {
        variation = static_cast<float>(given);
        variationComputed = 0;
    }
}

std::string CFPWaypointWaypoint::GetIconName(bool selected, bool onRoute, bool forMap) const
{
    return FixIconName(FixIconRow(recordInt32(fix.bytes, fix_field::kFlags)), selected, onRoute, forMap);
}

std::string CFPWaypointWaypoint::GetName() const
{
    return recordText(fix.bytes, fix_field::kIdentifier, fix_field::kIdentifierWidth);
}

void CFPWaypointWaypoint::SetDatabaseKey(const char* waypointKey)
{
    key = waypointKey ? waypointKey : "";
    LoadFromDatabase();
}

// ---------------------------------------------------------------- user

CFPWaypoint* CFPUserWaypoint::Clone() const
{
    std::unique_ptr<CFPUserWaypoint> copy(new (std::nothrow) CFPUserWaypoint(*this));
    if (copy) copy->LoadFromDatabase();
    return copy.release();
}

void CFPUserWaypoint::LoadFromDatabase()
{
    // A user point has no record, so only its variation is derived, from the current position.
    // This has to run again whenever the position changes, which is why SetDatabaseKey stores the
    // position first.
    variation = static_cast<float>(position.GetMagneticVariation());
    variationComputed = 1;
}

std::string CFPUserWaypoint::GetIconName(bool, bool, bool forMap) const
{
    // One icon in every list column.
    return forMap ? "UI\\WD-IconB.bmp" : "Icons\\Fp-IcoWU.bmp";
}

void CFPUserWaypoint::SetDatabaseKey(const SPosition& where)
{
    position = where;
    LoadFromDatabase();
}

std::unique_ptr<CFPWaypoint> makeFlightPlanWaypoint(STag kind)
{
    // An unknown kind gives null, so callers must test the result.
    switch (kind.getCode()) {
    case kFPAirportWaypoint: return std::make_unique<CFPAirportWaypoint>();
    case kFPNavaidWaypoint: return std::make_unique<CFPNavaidWaypoint>();
    case kFPDatabaseWaypoint: return std::make_unique<CFPWaypointWaypoint>();
    case kFPUserWaypoint: return std::make_unique<CFPUserWaypoint>();
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- plan

CFlightPlan* CFlightPlan::Clone() const
{
    std::unique_ptr<CFlightPlan> copy(new (std::nothrow) CFlightPlan);
    if (!copy) return nullptr;
    // The copies are pushed directly and not through Append, which would recompute the legs and
    // raise the revision for each one. A waypoint that cannot be cloned is left out.
    for (const auto& waypoint : waypoints) {
        std::unique_ptr<CFPWaypoint> clone(waypoint->Clone());
        if (clone) copy->waypoints.push_back(std::move(clone));
    }
    copy->ComputeLegs();
    // The copy may be shorter than this plan, so the position is limited to its count.
    copy->position = std::min(position, copy->GetCount());
    copy->revision = revision;
    return copy.release();
}

int CFlightPlan::EndRead()
{
    // The records are loaded only now, when all tags have been read; positions found in the
    // database replace those saved in the stream.
    RefreshAll();
    return CStreamableObject::EndRead();
}

int CFlightPlan::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'wpnt': {
        STag kind;
        // The kind stands before the waypoint's own object, because it decides which class to
        // create for reading that object.
        stream.ReadTagValue(kind);
        if (!findTypeRegistryRow(STag('sway'), kind)) {
            // Not a waypoint kind at all: the entry is skipped, the rest of
            // the plan kept.
            std::fprintf(stderr, "Flight plan: waypoint kind '%s' is unknown; the waypoint is skipped.\n",
                         kind.getText());
            // The object's body must be passed over, or its contents would be taken for tags of
            // the plan.
            stream.SkipObject();
            return kTagHandled;
        }
        CreationCallback create = getTypeCreator(STag('sway'), kind);
        CStreamableObject* made = create ? create() : nullptr;
        auto* w = dynamic_cast<CFPWaypoint*>(made);
        // An object that is not a waypoint is freed here. A missing creator, a failed allocation
        // and a wrong class all leave w null and end in the exception below.
        if (!w) delete made;
        VRK_CHECK(w != NULL);
        if (!w) VRK_RAISE("No memory to create waypoint", gMsgOutOfMemory);
        // Ownership is taken before reading, so the waypoint is freed if ReadObject throws.
        std::unique_ptr<CFPWaypoint> waypoint(w);
        waypoint->ReadObject(stream, true);
        // The object's own 'type' tag may have changed the kind; the one that chose the class
        // wins.
        waypoint->kind = kind;
        waypoints.push_back(std::move(waypoint));
        return kTagHandled;
    }
    case 'indx': {
        int32_t index = 0;
        stream.ReadInt(index);
        SetPosition(index);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CFlightPlan::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    for (const auto& waypoint : waypoints) {
        stream.WriteTag('wpnt', "---- waypoint ----");
        stream.WriteTagValue(waypoint->kind);
        waypoint->WriteObject(stream);
    }
    // The index has to follow the waypoints: SetPosition limits it to those read so far, so an
    // index read before them would become 0.
    stream.WriteTag('indx', "---- current waypoint index (one based) ----");
    stream.WriteInt(position);
}

void CFlightPlan::Clear()
{
    waypoints.clear();
    position = 0;
}

void CFlightPlan::RefreshAll()
{
    for (const auto& waypoint : waypoints) waypoint->LoadFromDatabase();
    // The legs come after the reload, since it may have moved the waypoints.
    ComputeLegs();
    Touch();
}

void CFlightPlan::Append(std::unique_ptr<CFPWaypoint> waypoint)
{
    if (!waypoint) return;
    waypoints.push_back(std::move(waypoint));
    ComputeLegs();
    Touch();
}

void CFlightPlan::ComputeLegs()
{
    for (size_t i = 0; i < waypoints.size(); ++i) {
        CFPWaypoint& from = *waypoints[i];
        // The last waypoint has no leg. Its values are cleared because it may have had one before,
        // for instance ahead of a Reverse.
        if (i + 1 == waypoints.size()) {
            from.legDistance = 0.0;
            from.legCourse = 0.0;
            continue;
        }
        const SPosition& to = waypoints[i + 1]->position;
        from.legDistance = from.position.DistanceTo(to);
        from.legCourse = from.position.BearingTo(to);
    }
}

CFPWaypoint* CFlightPlan::GetAt(int32_t index) const
{
    // The range check is what lets the getters below pass positions off either end, such as -1 for
    // the last waypoint of an empty plan.
    return index >= 0 && index < GetCount() ? waypoints[static_cast<size_t>(index)].get() : nullptr;
}

CFPWaypoint* CFlightPlan::GetFirstWaypoint() const { return GetAt(0); }
CFPWaypoint* CFlightPlan::GetLastWaypoint() const { return GetAt(GetCount() - 1); }
// The position counts from 1 and GetAt from 0, so the position itself is the next waypoint's
// index. At position 1 the current waypoint is index 0 and the next is index 1; at position 0
// there is no current one and the next is the first.
CFPWaypoint* CFlightPlan::GetCurrentWaypoint() const { return GetAt(position - 1); }
CFPWaypoint* CFlightPlan::GetNextWaypoint() const { return GetAt(position); }
CFPWaypoint* CFlightPlan::GetWaypointAfterNext() const { return GetAt(position + 1); }

void CFlightPlan::SetPosition(int32_t value)
{
    // A stream may name any position: one past the plan's waypoints names none.
    position = std::clamp(value, 0, GetCount());
}

void CFlightPlan::RestartActive(bool force)
{
    // Without force, a plan already beyond its first waypoint keeps its place. The revision rises
    // either way.
    if (GetCount() > 0 && (force || position == 0 || position == 1)) position = 1;
    Touch();
}

void CFlightPlan::Reverse()
{
    if (GetCount() < 2) return;
    // Reversing moves the owning pointers and not the waypoints, so this address still identifies
    // the active one afterwards. In a plan of four, position 2 becomes position 3.
    const CFPWaypoint* active = GetCurrentWaypoint();
    std::reverse(waypoints.begin(), waypoints.end());
    position = 0;
    for (int32_t i = 0; active && i < GetCount(); ++i)
        if (waypoints[static_cast<size_t>(i)].get() == active) position = i + 1;
    // A leg is stored with the waypoint it leaves from, so each distance and course belongs to the
    // old order until recomputed.
    ComputeLegs();
    Touch();
}

void CFlightPlan::UpdateActiveLeg(const SPosition& vehicle)
{
    const CFPWaypoint* active = GetCurrentWaypoint();
    const CFPWaypoint* next = GetNextWaypoint();
    // Nothing advances without an active waypoint, nor from the last one, so the position cannot
    // run past the end.
    if (!active || !next) return;
    // Horizontal lengths: an airplane high above its active waypoint is not
    // for that reason past it. Squares compare as the lengths do, and need
    // no quotient for a leg of no length.
    const SVector leg = next->position.VectorFrom(active->position);
    const SVector along = vehicle.VectorFrom(active->position);
    // For a leg of 3000 by 4000 the limit is 25,000,000: a vehicle 5000 away stays, one 5001 away
    // (25,010,001) moves on. The direction flown does not matter, and one call advances at most
    // one leg.
    if (along.x * along.x + along.z * along.z > leg.x * leg.x + leg.z * leg.z) {
        ++position;
        Touch();
    }
}
