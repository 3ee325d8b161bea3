// CAirport: construction, loading from the airport, runway and comm tables,
// the area rectangle, the geometric queries and the lighting schedule.
#include "scenery/airports/airport.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/text/string_list.h"
#include "scenery/database/database.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/nav_situation.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "scenery/airports/runway_record.h"
#include "scenery/objects/world_globals.h"

namespace {

// Airport record layout.
constexpr int32_t kKey = 4, kKeyWidth = 10;
constexpr int32_t kFAA = 14, kFAAWidth = 4;
constexpr int32_t kICAO = 18, kICAOWidth = 5;
constexpr int32_t kName = 23, kNameWidth = 40;
constexpr int32_t kCountry = 63, kCountryWidth = 3;
constexpr int32_t kState = 66, kStateWidth = 3;
constexpr int32_t kCounty = 69, kCountyWidth = 20;
// The coordinates are 8-byte doubles at odd offsets (93 to 100 and 101 to 108), so they are read
// through the record helpers and not through a cast pointer.
constexpr int32_t kType = 89, kLatitude = 93, kLongitude = 101, kElevation = 109;
constexpr int32_t kOwnership = 113, kUsage = 117;
constexpr int32_t kRegion = 121, kRegionWidth = 3;
constexpr int32_t kNotam = 126, kNotamWidth = 20;
constexpr int32_t kFSS = 146, kFSSWidth = 28;
constexpr int32_t kPatternAltitude = 174;
// Start of ten consecutive 32-bit values: the last one is at 186 + 4 * 9 = 222 and ends just
// before kAttendance at 226.
constexpr int32_t kServiceValues = 186;
constexpr int32_t kAttendance = 226, kAttendanceStart = 230, kAttendanceEnd = 234;
constexpr int32_t kLighting = 238, kLightingStart = 242, kLightingEnd = 246;
constexpr int32_t kCategory = 251, kSearchFlag = 258;

constexpr double kFullCircle = 1296000.0;  // arc-seconds
constexpr double kHalfCircle = 648000.0;

// Record bytes of the service flags, by flag bit (bit 4 is not in the record).
constexpr int32_t kServiceFlagBytes[8] = {178, 179, 180, 181, -1, 183, 184, 185};

// The order matters, since mRegion is the index plus one: "ASO" at index 7 gives region 8, and 0
// is left for no match.
constexpr const char* kRegionCodes[10] = {"AAL", "ACE", "AEA", "AGL", "AIN", "ANE", "ANM", "ASO", "ASW", "AWP"};

// Brings a longitude difference into half a circle either way, so that places on both sides of the
// 180 degree meridian compare as neighbours. For 647000 and -647000 the plain difference 1294000
// becomes -2000.
double wrapDifference(double d)
{
    while (d > kHalfCircle) d -= kFullCircle;
    while (d < -kHalfCircle) d += kFullCircle;
    return d;
}

CTimeOfDaySpan spanFromSeconds(int32_t start, int32_t end)
{
    CVRKTime from, to;
    from.SetTimeFromSeconds(static_cast<uint32_t>(start));
    to.SetTimeFromSeconds(static_cast<uint32_t>(end));
    CTimeOfDaySpan span;
    span.Set(from, to);
    return span;
}


// Tests bits, so a mixed surface counts as hard if either the concrete or the asphalt bit is set.
bool hasHardSurface(const CRunway& runway) { return (runway.surfaceType & (kSurfaceConcrete | kSurfaceAsphalt)) != 0; }

}  // namespace

// ---------------------------------------------------------------- construction

CAirport::CAirport()
{
    SetDefaults();
    UpdateExtents();
    SetDetailLevel(0);
}

// The delegated constructor has already set up a complete empty airport; a null list means that
// the runway keys are not wanted.
CAirport::CAirport(const SAirportRecord& record) : CAirport()
{
    LoadFromRecord(record, nullptr);
    SetDetailLevel(0);
    UpdateExtents();
}

