#pragma once
// CAirport: the world object of one airport. It carries the airport's
// directory data from a 330-byte record of table "airport", owns its runways
// and communication facilities, keeps the latitude/longitude rectangle that
// covers them, answers where it is and what surface lies under a point,
// decides whether its lights are on, draws everything flat on the airport
// once a frame (runways, taxiways, the taxi-guidance arrows ATC queues and
// the objects inside its area) and streams itself in situation files.
//
// Record fields (byte offsets): 4 key (10), 14 FAA identifier (4), 18 ICAO
// identifier (5), 23 name (40), 63 country (3), 66 state (3), 69 county (20),
// 89 type, 93 latitude and 101 longitude (doubles, arc-seconds), 109
// elevation (ft), 113 ownership, 117 usage, 121 region (3), 126 NOTAM
// facility (20), 146 FSS identifier (28), 174 pattern altitude, 178..185
// service flags ('Y'), 186..222 ten values from fuel types to military
// operations, 226 attendance flags, 230/234 attendance start/end (seconds
// after midnight), 238 lighting flags, 242/246 lighting start/end, 251
// category (signed byte), 258 search flag.
#include <cstdint>
#include <memory>

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "scenery/navigation/comm.h"
#include "scenery/ground/ground_type_database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/airports/runway.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "scenery/objects/world_object.h"

class StringList;
struct SDisplayListItem;

// The runways of one airport; owns them.
class CRunwayList : public DSTypedList<CRunway> {
public:
    explicit CRunwayList(bool referenceList = false) : DSTypedList<CRunway>(referenceList) {}
};
using CRunwayIter = DSTypedIterator<CRunway>;

// Service flag bits.
inline constexpr uint8_t kAirportFSS = 0x01;
inline constexpr uint8_t kAirportNotamD = 0x02;
inline constexpr uint8_t kAirportATC = 0x04;
inline constexpr uint8_t kAirportSegmentedCircle = 0x08;
inline constexpr uint8_t kAirportLandingFee = 0x10;
inline constexpr uint8_t kAirportJointUse = 0x20;
inline constexpr uint8_t kAirportMilitaryRights = 0x40;
inline constexpr uint8_t kAirportCustoms = 0x80;

// Lighting flag bits.
inline constexpr int32_t kLightsAlwaysOn = 0x02;
inline constexpr int32_t kLightsWhenAttended = 0x04;
inline constexpr int32_t kLightsPilotControlled = 0x08;
// Attendance flag bits beside the month and weekday bits.
inline constexpr int32_t kAttendedAllDay = 0x10000000;
inline constexpr int32_t kAttendedHours = 0x20000000;

class CAirport : public CWorldObject, public CRunwayOwner, public CGroundSurfaceAirport {
public:
    static constexpr int kMaxDisplayItems = 255;
    static constexpr int kMaxTaxiArrows = 100;
    static constexpr int kUnicomCount = 6;

    CAirport();
    explicit CAirport(const SAirportRecord& record);
    // Looks the text up by airport key, or by FAA then ICAO identifier; an
    // unknown text leaves a default airport.
    CAirport(const char* key, bool byAirportKey, StringList* runwayKeys = nullptr);
    ~CAirport() override;

    // CWorldObject.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    // With another airport: everything but the primary and longest runway
    // references; runways and facilities are cloned.
    void CopyFrom(const CWorldObject& other) override;
    void Draw() override;
    void SnapToGround() override;
    // The per-frame update of a simulated airport (one with pilot-controlled
    // lighting): counts the pilot lighting time down.
    void Simulate() override { UpdatePilotLighting(); }

    // CRunwayOwner.
    const VRKStr& GetName() const { return mName; }
    const VRKStr& GetKey() const override { return mKey; }
    double GetElevation() const override { return mElevation; }
    int32_t GetPilotLightingLevel() const override;
    bool HasPilotControlledLighting() const override { return (mLightingFlags & kLightsPilotControlled) != 0; }

    // CGroundSurfaceAirport; strictly inside the area (edges excluded).
    bool Contains(const SPosition& position) const override;
    bool GetSurfaceAt(const SPosition& position, int32_t& surface) const override;

