/*
 * Shows the flight plan of the vehicle that carries the radio as a scrolling list, and turns
 * buttons and clicks on it into scrolling, a direct-to or the opening of a waypoint page. drawPlan
 * walks the plan from its first waypoint even when the list is scrolled, because the distance and
 * leg start that drawRow prints are carried from waypoint to waypoint in member fields. firstRow
 * is the scroll position, which ClampFirstRow brings back into range. OnMouseEvent repeats
 * drawPlan's mapping from row to waypoint, so the two must change together.
 */
#include "gps/pages/gps_page_fpl.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gps/pages/gps_waypoint_link.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/vehicle/vehicle.h"

using gps_pages::drawCell;
using gps_pages::drawCellChar;
using gps_pages::formatText;
using gps_pages::samePlace;

namespace {

// The order is fixed by drawRow, which prints distances in state 0 and desired tracks in the other
// state.
constexpr const char* kValueModes[] = { "Dis", "Dtk" };
// The number and its colon fill columns 8 to 10, so the identifier has to start at 11; the leg
// symbol sits just left of the number, in column 7.
constexpr int32_t kPlanNumberColumn = 8;
constexpr int32_t kRowIdentColumn = 11;
constexpr int32_t kPlanValueColumn = 19;
constexpr int32_t kPlanSymbolColumn = 7;
// Masks for CNavaid::GetType, which is tested bit by bit and not compared as a whole.
constexpr int32_t kPlanVORBit = 1;
constexpr int32_t kPlanNDBBit = 8;

bool isUnknownIdent(const std::string& ident)
{
    if (ident.empty()) return true;
    std::string upper = ident;
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "???";
}

} // namespace

CGPSPageFPL::CGPSPageFPL()
{
    setSubPages(0, 1);
    groupIndicator = kGroupFPL;
}

int32_t CGPSPageFPL::waypointCount() const { return hasRadio() ? getRadio()->getFlightPlanWaypointCount() : 0; }

// The flag passed to placeField is true only on the first call with an owner; a later radio has
// the fields placed again. A null owner reaches the base class and changes nothing else here.
void CGPSPageFPL::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    firstRow = 0;
    startNumbering("FPL");
    gps_pages::placeField(*this, valueModeField, owner, 0, 20, 3, !fieldsAdded);
    valueModeField.SetTexts(kValueModes, 2);
    for (int32_t row = 0; row < kRows; ++row) {
        gps_pages::placeField(*this, rowIdentFields[row], owner, row, kRowIdentColumn, 5, !fieldsAdded);
        // A row stays hidden until drawRow gives it an identifier, and OnMouseEvent ignores hidden
        // rows.
        rowIdentFields[row].SetVisible(false);
    }
    fieldsAdded = true;
    // With a plan loaded the radio goes into flight plan mode, whatever mode it was in.
    if (owner->hasFlightPlan()) owner->setNavigationMode(CKLN89GPSRadio::kFlightPlan);
}

// The lower limit is applied last, so that short plans end at 0. With 6 waypoints and firstRow 3,
// 6 is less than 7 and firstRow becomes 2; with 2 waypoints it becomes -2 and then 0.
void CGPSPageFPL::ClampFirstRow()
{
    const CKLN89GPSRadio* gps = hasRadio() ? getRadio() : nullptr;
    if (!gps || !gps->GetOwner() || !gps->GetOwner()->GetFlightPlan()) return;
    const int32_t count = waypointCount();
    if (count < firstRow + kRows) firstRow = count - kRows;
    firstRow = std::max(firstRow, 0);
}

void CGPSPageFPL::Draw()
{
    CGPSPage::Draw();
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    if (gps->hasFlightPlan()) {
        drawPlan();
    } else {
        valueModeField.SetVisible(false);
        // The rows may still be visible from an earlier frame that had a plan.
        for (CGPSBlinkField& field : rowIdentFields) field.SetVisible(false);
        gps->setDisplayColor();
        drawCell(*this, 1, 8, "No Flight Plan");
    }
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), -1, true);
    DrawGroupIndicator(groupIndicator);
}

