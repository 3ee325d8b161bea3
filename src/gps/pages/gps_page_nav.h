#pragma once
// CGPSPageNAV (page type 12): the navigation pages. NAV 1 the active leg
// with its deviation bar, NAV 2 the present position or a reference
// waypoint, NAV 3 the clock and the departure, arrival and flight times,
// NAV 4 a moving map. Whichever page is shown, its Update keeps the
// receiver's leg on the aircraft's flight plan while the receiver flies the
// plan: this page sequences the plan for the whole receiver.
#include <cstdint>
#include <string>

#include "avionics/map/navaid_vector_surface.h"
#include "gps/fields/gps_cdi_field.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"
#include "gps/pages/gps_page_text.h"
#include "render/draw2d/surface.h"

class CGPSPageNAV : public CGPSPage {
public:
    static constexpr int32_t kRangeStateCount = 21;
    static constexpr int32_t kDataStateCount = 4;
    // Map range by state, nautical miles.
    static constexpr int32_t kRangeTable[kRangeStateCount] = {
        1, 2, 3, 5, 7, 10, 12, 15, 17, 20, 25, 30, 40, 60, 80, 100, 120, 160, 240, 320, 500,
    };
    // The half-size map: the half display less the status column, by the
    // half display's height.
    static constexpr int32_t kMapWidth = CKLN89GPSRadio::kDisplayWidth / 2 - 7 * 7;
    static constexpr int32_t kMapHeight = CKLN89GPSRadio::kDisplayHeight / 2;
    static constexpr float kReferenceRefreshSeconds = 60.0F;

    CGPSPageNAV();
    ~CGPSPageNAV() override;

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageNAV; }
    void UpdateFields() override;

    void ShowFirstSubPage();
    // The waypoint NAV 2 measures from.
    void SetReferenceWaypoint(const char* ident, const SPosition& position);
    void RestoreReferenceIdent();
    // The VOR nearest the aircraft becomes the reference; none blanks it.
    void RefreshReference();

    // The range shown for a range state (0 to 20): the range in nautical
    // miles is set on the map and the field shows it in the receiver's
    // unit. A state outside the table is reported and changes nothing.
    void SetMapRangeState(int32_t state);
    int32_t GetMapRangeNm() const { return mapRangeNm; }
    // The status column's item of NAV 4 by data state (0 to 3); "" for a
    // state outside, reported.
    std::string MapDataText();
    const std::string& GetReferenceIdent() const { return referenceIdent; }
    const SPosition& GetReferencePosition() const { return referencePosition; }
    bool HasMapPixels() const { return mapPixels.pixels != nullptr; }
    // The map picture's lit pixels, as NAV 4 last drew it.
    int32_t CountMapPixels();

    CGPSCDIField cdiField;
    CGPSToFromField activeToFromField;
    CGPSStateField presentPositionField;
    CGPSAlphaNumSpaceField referenceIdentField;
    CGPSToFromField referenceToFromField;
    CGPSTimeZoneField timeZoneField;
    CGPSStateField mapDataField;
    CGPSStateField mapRangeField;
    CGPSStateField mapMenuField;
    CGPSTextStateField mapVorField;
    CGPSTextStateField mapAirportField;

private:
    void drawActiveLeg();
    void drawReference();
    void drawTimes();
    void drawMap();
    void drawMapPixels();
    // The flight-plan leg tracking of every update.
    void trackFlightPlan();
    float speed() const;

    std::string referenceIdent;
    SPosition referencePosition;
    int32_t referenceEdited = 0;
    float referenceRefreshTime = 0.0F;
    int32_t mapRangeNm = 40;
    CNavaidVectorSurface mapView;
    CSurface mapPixels;
    bool fieldsAdded = false;
    bool emptyPlanReported = false;
};
