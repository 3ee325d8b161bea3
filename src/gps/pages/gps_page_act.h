#pragma once
// CGPSPageACT: the receiver's active waypoint page (type 11, group ACT). It
// draws no waypoint data of its own: whenever the receiver activates an
// airport, a VOR or an NDB it builds a fresh airport, VOR or NDB page,
// shows the waypoint on it in the active view and embeds it as its only
// child, so each activation starts on the first sub-page. Another kind of
// waypoint shows "No data for" / "active waypoint"; without navigation the
// page shows "No active" / "waypoints".
#include <cstdint>
#include <memory>

#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

class CGPSWaypointPage;

class CGPSPageACT : public CGPSPage {
public:
    CGPSPageACT();
    ~CGPSPageACT() override;

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    // The base, then the embedded page.
    void HandleButton(int32_t* code) override;
    int OnMouseEvent(SComponentEvent& event) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageACT; }

    void ShowActiveAirport(const char* ident, const SPosition* position);
    void ShowActiveVOR(const char* ident, const SPosition* position);
    void ShowActiveNDB(const char* ident, const SPosition* position);
    // The active waypoint is of a kind without a page.
    void ShowNoData();
    // Forgets and deletes the embedded page.
    void Clear();

    CGPSWaypointPage* GetEmbeddedPage() const { return embeddedPage.get(); }
    bool IsNoDataForWaypoint() const { return noDataForWaypoint != 0; }

private:
    // Builds the page of a type, attaches and embeds it, shows the waypoint
    // and turns it into the active view.
    void showActive(int32_t pageType, const char* ident, const SPosition* position);

    std::unique_ptr<CGPSWaypointPage> embeddedPage;
    int32_t noDataForWaypoint = 0;
};