// Finds one airport by its key, or by its FAA identifier and then its ICAO identifier. When the
// table cannot be used or nothing matches, it returns early with the defaults, without runways or
// comms.
CAirport::CAirport(const char* key, bool byAirportKey, StringList* runwayKeys)
{
    SetDefaults();
    CDatabase table;
    table.OpenWithIndex("airport", byAirportKey ? "airport" : "aprtfaa");
    if (!table.isOpen() || !table.hasIndex()) return;
    CRecordList found = table.FindText(key);
    // The ICAO index is tried just when the FAA search came back empty, so an FAA match wins if
    // one text fits both.
    if (found.GetCount() == 0 && !byAirportKey) {
        table.OpenIndex("aprticao");
        if (table.hasIndex()) found = table.FindText(key);
    }
    const CAirportRecordArray records(table, found);
    table.Close();
    SAirportRecord record;
    // Takes the first match if several records were found.
    if (!records.GetAt(0, record)) return;
    SetFromRecord(record);
    LoadRunways(runwayKeys);
    LoadComms();
    UpdateExtents();
    SetDetailLevel(0);
}

// The airport owns its runways and comms. mPrimaryRunway and mLongestRunway point into the runway
// list and must not be deleted on their own.
CAirport::~CAirport()
{
    mRunways.deleteElements();
    mComms.deleteElements();
}

CWorldObject* CAirport::Clone() const
{
    auto* copy = new CAirport;
    copy->CopyFrom(*this);
    return copy;
}

// Copies from any world object: one that is not an airport gives just the base part and the detail
// level. Runways and comms are cloned, so the two airports share none of them.
void CAirport::CopyFrom(const CWorldObject& object)
{
    // Without this test a self-copy would delete the very runways it is about to clone.
    if (&object == this) return;
    CWorldObject::CopyFrom(object);
    mDetailLevel = object.GetDetailLevel();
    const auto* other = dynamic_cast<const CAirport*>(&object);
    if (!other) return;
    for (int i = 0; i < 4; ++i) mCorners[i] = other->mCorners[i];
    // A raw byte copy, which holds only while the display items are trivially copyable.
    std::memcpy(mDisplayItems, other->mDisplayItems, sizeof mDisplayItems);
    mDisplayItemCount = other->mDisplayItemCount;
    for (int i = 0; i < kMaxTaxiArrows; ++i) {
        mTaxiArrows[i][0] = other->mTaxiArrows[i][0];
        mTaxiArrows[i][1] = other->mTaxiArrows[i][1];
    }
    mTaxiArrowCount = other->mTaxiArrowCount;
    mKey = other->mKey;
    mFAAIdentifier = other->mFAAIdentifier;
    mICAOIdentifier = other->mICAOIdentifier;
    mAirportType = other->mAirportType;
    for (int i = 0; i < kUnicomCount; ++i) mUnicom[i] = other->mUnicom[i];
    mCTAF = other->mCTAF;
    mState = other->mState;
    mCounty = other->mCounty;
    mCity = other->mCity;
    mCountry = other->mCountry;
    mElevation = other->mElevation;
    mName = other->mName;
    mOwnership = other->mOwnership;
    mUsage = other->mUsage;
    mRegion = other->mRegion;
    mMagneticVariation = other->mMagneticVariation;
    mMagneticEpoch = other->mMagneticEpoch;
    mPatternAltitude = other->mPatternAltitude;
    mSectional = other->mSectional;
    mFSSIdentifier = other->mFSSIdentifier;
    mServiceFlags = other->mServiceFlags;
    mNotamFacility = other->mNotamFacility;
    mFuelTypes = other->mFuelTypes;
    mFrameRepair = other->mFrameRepair;
    mEngineRepair = other->mEngineRepair;
    mBottledOxygen = other->mBottledOxygen;
    mBulkOxygen = other->mBulkOxygen;
    mBeaconLens = other->mBeaconLens;
    mBasedAircraft = other->mBasedAircraft;
    mCommercialOperations = other->mCommercialOperations;
    mGeneralAviationOperations = other->mGeneralAviationOperations;
    mMilitaryOperations = other->mMilitaryOperations;
    mAttendanceFlags = other->mAttendanceFlags;
    mAttendanceHours = other->mAttendanceHours;
    mLightingFlags = other->mLightingFlags;
    mLightingHours = other->mLightingHours;
    mPilotLightingTime = other->mPilotLightingTime;
    mPilotLightingLevel = other->mPilotLightingLevel;
    mCategory = other->mCategory;
    mSearchFlag = other->mSearchFlag;

    mRunways.deleteElements();
    CRunwayIter runways(other->mRunways);
    while (CRunway* runway = runways.next()) {
        CRunway* copy = runway->Clone();
        // The clone has to belong to this airport and not to the one it was copied from.
        copy->SetAirport(this);
        mRunways.add(copy);
    }
    mComms.deleteElements();
    CCommIter comms(other->mComms);
    while (CComm* comm = comms.next()) mComms.add(comm->Clone());
}