void CGPSPageFPL::drawPlan()
{
    CKLN89GPSRadio* gps = getRadio();
    const CVehicle* vehicle = gps->GetOwner();
    ClampFirstRow();
    gps->setDisplayColor();
    for (CGPSBlinkField& field : rowIdentFields) field.SetVisible(false);
    // Stays 0 up to the active waypoint, then grows leg by leg. If the aircraft is 10 from the
    // active waypoint and the next leg is 15 long, the two rows show 10 and 25.
    planDistance = 0.0F;
    const int32_t count = waypointCount();
    SFlightPlanWaypoint active;
    const bool hasActive = GetNextWaypoint(*vehicle, active);
    // The active waypoint follows the current one. Without one, -1 matches no index and no
    // distance is summed.
    const int32_t activeIndex = hasActive ? flightPlanCurrentIndex(*vehicle) + 1 : -1;
    const float factor = gps->getDistanceFactor();
    bool reached = false;
    int32_t row = 0;
    for (int32_t i = 0; i < count; ++i) {
        SFlightPlanWaypoint waypoint;
        if (!flightPlanWaypointAt(*vehicle, i, waypoint)) break;
        const SPosition at = gps->getFlightPlanWaypointData(waypoint).position;
        // legStart must take the old previousPosition before the next line overwrites it. The
        // first waypoint is its own leg start.
        legStart = i > 0 ? previousPosition : at;
        previousPosition = at;
        if (i == activeIndex) {
            reached = true;
            planDistance += CKLN89GPSRadio::distanceBetween(gps->presentPosition(), at) * factor;
        } else if (reached) {
            planDistance += CKLN89GPSRadio::distanceBetween(legStart, at) * factor;
        }
        // Rows 0 to 2 take consecutive waypoints, and the last one goes to row 3 unless it already
        // had a row. With 8 waypoints and firstRow 2 the list shows numbers 3, 4, 5 and 8; with 3
        // waypoints row 3 stays empty.
        if (i >= firstRow && row < 3) {
            drawRow(waypoint, row, i + 1);
            ++row;
        } else if (i == count - 1) {
            drawRow(waypoint, 3, count);
        }
    }
    drawCellChar(*this, 0, kPlanValueColumn, '>');
    valueModeField.SetVisible(true);
}

// Prints planDistance and legStart as drawPlan has just set them for this waypoint, so it is of
// use only from inside that loop.
void CGPSPageFPL::drawRow(const SFlightPlanWaypoint& waypoint, int32_t row, int32_t number)
{
    CKLN89GPSRadio* gps = getRadio();
    gps->setDisplayColor();
    const std::string ident = CKLN89GPSRadio::getWaypointIdent(waypoint);
    // An unknown identifier is drawn as plain text and its field stays hidden, so the row cannot
    // be clicked.
    if (isUnknownIdent(ident)) {
        drawCell(*this, row, kPlanNumberColumn, formatText("%2d:???", number));
    } else {
        drawCell(*this, row, kPlanNumberColumn, formatText("%2d:", number));
        rowIdentFields[row].SetText(ident);
        rowIdentFields[row].SetVisible(true);
    }
    const SPosition at = gps->getFlightPlanWaypointData(waypoint).position;
    // Row 0 has no value because the mode field and its '>' occupy those columns.
    if (row > 0) {
        if (valueModeField.GetState() == 0) {
            // Zero means no distance was summed for this waypoint, and the cell stays blank.
            // Others are rounded up: 12.1 prints as 13.
            if (planDistance > 0.0F)
                drawCell(*this, row, kPlanValueColumn, formatText("%4d", static_cast<int32_t>(std::ceil(planDistance))));
        } else {
            drawCell(*this, row, kPlanValueColumn, formatText("%3d^", gps->getDesiredTrack(legStart, at)));
        }
    }
    const int32_t mode = gps->getNavigationMode();
    if (mode == CKLN89GPSRadio::kFlightPlan) {
        // Waypoints are matched by place and not by index, so a place that occurs twice in the
        // plan is marked on both rows. The symbol of the active waypoint blinks during a waypoint
        // alert.
        if (samePlace(at, gps->getActiveTo().position)) {
            if (!gps->isWaypointAlert() || CKLN89GPSRadio::isBlinkOn()) drawCellChar(*this, row, kPlanSymbolColumn, '%');
        } else if (samePlace(at, gps->getActiveFrom().position)) {
            drawCellChar(*this, row, kPlanSymbolColumn, '#');
        }
    } else if (mode == CKLN89GPSRadio::kDirectTo && samePlace(at, gps->getActiveTo().position)) {
        drawCellChar(*this, row, kPlanSymbolColumn, '\\');
    }
}

