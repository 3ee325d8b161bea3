#pragma once
// The receiver's intersection page (type 9, group INT) and user waypoint
// page (type 10, group USR). Neither has data in this system: the first
// says so; the second keeps the receiver's list of user waypoints, which
// nothing fills, answers the nearest page's question for the user waypoint
// nearest to a position and shows that it has no data. Its editor's fields
// are built and kept hidden.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gps/fields/gps_container_fields.h"
#include "gps/pages/gps_page.h"
#include "gps/pages/gps_remarks.h"

class CGPSPageINT : public CGPSPage {
public:
    CGPSPageINT();
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int32_t GetPageType() const override;
};

// A waypoint of the pilot's own: a name, a place and the station it was
// given from.
struct CGPSUserDefinedWaypoint {
    std::string name;
    float latitude = 0.0F;   // arc-seconds
    float longitude = 0.0F;  // arc-seconds
    std::string reference;
};

class CGPSPageUSR : public CGPSPage {
public:
    CGPSPageUSR();
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int32_t GetPageType() const override;
    // The base; leaving the page forgets that the reference was edited.
    void HandleButton(int32_t* code) override;
    // Every field stays hidden.
    void UpdateFields() override;
    // 'bk89': the remark list, as the airport page reads it.
    int ReadTag(STag tag, CStream& stream) override;
    // Into situations only: the remark list. The receiver writes only the
    // airport page, so nothing calls this.
    void WriteTags(CStream& stream) override;
    // The remark lines of a waypoint into the remark fields, and back.
    void LoadRemarks(const std::string& name);
    void SaveRemarks();
    CRemarkDataList& GetRemarks() { return remarks; }

    // Shows the user waypoint nearest to a position (below 1e11 ft); false
    // when there is none.
    bool FindNearestUserWaypoint(const SPosition* position);
    void ShowUserWaypoint(CGPSUserDefinedWaypoint* waypoint);
    // Takes a waypoint into the page's list.
    void AddUserWaypoint(std::unique_ptr<CGPSUserDefinedWaypoint> waypoint);
    int32_t GetUserWaypointCount() const { return static_cast<int32_t>(waypoints.size()); }
    const CGPSUserDefinedWaypoint* GetCurrentWaypoint() const { return currentWaypoint; }
    const std::string& GetLastValidIdentifier() const { return lastValidIdentifier; }

    CGPSAlphaNumSpaceField identField;
    CGPSBlinkField latLonPrompt;
    CGPSBlinkField radialDistancePrompt;
    CGPSBlinkField presentPositionPrompt;
    CGPSLatitudeField latitudeField;
    CGPSLongitudeField longitudeField;
    CGPSToFromField toFromField;
    CGPSAlphaNumSpaceField referenceField;
    CGPSIntField radialField;
    CGPSIntField radialTenthsField;
    CGPSIntField distanceField;
    CGPSIntField distanceTenthsField;
    std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount> remarkFields;

private:
    std::vector<std::unique_ptr<CGPSUserDefinedWaypoint>> waypoints;
    CGPSUserDefinedWaypoint* currentWaypoint = nullptr;
    std::string lastValidIdentifier;
    SPosition position;
    SPosition referencePosition;
    CRemarkDataList remarks;
    int32_t referenceEdited = 0;
    bool userFieldsAdded = false;
};