    // Items past 255 in a frame are left out (logged once per airport):
    // failing the whole frame for one object too many helps nobody.
    virtual void AddDisplayItem(SDisplayListItem* item);
    virtual bool IsAirport() const { return true; }
    virtual bool HasPlacedRunway() const;
    virtual int32_t GetRunwayCount() const { return mRunways.count(); }
    virtual bool IsAttended() const;
    virtual bool AreLightsOn() const;
    virtual void UpdateRunwayLighting();
    virtual void ClearFrameQueues();
    virtual void GetCorners(SPosition& southWest, SPosition& southEast, SPosition& northWest, SPosition& northEast,
                            int32_t& elevation) const;
    virtual const SPosition& GetSouthWestCorner() const { return mCorners[0]; }
    virtual const SPosition& GetSouthEastCorner() const { return mCorners[1]; }
    virtual const SPosition& GetNorthWestCorner() const { return mCorners[3]; }
    virtual const SPosition& GetNorthEastCorner() const { return mCorners[2]; }
    virtual void SetElevation(int32_t feet);
    virtual void ExtendByTaxiways();
    virtual void SetFromRecord(const SAirportRecord& record);
    virtual void LoadFromRecord(const SAirportRecord& record, StringList* runwayKeys = nullptr);
    virtual void LoadTaxiways();
    virtual bool HasTaxiwayFile() const;
    // The frame the taxiway set is drawn in: its origin, or the airport when
    // the set has none; at the airport's elevation.
    SPosition TaxiwayOrigin() const;
    // Ignored past 100 segments in a frame.
    virtual void AddTaxiArrow(const SPosition& from, const SPosition& to);
    virtual void GetIdentifier(VRKStr& out) const;
    const VRKStr& GetICAOIdentifier() const { return mICAOIdentifier; }
    virtual bool GetComm(int32_t typeMask, CComm& out) const;
    virtual CRunway* GetLongestRunway() const { return mLongestRunway; }
    virtual CRunway* GetPrimaryRunway() const { return mPrimaryRunway; }
    virtual void SetDefaults();
    virtual void ExtendExtents(const SPosition& a, const SPosition& b);
    virtual void LoadRunways(StringList* runwayKeys = nullptr);
    virtual void LoadComms();
    virtual void AddRunway(CRunway* runway);

    void UpdateExtents();
    void UpdatePilotLighting();
    void SetPilotLighting(int32_t minutes, int32_t level);
    void DrawContents();
    void DrawBoundary() const;
    // Draws one queued taxi-guidance segment in the current eye frame.
    void DrawTaxiArrow(const SPosition& from, const SPosition& to) const;

    // The distances along a segment of length feet at which its chevrons
    // stand (none for 45 ft or less).
    static int TaxiArrowChevrons(double length, double distances[], int capacity);

    const CRunwayList& GetRunways() const { return mRunways; }
    const CCommList& GetComms() const { return mComms; }
    const CTaxiwayModelSet& GetTaxiways() const { return mTaxiways; }
    int32_t GetDisplayItemCount() const { return mDisplayItemCount; }
    int32_t GetTaxiArrowCount() const { return mTaxiArrowCount; }

    // Directory data, as the record and the stream give it.
    VRKStr mKey;
    VRKStr mFAAIdentifier;
    VRKStr mICAOIdentifier;
    int32_t mAirportType = 0;
    float mUnicom[kUnicomCount] = {};
    float mCTAF = 0.0f;
    VRKStr mState;
    VRKStr mCounty;
    VRKStr mCity;
    VRKStr mCountry;
    int32_t mElevation = 0;
    VRKStr mName;
    int32_t mOwnership = 0;
    int32_t mUsage = 0;
    int32_t mRegion = 0;
    double mMagneticVariation = 0.0;
    int32_t mMagneticEpoch = 0;
    double mPatternAltitude = 0.0;
    VRKStr mSectional;
    VRKStr mFSSIdentifier;
    uint8_t mServiceFlags = 0;
    VRKStr mNotamFacility;
    int32_t mFuelTypes = 0;
    int32_t mFrameRepair = 0;
    int32_t mEngineRepair = 0;
    int32_t mBottledOxygen = 0;
    int32_t mBulkOxygen = 0;
    int32_t mBeaconLens = 0;
    int32_t mBasedAircraft = 0;
    int32_t mCommercialOperations = 0;
    int32_t mGeneralAviationOperations = 0;
    int32_t mMilitaryOperations = 0;
    int32_t mAttendanceFlags = 0;
    CTimeOfDaySpan mAttendanceHours;
    int32_t mLightingFlags = 0;
    CTimeOfDaySpan mLightingHours;
    int32_t mCategory = 0;
    bool mSearchFlag = false;
    int32_t mPilotLightingTime = 0;  // 1/65536 s
    int32_t mPilotLightingLevel = 0;

private:
    void DrawQueuedItems();
    void PlaceEye() const;
    void SortRunways();

    // South-west, south-east, north-east, north-west.
    SPosition mCorners[4];
    SDisplayListItem* mDisplayItems[kMaxDisplayItems + 1] = {};
    int32_t mDisplayItemCount = 0;
    bool mDisplayItemsLogged = false;
    int32_t mTaxiArrowCount = 0;
    SPosition mTaxiArrows[kMaxTaxiArrows][2];
    CRunwayList mRunways;
    CCommList mComms;
    CRunway* mPrimaryRunway = nullptr;
    CRunway* mLongestRunway = nullptr;
    CTaxiwayModelSet mTaxiways;
};

// The factory's creation of subtype airp (the table row raises "No memory
// for CAirport" when memory cannot be had).
void registerAirportType();

// A row of ground chevrons from `origin` along `heading` (radians, true)
// over `length` feet, at the distances TaxiArrowChevrons gives: the taxi
// arrows and the flight-path segments are painted through it.
void drawGroundChevronRow(const SPosition& origin, double heading, double length);
// One chevron x feet across and z feet along, in the frame the row set up.
void drawGroundChevron(double x, double z);