void CGPSPageFPL::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !code) return;
    switch (*code) {
    case CKLN89GPSRadio::kButtonRight:
        ++firstRow;
        ClampFirstRow();
        break;
    case CKLN89GPSRadio::kButtonLeft:
        --firstRow;
        ClampFirstRow();
        break;
    case CKLN89GPSRadio::kButtonDirectTo: gps->directToActiveWaypoint(); break;
    case CKLN89GPSRadio::kButtonPageEntered:
        if (gps->hasFlightPlan()) {
            const int32_t count = waypointCount();
            // Puts the start of the current leg on top, with the active waypoint below it. Near
            // the end drawPlan clamps once more: with 8 waypoints and current index 6 this gives
            // 5, which becomes 4.
            firstRow = std::max(std::min(flightPlanCurrentIndex(*gps->GetOwner()), count - 3), 0);
        }
        break;
    default: break;
    }
}

int CGPSPageFPL::OnMouseEvent(SComponentEvent& event)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !event.IsSingleClick()) return 1;
    const CVehicle* vehicle = gps->GetOwner();
    for (int32_t row = 0; row < kRows; ++row) {
        if (event.target != &rowIdentFields[row] || !rowIdentFields[row].IsVisible()) continue;
        if (!vehicle) {
            GPS_REPORT("fp != NULL");
            return 1;
        }
        // The same mapping as in drawPlan: row 3 is the last waypoint, wherever the list is
        // scrolled.
        const int32_t index = row < 3 ? firstRow + row : waypointCount() - 1;
        SFlightPlanWaypoint waypoint;
        if (!flightPlanWaypointAt(*vehicle, index, waypoint)) return 1;
        // The waypoint is handed to its page before the button that opens the page is pressed.
        // Waypoints that are neither airports nor navaids do nothing.
        if (waypoint.kind == STag('sarw')) {
            const CKLN89GPSRadio::SWaypointData data = gps->getFlightPlanWaypointData(waypoint);
            gps_waypoint_link::showWaypoint(*gps, CKLN89GPSRadio::kPageAPT, data.ident.c_str(), &data.position);
            gps->pressButton(CKLN89GPSRadio::kButtonAPT);
        } else if (waypoint.kind == STag('snav')) {
            const CNavaid navaid(waypoint.navaid);
            const SPosition at = navaid.GetPosition();
            // The VOR bit is tested first, so a navaid with both bits opens the VOR page.
            const int32_t bits = navaid.GetType();
            // A navaid of another kind has no page to open.
            if (bits & kPlanVORBit) {
                gps_waypoint_link::showWaypoint(*gps, CKLN89GPSRadio::kPageVOR, navaid.GetIdentifier().getText(), &at);
                gps->pressButton(CKLN89GPSRadio::kButtonVOR);
            } else if (bits & kPlanNDBBit) {
                gps_waypoint_link::showWaypoint(*gps, CKLN89GPSRadio::kPageNDB, navaid.GetIdentifier().getText(), &at);
                gps->pressButton(CKLN89GPSRadio::kButtonNDB);
            }
        }
        return 1;
    }
    return 1;
}
