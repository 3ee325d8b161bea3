/*
 * Passes requests about one waypoint to the receiver's airport, VOR or NDB page. The functions
 * share one lookup that turns a page type into a page, then cast the result to the class they
 * need. A refused type or a page of another class becomes a null pointer, and the request is
 * dropped without a report.
 */
#include "gps/pages/gps_waypoint_link.h"

#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/radio/kln89_radio.h"

namespace gps_waypoint_link {

namespace {

CGPSWaypointPage* waypointPage(CKLN89GPSRadio& gps, int32_t pageType)
{
    if (pageType != CKLN89GPSRadio::kPageAPT && pageType != CKLN89GPSRadio::kPageVOR &&
        pageType != CKLN89GPSRadio::kPageNDB)
        return nullptr;
    // The cast yields null when the receiver's page is not a waypoint page, so callers test the
    // pointer before use.
    return dynamic_cast<CGPSWaypointPage*>(gps.getPage(pageType));
}

} // namespace

void showWaypoint(CKLN89GPSRadio& gps, int32_t pageType, const char* ident, const SPosition* position)
{
    CGPSWaypointPage* page = waypointPage(gps, pageType);
    // Casting a null pointer gives null again, so a failed lookup passes through both lines
    // untouched.
    if (auto* airport = dynamic_cast<CGPSPageAPT*>(page)) airport->ShowAirport(ident, position, false);
    if (auto* navaid = dynamic_cast<CGPSPageNavaid*>(page)) navaid->ShowNavaid(ident, position, false);
}

void showAirportRecord(CKLN89GPSRadio& gps, const CAirport& airport)
{
    if (auto* page = dynamic_cast<CGPSPageAPT*>(waypointPage(gps, CKLN89GPSRadio::kPageAPT)))
        page->ShowAirportRecord(airport, false);
}

void showNavaidRecord(CKLN89GPSRadio& gps, int32_t pageType, const CNavaid& navaid)
{
    if (auto* page = dynamic_cast<CGPSPageNavaid*>(waypointPage(gps, pageType))) page->ShowNavaidRecord(navaid, false);
}

void setDirectToPrompt(CKLN89GPSRadio& gps, int32_t pageType)
{
    if (CGPSWaypointPage* page = waypointPage(gps, pageType)) page->SetDirectToPrompt(true);
}

void activateDirectTo(CKLN89GPSRadio& gps, int32_t pageType)
{
    if (CGPSWaypointPage* page = waypointPage(gps, pageType)) page->ActivateDirectTo();
}

} // namespace gps_waypoint_link
