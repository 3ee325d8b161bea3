/*
 * Shows the active waypoint by building a complete airport, VOR or NDB page and embedding it as a
 * child. The three ShowActive methods lead into showActive, which replaces the old embedded page,
 * attaches the new one, gives it the waypoint and switches it to the active view. An embedded page
 * and the no-data flag exclude each other: Clear resets both, and Draw calls it once navigation
 * has ended. With an embedded page this class draws just the background; otherwise it writes a
 * two-line message and the usual frame.
 */
#include "gps/pages/gps_page_act.h"

#include <new>

#include "foundation/errors/vrk_exception.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/radio/gps_check.h"

CGPSPageACT::CGPSPageACT()
{
    // The page itself has one sub-page, so a knob turn wraps it back to 1 while the embedded page
    // steps through its own.
    setSubPages(1, 1);
    groupIndicator = kGroupACT;
}

CGPSPageACT::~CGPSPageACT()
{
    // The embedded page goes before the container that lists it.
    RemoveChild(embeddedPage.get());
}

void CGPSPageACT::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    startNumbering("ACT");
    Clear();
    pageNumberField.SetEnabled(false);
    pageNumberField.SetVisible(false);
}

void CGPSPageACT::Clear()
{
    // The list first: no focus may point at the page about to go. The page
    // number and OBS course fields stay children.
    RemoveChild(embeddedPage.get());
    embeddedPage.reset();
    noDataForWaypoint = 0;
}

void CGPSPageACT::ShowNoData()
{
    Clear();
    // Set after Clear, which resets it to 0.
    noDataForWaypoint = 1;
}

void CGPSPageACT::ShowActiveAirport(const char* ident, const SPosition* position)
{
    showActive(CKLN89GPSRadio::kPageAPT, ident, position);
}

void CGPSPageACT::ShowActiveVOR(const char* ident, const SPosition* position)
{
    showActive(CKLN89GPSRadio::kPageVOR, ident, position);
}

void CGPSPageACT::ShowActiveNDB(const char* ident, const SPosition* position)
{
    showActive(CKLN89GPSRadio::kPageNDB, ident, position);
}

void CGPSPageACT::showActive(int32_t pageType, const char* ident, const SPosition* position)
{
    Clear();
    std::unique_ptr<CGPSWaypointPage> page;
    switch (pageType) {
    case CKLN89GPSRadio::kPageAPT:
        page.reset(new (std::nothrow) CGPSPageAPT);
        if (!page) VRK_RAISE("ERROR: Unable to allocate CGPSPageAPT.", gMsgUnexpectedError);
        break;
    case CKLN89GPSRadio::kPageVOR:
        page.reset(new (std::nothrow) CGPSPageVOR);
        if (!page) VRK_RAISE("ERROR: Unable to allocate CGPSPageVOR.", gMsgUnexpectedError);
        break;
    default:
        page.reset(new (std::nothrow) CGPSPageNDB);
        if (!page) VRK_RAISE("ERROR: Unable to allocate CGPSPageNDB.", gMsgUnexpectedError);
        break;
    }
    // Returning here frees the new page through its unique_ptr and leaves this page cleared.
    if (!gpsRadioOwner) {
        GPS_REPORT("gpsRadioOwner != NULL");
        return;
    }
    embeddedPage = std::move(page);
    // Attachment comes before the waypoint: an airport page's SetRadio resets its waypoint state
    // and would undo an airport shown earlier.
    embeddedPage->SetRadio(gpsRadioOwner);
    AddChild(embeddedPage.get());
    if (auto* airport = dynamic_cast<CGPSPageAPT*>(embeddedPage.get())) {
        airport->ShowAirport(ident, position, false);
    } else if (auto* navaid = dynamic_cast<CGPSPageNavaid*>(embeddedPage.get())) {
        navaid->ShowNavaid(ident, position, false);
    }
    // Replaces the name that the embedded page's own SetRadio gave it, "APT" for an airport.
    embeddedPage->SetInitials("ACT");
    // ShowAsActive follows this blanket disabling, so fields it enables stay enabled.
    embeddedPage->SetChildrenEnabled(false);
    embeddedPage->ShowAsActive();
}

void CGPSPageACT::Draw()
{
    CGPSPage::Draw();
    if (!hasRadio()) return;
    const CKLN89GPSRadio* radio = getRadio();
    radio->setDisplayColor();
    // Navigation can end without a call to this page, so a stale page or message is dropped at the
    // next draw and "No active waypoints" appears.
    if (radio->getNavigationMode() == CKLN89GPSRadio::kNoNavigation && (embeddedPage || noDataForWaypoint)) Clear();
    if (embeddedPage) {
        // The embedded page draws itself, its fields after it, as this
        // page's child.
        return;
    }
    if (noDataForWaypoint) {
        radio->drawText(*this, 1, 8, "No data for");
        radio->drawText(*this, 2, 8, "active waypoint");
    } else {
        radio->drawText(*this, 1, 10, "No active");
        radio->drawText(*this, 2, 10, "waypoints");
    }
    pageNumberField.SetEnabled(false);
    pageNumberField.SetVisible(false);
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), pageNumber, true);
    DrawGroupIndicator(groupIndicator);
}

void CGPSPageACT::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    if (embeddedPage) embeddedPage->HandleButton(code);
}

int CGPSPageACT::OnMouseEvent(SComponentEvent& event)
{
    CGPSPage::OnMouseEvent(event);
    // Events for the embedded page's fields reach it through its own
    // children: the container hands them down before it tells this page.
    return 1;
}
