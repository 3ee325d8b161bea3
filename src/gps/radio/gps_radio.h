#pragma once
// CGPSRadio: the GPS kind of radio (kind bit 32). Beyond a radio it holds
// the active leg, an owned segment from the active "from" point to the
// active "to" point that the autopilot copies and steers along, and a watch
// on its aircraft's flight plan.
//
// CVirtualGPS ('vgps'): a GPS without display or controls that keeps its leg
// on the aircraft's flight plan, from the active waypoint to the next one.
#include <cstdint>
#include <memory>
#include <string>

#include "avionics/radio/gps_navigation_source.h"
#include "avionics/radio/radio.h"
#include "sim/navigation/segment.h"

struct SFlightPlanWaypoint;

class CGPSRadio : public CRadio, public CGPSNavigationSource {
public:
    explicit CGPSRadio(CVehicle* vehicle, STag type = STag('gpsR'));
    ~CGPSRadio() override;
    // The radio part and a copy of the leg.
    CGPSRadio& operator=(const CGPSRadio& other);

    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('gpsR'); }

    // The identifiers of the plan's waypoint after the active one, of the
    // active one and of the one two places after it; null without a plan
    // or without such a waypoint. The text stays valid until the radio's
    // next call of any of the three.
    const char* GetNextWaypointIdent() override;
    virtual const char* GetActiveWaypointIdent();
    virtual const char* GetWaypointAfterNextIdent();
    // 1 when the plan's change counter differs from the one last seen (it
    // is then remembered), else 0; 0 without a plan.
    virtual int32_t FlightPlanChanged();

    // The active leg, null when there is none.
    CSegment* GetActiveSegment() const override { return waypointSegment.get(); }
    // A GPS other than the KLN 89 follows its flight plan along its leg.
    int32_t getNavigationMode() const override { return kFlightPlan; }
    SPosition getActiveFromPosition() const override;
    SPosition getActiveToPosition() const override;
    int32_t GetLastFlightPlanChange() const { return lastFlightPlanChange; }

protected:
    // The identifier of a waypoint read by `read`, kept in identText.
    const char* KeepIdent(bool (*read)(const CVehicle&, SFlightPlanWaypoint&));

    std::unique_ptr<CSegment> waypointSegment;
    int32_t lastFlightPlanChange = -1;

private:
    std::string identText;
};

class CVirtualGPS : public CGPSRadio {
public:
    // Planned ends are raised at least this far above their waypoints (feet).
    static constexpr double kClearance = 1000.0;

    CVirtualGPS();
    CVirtualGPS(CVehicle* vehicle, STag type);
    CVirtualGPS& operator=(const CVirtualGPS& other);

    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('vgps'); }
    // The leg is rebuilt when the plan changed or when there is none: from
    // the active waypoint to the next one, none at the plan's end.
    void Update(double dt) override;
};