// ---------------------------------------------------------------- loading

void CAirport::SetDefaults()
{
    // Resets the plain fields but leaves the runway and comm lists alone; LoadRunways and
    // LoadComms empty those.
    SetGestalt(kGestaltVisible);
    mType = STag('airp');
    mCountry = "USA";
    mServiceFlags = 0;
    mSearchFlag = false;
    mAirportType = mOwnership = mUsage = mRegion = 0;
    mMagneticVariation = 0.0;
    mMagneticEpoch = 0;
    mPatternAltitude = 0.0;
    for (float& f : mUnicom) f = 0.0f;
    mCTAF = 0.0f;
    mFuelTypes = mFrameRepair = mEngineRepair = mBottledOxygen = mBulkOxygen = mBeaconLens = 0;
    mBasedAircraft = mCommercialOperations = mGeneralAviationOperations = mMilitaryOperations = 0;
    mAttendanceFlags = mLightingFlags = 0;
    mCategory = 0;
    mPilotLightingTime = mPilotLightingLevel = 0;
    mTaxiArrowCount = 0;
    // The runways belong to mRunways, so dropping these pointers frees nothing.
    mPrimaryRunway = mLongestRunway = nullptr;
}

// Decodes the fixed-offset record into the fields. It expects SetDefaults to have run, because a
// region code that is not in the table leaves mRegion as it was.
void CAirport::SetFromRecord(const SAirportRecord& record)
{
    const uint8_t* r = record.bytes;
    mKey = recordText(r, kKey, kKeyWidth);
    mFAAIdentifier = recordText(r, kFAA, kFAAWidth);
    mICAOIdentifier = recordText(r, kICAO, kICAOWidth);
    mName = recordText(r, kName, kNameWidth);
    mCountry = recordText(r, kCountry, kCountryWidth);
    mState = recordText(r, kState, kStateWidth);
    mCounty = recordText(r, kCounty, kCountyWidth);
    mAirportType = recordInt32(r, kType);
    const int32_t elevation = recordInt32(r, kElevation);
    mPosition = SPosition(recordDouble(r, kLatitude), recordDouble(r, kLongitude), elevation, 1);
    mElevation = elevation;
    mOwnership = recordInt32(r, kOwnership);
    mUsage = recordInt32(r, kUsage);
    const VRKStr region = recordText(r, kRegion, kRegionWidth);
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(region.getText(), kRegionCodes[i]) == 0) mRegion = i + 1;
    mNotamFacility = recordText(r, kNotam, kNotamWidth);
    mFSSIdentifier = recordText(r, kFSS, kFSSWidth);
    mPatternAltitude = recordInt32(r, kPatternAltitude);
    // The flag byte must be exactly 'Y' to set its bit; any other value clears it. Bit 4 has the
    // offset -1 and is skipped, so it keeps its earlier state.
    for (int bit = 0; bit < 8; ++bit) {
        if (kServiceFlagBytes[bit] < 0) continue;
        if (r[kServiceFlagBytes[bit]] == 'Y')
            mServiceFlags = static_cast<uint8_t>(mServiceFlags | (1u << bit));
        else
            mServiceFlags = static_cast<uint8_t>(mServiceFlags & ~(1u << bit));
    }
    // The pointers must stay in the order of the record. Index 6, for example, reads offset 186 +
    // 24 = 210 into mBasedAircraft.
    int32_t* values[10] = {&mFuelTypes,     &mFrameRepair,          &mEngineRepair,
                           &mBottledOxygen, &mBulkOxygen,           &mBeaconLens,
                           &mBasedAircraft, &mCommercialOperations, &mGeneralAviationOperations,
                           &mMilitaryOperations};
    for (int i = 0; i < 10; ++i) *values[i] = recordInt32(r, kServiceValues + 4 * i);
    mAttendanceFlags = recordInt32(r, kAttendance);
    mAttendanceHours = spanFromSeconds(recordInt32(r, kAttendanceStart), recordInt32(r, kAttendanceEnd));
    mLightingFlags = recordInt32(r, kLighting);
    mLightingHours = spanFromSeconds(recordInt32(r, kLightingStart), recordInt32(r, kLightingEnd));
    mCategory = recordSignedByte(r, kCategory);
    mSearchFlag = r[kSearchFlag] != 0;
}

