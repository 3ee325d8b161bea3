/*
 * Runs the nearest-facility searches and the timed box that reports a failed one. A single click
 * on a choice starts its search. On success the record is handed to the airport, VOR or NDB page
 * and that page's button is pressed, while a failure restarts the box's clock through found.
 * Update advances the clock, and Draw shows the box while the time is below its duration.
 */
#include "gps/pages/gps_page_nrst.h"

#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/pages/gps_set_page.h"
#include "gps/radio/gps_check.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"

CGPSPageNRST::CGPSPageNRST()
{
    setSubPages(1, 1);
    groupIndicator = kNoGroup;
}

void CGPSPageNRST::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    startNumbering("NRST");
    struct SChoice {
        CGPSBlinkField* field;
        int32_t row;
        int32_t column;
        const char* text;
    };
    const SChoice choices[] = {
        { &airportChoice, 1, 7, "APT?" }, { &vorChoice, 1, 12, "VOR?" },  { &ndbChoice, 1, 17, "NDB?" },
        { &userChoice, 2, 7, "USR?" },    { &centreChoice, 2, 12, "CTR?" },
    };
    // Radio, length, cell and text are set for all five fields on every call, so the page can be
    // given another radio.
    for (const SChoice& choice : choices) {
        choice.field->SetRadio(owner);
        choice.field->SetLength(4);
        choice.field->SetCell(choice.row, choice.column);
        choice.field->SetText(choice.text);
    }
    // Only the first three are offered: the others are neither drawn nor
    // clicked.
    if (choicesAdded) return;
    // Reached on the first call with a radio only, so a later SetRadio does not add the same
    // children twice.
    AddChild(&airportChoice);
    AddChild(&vorChoice);
    AddChild(&ndbChoice);
    choicesAdded = true;
}

void CGPSPageNRST::Draw()
{
    CGPSPage::Draw();
    if (!hasRadio()) return;
    const CKLN89GPSRadio* radio = getRadio();
    radio->setDisplayColor();
    radio->drawText(*this, 0, 10, "NEAREST");
    DrawStatusColumn(initials.c_str(), -1, true);
    DrawSeparator();
    if (IsNoNearestShown()) DrawNoNearest();
}

void CGPSPageNRST::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    if (!hasRadio()) return;
    if (*code == CKLN89GPSRadio::kButtonDirectTo) getRadio()->directToActiveWaypoint();
    // Equal time and duration make IsNoNearestShown false at once, as 5 < 5 does not hold.
    if (*code == CKLN89GPSRadio::kButtonPageLeft) noNearestTime = noNearestDuration = kNoNearestSeconds;
}

void CGPSPageNRST::Update(double seconds) { noNearestTime += static_cast<float>(seconds); }

// Passes the result through, and on failure sets the time to 0. The box then shows until Update
// has added up 5 seconds.
bool CGPSPageNRST::found(bool any)
{
    if (!any) noNearestTime = 0.0F;
    return any;
}

bool CGPSPageNRST::ShowNearestAirport()
{
    CKLN89GPSRadio* radio = getRadio();
    const auto* settings = dynamic_cast<const CGPSPageSET*>(radio->getPage(CKLN89GPSRadio::kPageSET));
    auto* page = dynamic_cast<CGPSPageAPT*>(radio->getPage(CKLN89GPSRadio::kPageAPT));
    // A missing SET or airport page counts as nothing found and brings up the box too.
    if (!settings || !page) return found(false);
    const std::unique_ptr<CAirport> airport = radio->findNearestAirportWithRunway(
        radio->presentPosition(), settings->runwayLengthField.GetIntValue(), settings->GetSurfaceChoice());
    if (!airport) return found(false);
    // The page gets its record before the button is pressed, so it already holds the airport when
    // it opens.
    page->ShowAirportRecord(*airport, true);
    radio->pressButton(CKLN89GPSRadio::kButtonAPT);
    return found(true);
}

// pageType chooses the search, the target page and the button together, and anything but the VOR
// type is handled as NDB. The cast accepts either page because both derive from CGPSPageNavaid.
bool CGPSPageNRST::showNearestNavaid(int32_t pageType)
{
    CKLN89GPSRadio* radio = getRadio();
    auto* page = dynamic_cast<CGPSPageNavaid*>(radio->getPage(pageType));
    double distance = 0.0;
    const bool vor = pageType == CKLN89GPSRadio::kPageVOR;
    const std::unique_ptr<CNavaid> navaid = vor ? radio->findNearestVOR(distance) : radio->findNearestNDB(distance);
    if (!navaid || !page) return found(false);
    page->ShowNavaidRecord(*navaid, true);
    radio->pressButton(vor ? CKLN89GPSRadio::kButtonVOR : CKLN89GPSRadio::kButtonNDB);
    return found(true);
}

bool CGPSPageNRST::ShowNearestVOR() { return showNearestNavaid(CKLN89GPSRadio::kPageVOR); }
bool CGPSPageNRST::ShowNearestNDB() { return showNearestNavaid(CKLN89GPSRadio::kPageNDB); }

int CGPSPageNRST::OnMouseEvent(SComponentEvent& event)
{
    if (!hasRadio()) {
        GPS_REPORT("gps != NULL");
        return 0;
    }
    CGPSPage::OnMouseEvent(event);
    if (!event.IsSingleClick()) return 1;
    if (event.target == &airportChoice) ShowNearestAirport();
    else if (event.target == &vorChoice) ShowNearestVOR();
    else if (event.target == &ndbChoice) ShowNearestNDB();
    return 1;
}
