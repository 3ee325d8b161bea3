#pragma once
// CFlightPlan: a vehicle's ordered waypoints with one active waypoint, saved
// as the vehicle's 'fplf' file and sequenced leg by leg as the vehicle moves.
// Each waypoint is an airport, a navaid, a database fix or a point of the
// user's; the first three are named by a navigation-database key and take
// their position and magnetic variation from its record.
//
// The icon rows and names here are also the vector map's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "scenery/database/record_arrays.h"

// The waypoint kinds: the kind tag, and the factory subtype under 'sway'.
enum FPWaypointKind : uint32_t {
    kFPAirportWaypoint = 'sarw',
    kFPNavaidWaypoint = 'snav',
    kFPDatabaseWaypoint = 'wywy',
    kFPUserWaypoint = 'usrw',
};

// Icon rows and names. Column: 3 for the map, else 1 selected, else 2 on
// the route, else 0: "Icons\Fp-Ico", "Icons\Fp-Sel", "Icons\Fp-Rte" with the
// row's code and ".bmp", and the map symbol under "UI\".
inline constexpr int kAirportIconRows = 25;
inline constexpr int kNavaidIconRows = 4;
// The airport row: class + 6 with the search flag + 12 for ownership 3, 4
// and 5. The class is a signed record byte: a row outside 0 ... 24 has no
// icon.
int AirportIconRow(int airportClass, int searchFlag, int ownership);
// Empty outside the table.
std::string AirportIconName(int row, bool selected, bool onRoute, bool forMap);
int NavaidIconRow(int32_t typeFlags);
std::string NavaidIconName(int row, bool selected, bool onRoute, bool forMap);
// A database fix's row from its flag word.
int FixIconRow(int32_t flags);
std::string FixIconName(int row, bool selected, bool onRoute, bool forMap);

class CFPWaypoint : public CStreamableObject {
public:
    CFPWaypoint() = default;
    ~CFPWaypoint() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // A copy of the same class with its record reloaded; null in the base.
    virtual CFPWaypoint* Clone() const { return nullptr; }
    // Degrees, as the record gives it (east positive).
    virtual float GetMagneticVariation() const { return variation; }
    // A true bearing (radians) as a magnetic one (degrees, 0 ... 360).
    virtual float ToMagnetic(float bearing) const;
    virtual float GetMagneticCourse() const { return ToMagnetic(static_cast<float>(legCourse)); }
    // Position and variation from the record the key names; nothing changes
    // when there is none.
    virtual void LoadFromDatabase() { }
    virtual std::string GetIconName(bool selected, bool onRoute, bool forMap) const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetIdentifier() const { return {}; }
    virtual void SetName(const char*) { }
    virtual const char* GetKindName() const { return "Waypoint"; }

    STag kind;
    CVRKTime arrivalTime;
    CVRKTime departureTime;
    SDuration arrivalExtension;
    SPosition position;
    // The leg to the next waypoint: feet, and true course (radians); 0 for
    // the last waypoint.
    double legDistance = 0.0;
    double legCourse = 0.0;
    VRKStr key;
    double speed = -1.0;        // ft/s
    double altitude = -99999.0; // ft
    float variation = 0.0F;
    int32_t variationComputed = 0;
    double secondSpeed = -1.0;
    double secondAltitude = -99999.0;

protected:
    CFPWaypoint(const CFPWaypoint&) = default;
};

class CFPAirportWaypoint : public CFPWaypoint {
public:
    CFPAirportWaypoint();
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CFPWaypoint* Clone() const override;
    void LoadFromDatabase() override;
    std::string GetIconName(bool selected, bool onRoute, bool forMap) const override;
    std::string GetName() const override;
    std::string GetIdentifier() const override;
    const char* GetKindName() const override { return "Airport"; }
    // The airport's key, its runway's key and the runway-end text.
    virtual void SetDatabaseKey(const char* airportKey, const char* runway, const char* runwayEnd);

    // The add-on record's flag byte.
    int32_t flagByte = 0;
    SDuration stopTime;
    SAirportRecord airport = {};
    SRunwayRecord runway = {};
    VRKStr runwayKey;
    VRKStr runwayEndText;
};

class CFPNavaidWaypoint : public CFPWaypoint {
public:
    CFPNavaidWaypoint() { kind = STag(kFPNavaidWaypoint); }
    CFPWaypoint* Clone() const override;
    void LoadFromDatabase() override;
    std::string GetIconName(bool selected, bool onRoute, bool forMap) const override;
    std::string GetName() const override;
    std::string GetIdentifier() const override;
    const char* GetKindName() const override { return "Navaid"; }
    virtual void SetDatabaseKey(const char* navaidKey);

    SNavaidRecord navaid = {};
};

class CFPWaypointWaypoint : public CFPWaypoint {
public:
    CFPWaypointWaypoint() { kind = STag(kFPDatabaseWaypoint); }
    CFPWaypoint* Clone() const override;
    void LoadFromDatabase() override;
    std::string GetIconName(bool selected, bool onRoute, bool forMap) const override;
    std::string GetName() const override;
    virtual void SetDatabaseKey(const char* waypointKey);

    SWaypointRecord fix = {};
};

class CFPUserWaypoint : public CFPWaypoint {
public:
    CFPUserWaypoint() { kind = STag(kFPUserWaypoint); }
    CFPWaypoint* Clone() const override;
    void LoadFromDatabase() override;
    std::string GetIconName(bool selected, bool onRoute, bool forMap) const override;
    std::string GetName() const override { return name.getText(); }
    void SetName(const char* text) override { name = text; }
    virtual void SetDatabaseKey(const SPosition& where);

    VRKStr name;
};

class CFlightPlan : public CStreamableObject {
public:
    CFlightPlan() = default;
    ~CFlightPlan() override = default;
    CFlightPlan(const CFlightPlan&) = delete;
    CFlightPlan& operator=(const CFlightPlan&) = delete;

    // Every waypoint cloned, the same active position and revision.
    CFlightPlan* Clone() const;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    void Clear();
    // Every waypoint reloaded from the database, the legs recomputed, then
    // Touch.
    void RefreshAll();
    void Touch() { ++revision; }
    // Takes the waypoint; the legs are recomputed.
    void Append(std::unique_ptr<CFPWaypoint> waypoint);

    CFPWaypoint* GetFirstWaypoint() const;
    CFPWaypoint* GetLastWaypoint() const;
    CFPWaypoint* GetCurrentWaypoint() const;
    CFPWaypoint* GetNextWaypoint() const;
    CFPWaypoint* GetWaypointAfterNext() const;
    // From 0; null outside the plan.
    CFPWaypoint* GetAt(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(waypoints.size()); }
    // The active waypoint from 1; 0 when there is none.
    int32_t GetPosition() const { return position; }
    void SetPosition(int32_t value);
    int32_t GetRevision() const { return revision; }

    void RestartActive(bool force);
    void Reverse();
    // Advances to the next leg once the vehicle is farther (horizontally)
    // from the active waypoint than the next waypoint is.
    void UpdateActiveLeg(const SPosition& vehicle);

private:
    // Each waypoint's leg to the next: distance and true course.
    void ComputeLegs();

    std::vector<std::unique_ptr<CFPWaypoint>> waypoints;
    int32_t position = 0;
    int32_t revision = 0;
};

// A new waypoint of a kind; null for a kind that is not one of the four.
std::unique_ptr<CFPWaypoint> makeFlightPlanWaypoint(STag kind);

// The vehicles' flight-plan entry, and the waypoint kinds' creation.
void installFlightPlans();