// The order is fixed: SetFromRecord supplies the key by which runways and comms are looked up and
// the position used to place runways, and UpdateExtents needs the finished runway list.
void CAirport::LoadFromRecord(const SAirportRecord& record, StringList* runwayKeys)
{
    SetDefaults();
    SetFromRecord(record);
    LoadRunways(runwayKeys);
    LoadComms();
    UpdateExtents();
}

// The list takes ownership and a null is ignored. The box, the sort order and the primary and
// longest runways are not updated here.
void CAirport::AddRunway(CRunway* runway)
{
    if (runway) mRunways.add(runway);
}

// Replaces the runways with those stored under mKey and picks the longest and the primary one on
// the way. If runwayKeys is given, a newly allocated key is added to it for each runway.
void CAirport::LoadRunways(StringList* runwayKeys)
{
    using namespace runway_record;
    mRunways.deleteElements();
    // Cleared together with the list, as both would otherwise point to deleted runways, even on
    // the early return below.
    mPrimaryRunway = mLongestRunway = nullptr;
    CDatabase table;
    table.Open("runway");
    if (!table.isOpen() || !table.hasIndex()) return;
    const CRunwayRecordArray records(table, table.FindText(mKey.getText()));
    table.Close();
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        // Works on a copy, because missing end coordinates are filled in below and the record
        // array is const.
        SRunwayRecord record = records.data()[i];
        uint8_t* base = record.bytes + kBaseEnd;
        uint8_t* recip = record.bytes + kReciprocalEnd;
        // A coordinate of exactly zero counts as missing, and one missing value is enough to have
        // both ends computed again.
        const bool unplaced = recordDouble(base, kEndLatitude) == 0.0 || recordDouble(base, kEndLongitude) == 0.0 ||
                              recordDouble(recip, kEndLatitude) == 0.0 || recordDouble(recip, kEndLongitude) == 0.0;
        if (unplaced) {
            // The division is done on integers, so a length of 5001 gives a half of 2500.
            const double half = recordInt32(record.bytes, kLength) / 2;
            SPosition end;
            // Each end lies in the direction of the other end's heading. With a base heading of 90
            // and a reciprocal heading of 270, the base end is placed west of the airport's
            // position and its runway leads east.
            end.SetFromRangeBearing(mPosition, half, recordDouble(recip, kEndMagneticHeading) * M_PI / 180.0);
            storeLEDouble(base + kEndLatitude, end.latitude);
            storeLEDouble(base + kEndLongitude, end.longitude.value());
            end.SetFromRangeBearing(mPosition, half, recordDouble(base, kEndMagneticHeading) * M_PI / 180.0);
            storeLEDouble(recip + kEndLatitude, end.latitude);
            storeLEDouble(recip + kEndLongitude, end.longitude.value());
        }
        // Created after the coordinates are stored, so the runway is built from the completed
        // record.
        auto* runway = new CRunway(this, record);
        AddRunway(runway);
        if (runwayKeys) runwayKeys->add(new VRKStr(recordText(record.bytes, runway_record::kKey, runway_record::kKeyWidth)));
        // The comparison is strict, so the first of several equally long runways stays the
        // longest.
        if (!mLongestRunway || runway->length > mLongestRunway->length) mLongestRunway = runway;
        // Each runway is compared with the current primary: it takes over if it alone has an ILS,
        // else if it alone has a hard surface, else if it is longer. Record order therefore
        // counts. A paved 5000 with ILS gives way to a later 7000 without, but in the reverse
        // order the ILS runway ends up as primary.
        if (!mPrimaryRunway || (!mPrimaryRunway->HasILS() && runway->HasILS())) {
            mPrimaryRunway = runway;
        } else if (!hasHardSurface(*mPrimaryRunway) && hasHardSurface(*runway)) {
            mPrimaryRunway = runway;
        } else if (runway->length > mPrimaryRunway->length) {
            mPrimaryRunway = runway;
        }
    }
}

