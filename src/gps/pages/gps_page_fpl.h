#pragma once
// CGPSPageFPL (page type 13): the aircraft's flight plan on the receiver.
// Three consecutive waypoints the pilot scrolls through and always the
// last one on row 3, each with its number, identifier, the symbols of the
// active leg and the distance along the plan or the desired track of the
// leg to it. A click on a listed airport, VOR or NDB opens its page.
#include <cstdint>

#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"
#include "gps/pages/gps_page_text.h"

struct SFlightPlanWaypoint;

class CGPSPageFPL : public CGPSPage {
public:
    static constexpr int32_t kRows = 4;

    CGPSPageFPL();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageFPL; }

    // firstRow within 0 ... waypoints - 4; nothing without a plan.
    void ClampFirstRow();
    int32_t GetFirstRow() const { return firstRow; }

    CGPSTextStateField valueModeField;
    CGPSBlinkField rowIdentFields[kRows];

private:
    void drawPlan();
    void drawRow(const SFlightPlanWaypoint& waypoint, int32_t row, int32_t number);
    int32_t waypointCount() const;

    int32_t firstRow = 0;
    float planDistance = 0.0F;
    SPosition previousPosition;
    SPosition legStart;
    bool fieldsAdded = false;
};
