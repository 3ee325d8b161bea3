#pragma once
// CGPSPageNRST: the receiver's "NEAREST" menu (type 18). A click on "APT?",
// "VOR?" or "NDB?" opens the airport, VOR or NDB page on the facility of
// that kind nearest to the aircraft, in the page's nearest view; the
// airport must meet the SET page's runway length and surface. When nothing
// is found a "No"/"Nrst" box shows for five seconds, and leaving the page
// removes it. "USR?" and "CTR?" are prepared but not offered.
#include <cstdint>

#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

class CGPSPageNRST : public CGPSPage {
public:
    static constexpr float kNoNearestSeconds = 5.0F;

    CGPSPageNRST();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    // The base; 6 (D->) offers the active waypoint on the direct-to page,
    // 31 (page left) removes the box.
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    int OnMouseEvent(SComponentEvent& event) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageNRST; }

    // The searches a click starts; false (and the box) when nothing is
    // found.
    bool ShowNearestAirport();
    bool ShowNearestVOR();
    bool ShowNearestNDB();
    bool IsNoNearestShown() const { return noNearestTime < noNearestDuration; }

    CGPSBlinkField airportChoice;
    CGPSBlinkField vorChoice;
    CGPSBlinkField ndbChoice;
    CGPSBlinkField userChoice;
    CGPSBlinkField centreChoice;

private:
    bool found(bool any);
    bool showNearestNavaid(int32_t pageType);

    float noNearestTime = kNoNearestSeconds;
    float noNearestDuration = kNoNearestSeconds;
    bool choicesAdded = false;
};