// Prefers the navigation data manager and reads the comm table just when there is no manager or it
// reports no comms for this airport.
void CAirport::LoadComms()
{
    mComms.deleteElements();
    if (gNavDataManager && gNavDataManager->CollectCommsOfAirport(mKey.getText(), mComms) > 0) return;
    CDatabase table;
    table.Open("comm");
    if (!table.isOpen() || !table.hasIndex()) return;
    const CCommRecordArray records(table, table.FindText(mKey.getText()));
    table.Close();
    CCommFilter byName;
    // The filter supplies the order that insertSorted uses below.
    mComms.setFilter(&byName);
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        const SCommRecord& record = records.data()[i];
        // The frequencies are doubles at 48, 56 and so on; a record in which all of them are zero
        // is not added.
        bool anyFrequency = false;
        for (int f = 0; f < kCommFrequencyCount; ++f)
            if (recordDouble(record.bytes, 48 + 8 * f) != 0.0) anyFrequency = true;
        if (anyFrequency) mComms.insertSorted(new CComm(record));
    }
    // byName is a local object, so the list must let go of it before the method returns.
    mComms.setFilter(nullptr);
}

// ---------------------------------------------------------------- area

void CAirport::UpdateExtents()
{
    // The box starts as a single point and grows with each runway. Just the south-west and
    // north-east corners are seeded, as ExtendExtents derives the other two from them.
    mCorners[0] = mPosition;
    mCorners[2] = mPosition;
    CRunwayIter runways(mRunways);
    while (CRunway* runway = runways.next()) {
        // ExtendBox works on copies, and ExtendExtents then merges the result into the corners
        // with the longitude wrap handled.
        SPosition southWest = mCorners[0], northEast = mCorners[2];
        runway->ExtendBox(southWest, northEast);
        ExtendExtents(southWest, northEast);
    }
    double ground = 0.0;
    // Known terrain overrides the elevation from the record, cut to a whole number. It comes after
    // the corners are set, since SetElevation writes their altitude too.
    if (worldGroundElevation(mPosition, ground)) SetElevation(static_cast<int32_t>(ground));
    mDisplayItemCount = 0;
    mTaxiArrowCount = 0;
    // GetSurfaceAt relies on this order to find the longest runway first.
    SortRunways();
    if (mLightingFlags & kLightsPilotControlled) SetGestalt(kGestaltSimulated);
    UpdateRunwayLighting();
}

// Exchange sort by ascending length: equal lengths keep their order.
void CAirport::SortRunways()
{
    std::vector<CRunway*> runways;
    CRunwayIter walk(mRunways);
    while (CRunway* runway = walk.next()) runways.push_back(runway);
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < runways.size(); ++i)
        for (size_t j = i + 1; j < runways.size(); ++j)
            if (runways[j]->length < runways[i]->length) std::swap(runways[i], runways[j]);
    // Takes the runways off the list without deleting them; the vector holds the pointers until
    // they are added back, so the primary and longest pointers stay valid.
    mRunways.removeAll();
    for (CRunway* runway : runways) mRunways.add(runway);
}

// Widens the box to take in both points, which may come in either order, and never shrinks it.
// Corners run south-west, south-east, north-east, north-west; their altitudes are left alone.
void CAirport::ExtendExtents(const SPosition& a, const SPosition& b)
{
    double south = mCorners[0].latitude, north = mCorners[2].latitude;
    double west = mCorners[0].longitude.value(), east = mCorners[2].longitude.value();
    for (const SPosition* p : {&a, &b})
        if (p->latitude < south) south = p->latitude;
    for (const SPosition* p : {&a, &b})
        if (p->latitude > north) north = p->latitude;
    // Longitudes are compared by wrapped difference. With both sides at 647900, a point at -647900
    // lies 200 to the east, so the east side moves across the meridian and the west side stays.
    for (const SPosition* p : {&a, &b})
        if (wrapDifference(p->longitude.value() - west) < 0) west = p->longitude.value();
    for (const SPosition* p : {&a, &b})
        if (wrapDifference(p->longitude.value() - east) > 0) east = p->longitude.value();
    mCorners[0].latitude = south;
    mCorners[0].longitude = west;
    mCorners[2].latitude = north;
    mCorners[2].longitude = east;
    mCorners[1].latitude = south;
    mCorners[1].longitude = east;
    mCorners[3].latitude = north;
    mCorners[3].longitude = west;
}

// The taxiway extent is a pair of offsets from TaxiwayOrigin. UpdateExtents starts the box afresh
// from the runways, so this has to be called again after it.
void CAirport::ExtendByTaxiways()
{
    SVector minimum, maximum;
    mTaxiways.GetExtent(minimum, maximum);
    const SPosition origin = TaxiwayOrigin();
    ExtendExtents(origin.OffsetBy(minimum), origin.OffsetBy(maximum));
}

// Points on the edge are outside, so the zero-size box of an airport without runways contains
// nothing.
bool CAirport::Contains(const SPosition& position) const
{
    if (!(position.latitude > mCorners[0].latitude && position.latitude < mCorners[2].latitude)) return false;
    const double fromWest = wrapDifference(position.longitude.value() - mCorners[0].longitude.value());
    const double fromEast = wrapDifference(position.longitude.value() - mCorners[2].longitude.value());
    return fromWest > 0 && fromEast < 0;
}

// The north-west corner comes before the north-east one in the parameters, but after it in
// mCorners.
void CAirport::GetCorners(SPosition& southWest, SPosition& southEast, SPosition& northWest, SPosition& northEast,
                          int32_t& elevation) const
{
    southWest = mCorners[0];
    southEast = mCorners[1];
    northEast = mCorners[2];
    northWest = mCorners[3];
    elevation = mElevation;
}

// The elevation is held in several places, and this method keeps the airport, its corners, its
// runways and the taxiway origin in step.
void CAirport::SetElevation(int32_t feet)
{
    mElevation = feet;
    mPosition.altitude = feet;
    for (SPosition& corner : mCorners) corner.altitude = feet;
    CRunwayIter runways(mRunways);
    while (CRunway* runway = runways.next()) runway->SetElevation(feet);
    mTaxiways.origin.altitude = feet;
}

void CAirport::SnapToGround()
{
    double ground = 0.0;
    if (worldGroundElevation(mPosition, ground)) SetElevation(static_cast<int32_t>(ground));
}

// Runways are tested before taxiways. When nothing matches, the result is false and surface is
// left untouched.
bool CAirport::GetSurfaceAt(const SPosition& position, int32_t& surface) const
{
    // List positions start at 1. Walking from the end meets the longest runway first, so it
    // decides the surface where two cross.
    for (uint16_t i = mRunways.count(); i >= 1; --i) {
        const CRunway* runway = mRunways.at(i);
        if (!runway->Contains(position)) continue;
        // Compares whole values, so a runway with both the concrete and the asphalt bit set falls
        // to the default, asphalt.
        switch (runway->surfaceType) {
        case kSurfaceConcrete: surface = kGroundConcrete; break;
        case kSurfaceAsphalt: surface = kGroundAsphalt; break;
        case kSurfaceTurf: surface = kGroundTurf; break;
        case kSurfaceDirt: surface = kGroundDirt; break;
        default: surface = kGroundAsphalt; break;
        }
        return true;
    }
    // The taxiway test works with offsets, so the position is first made relative to the origin;
    // pavement found here is reported as concrete.
    if (mTaxiways.IsLoaded() && mTaxiways.OnPavement(position.VectorFrom(TaxiwayOrigin()))) {
        surface = kGroundConcrete;
        return true;
    }
    return false;
}

bool CAirport::HasPlacedRunway() const
{
    CRunwayIter runways(mRunways);
    while (CRunway* runway = runways.next())
        if (runway->HasBothEnds()) return true;
    return false;
}

// The FAA identifier wins over the ICAO one. The result is empty if both are, which the taxiway
// methods check for.
void CAirport::GetIdentifier(VRKStr& out) const
{
    out = mFAAIdentifier.getLength() > 0 ? mFAAIdentifier : mICAOIdentifier;
}

// Copies the first comm that shares a bit with typeMask. The copy's type is set to the whole mask
// asked for, not the comm's own type; out is unchanged if none fits.
bool CAirport::GetComm(int32_t typeMask, CComm& out) const
{
    CCommIter comms(mComms);
    while (CComm* comm = comms.next()) {
        if (!(comm->GetType() & typeMask)) continue;
        out.CopyFrom(*comm);
        out.SetType(typeMask);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- lighting

bool CAirport::IsAttended() const
{
    // No schedule at all counts as unattended, as does a situation without a time of day.
    if (mAttendanceFlags == 0) return false;
    CVRKTime now;
    if (!navSituationTimeOfDay(now)) return false;
    int32_t month = 0, day = 0, year = 0;
    now.GetDate(month, day, year);
    const uint32_t flags = static_cast<uint32_t>(mAttendanceFlags);
    // Month n is tested at bit n + 1 and weekday n at bit 16 + n, so month 12 uses bit 13 and
    // stays below the weekdays. Both bits must be set.
    const uint32_t monthBit = 2u << month;
    const uint32_t weekdayBit = 65536u << now.GetDayOfWeek();
    if (!(flags & monthBit) || !(flags & weekdayBit)) return false;
    // The all-day flag is tested before the hours, so the time span is ignored when both are set.
    if (flags & kAttendedAllDay) return true;
    if (flags & kAttendedHours) return mAttendanceHours.Contains(now);
    return false;
}

// The first flag that is set decides: always on, then attendance, then the pilot's timer. With
// none of them, the lights follow the situation's lighting state.
bool CAirport::AreLightsOn() const
{
    if (mLightingFlags & kLightsAlwaysOn) return true;
    if (mLightingFlags & kLightsWhenAttended) return IsAttended();
    if (mLightingFlags & kLightsPilotControlled) return mPilotLightingTime > 0;
    return navSituationLightingState() != 1;
}

// Runways hold a copy of the state, which stays as it is until the next call, even if the timer or
// the time of day has changed.
void CAirport::UpdateRunwayLighting()
{
    const int32_t on = AreLightsOn() ? 1 : 0;
    CRunwayIter runways(mRunways);
    while (CRunway* runway = runways.next()) runway->lightsOn = on;
}

void CAirport::SetPilotLighting(int32_t minutes, int32_t level)
{
    // The timer counts 3932160 units a minute, the unit navSituationFrameTime must also use: 15
    // minutes give 58982400. Above 546 minutes the product no longer fits 32 bits.
    mPilotLightingTime = minutes * 3932160;
    mPilotLightingLevel = level;
}

int32_t CAirport::GetPilotLightingLevel() const
{
    // The stored level counts just while the lights are pilot controlled and the timer is not
    // zero.
    return (mLightingFlags & kLightsPilotControlled) && mPilotLightingTime != 0 ? mPilotLightingLevel : 0;
}

void CAirport::UpdatePilotLighting()
{
    if (mPilotLightingTime <= 0) return;
    mPilotLightingTime -= navSituationFrameTime();
    // Landing on exactly zero returns here with the level still stored, but GetPilotLightingLevel
    // already gives 0 because the timer is zero.
    if (mPilotLightingTime >= 0) return;
    mPilotLightingTime = 0;
    mPilotLightingLevel = 0;
}

// ---------------------------------------------------------------- taxiways

void CAirport::LoadTaxiways()
{
    VRKStr identifier;
    GetIdentifier(identifier);
    if (identifier.getLength() == 0) return;
    mTaxiways.Load(identifier.getText());
    // Set after loading, so the taxiways lie at the airport's altitude.
    mTaxiways.origin.altitude = mPosition.altitude;
}

// An origin with both coordinates zero counts as unset and the airport's position is used instead.
// The altitude is the airport's in either case.
SPosition CAirport::TaxiwayOrigin() const
{
    const SPosition& origin = mTaxiways.origin;
    SPosition result = origin.latitude != 0.0 || origin.longitude.value() != 0.0 ? origin : mPosition;
    result.altitude = mPosition.altitude;
    return result;
}

// Asks whether a file exists under the identifier that LoadTaxiways would use, without loading it.
bool CAirport::HasTaxiwayFile() const
{
    VRKStr identifier;
    GetIdentifier(identifier);
    return identifier.getLength() > 0 && mTaxiways.Exists(identifier.getText());
}
