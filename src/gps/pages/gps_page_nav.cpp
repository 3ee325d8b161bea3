/*
 * Runs four sub-pages (the active leg, a reference VOR, the times and a map) and keeps the radio's
 * active leg in step with the flight plan. pageNumber selects the sub-page: UpdateFields shows its
 * fields and Draw adds the texts around them. Navigation mode and active waypoints live in the
 * radio, while the reference waypoint, the map range and the map picture are kept here. Update
 * creates that picture, renews the reference and follows the plan, so the map stays empty until
 * Update has run once.
 */
#include "gps/pages/gps_page_nav.h"

#include <cmath>

#include "foundation/math/units.h"
#include "foundation/time/vrk_time.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "render/draw2d/bit_font.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/navaid.h"
#include "shell/startup/global_fonts.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

using gps_pages::drawCell;
using gps_pages::drawCellChar;
using gps_pages::formatText;

namespace {

// State 1 is on. The trailing blank makes both texts three characters wide, the width of the
// fields.
constexpr const char* kOnOff[] = { "off", "on " };
// Below this speed drawTimes prints dashes in place of an arrival time.
constexpr double kTimesThresholdKnots = 30.0;
// The flight time is printed with a single digit for the hours.
constexpr int32_t kMaxFlightHours = 9;
// The map's colour and what it shows.
constexpr int32_t kMapRed = 215;
constexpr int32_t kMapGreen = 90;
constexpr int32_t kMapBlue = 0;
// The part of the map that is always drawn; drawMap adds the VOR and airport groups according to
// their switches.
constexpr int32_t kMapFlags = CNavaidVectorSurface::kLabels | CNavaidVectorSurface::kOwnSymbol |
                              CNavaidVectorSurface::kMonochrome | CNavaidVectorSurface::kSimpleAirports |
                              CNavaidVectorSurface::kRoute;
constexpr int32_t kMapVorFlags = CNavaidVectorSurface::kVORs | CNavaidVectorSurface::kVORIdentifiers;
constexpr int32_t kMapAirportFlags = CNavaidVectorSurface::kAirports | CNavaidVectorSurface::kAirportIdentifiers;
// The track symbol of the map's data item.
constexpr const char* kTrackSymbol = "}~";

// Without a situation the result is a default-constructed time.
CVRKTime timeOfDay()
{
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    return now;
}

} // namespace

CGPSPageNAV::CGPSPageNAV()
{
    setSubPages(1, 4);
    groupIndicator = kGroupNAV;
}

CGPSPageNAV::~CGPSPageNAV() { mapPixels.release(); }

void CGPSPageNAV::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    startNumbering("NAV");
    // Update subtracts the elapsed time before it tests for less than 0, so the first step of any
    // length looks up a reference at once.
    referenceRefreshTime = 0.0F;
    // Runs once, so the data item, the range and the map switches that the pilot has set survive
    // later calls.
    if (!fieldsAdded) {
        gps_pages::placeField(*this, cdiField, owner, 1, 8, 0);
        gps_pages::placeField(*this, activeToFromField, owner, 3, 8, 0);
        gps_pages::placeField(*this, presentPositionField, owner, 0, 9, 12);
        presentPositionField.SetText("PRESENT POSN");
        gps_pages::placeField(*this, referenceIdentField, owner, 2, 15, 5);
        // Shares its cell with activeToFromField; UpdateFields shows one or the other, depending
        // on the sub-page.
        gps_pages::placeField(*this, referenceToFromField, owner, 3, 8, 0);
        gps_pages::placeField(*this, timeZoneField, owner, 0, 13, 0);
        gps_pages::placeField(*this, mapDataField, owner, 3, 1, 5);
        mapDataField.SetStateCount(kDataStateCount);
        // State 1 is the speed, as MapDataText numbers the items.
        mapDataField.SetState(1);
        gps_pages::placeField(*this, mapRangeField, owner, 3, 7, 4);
        mapRangeField.SetStateCount(kRangeStateCount);
        // An index into kRangeTable, not a distance.
        mapRangeField.SetState(12);
        gps_pages::placeField(*this, mapMenuField, owner, 2, 7, 5);
        mapMenuField.SetText("Menu?");
        gps_pages::placeField(*this, mapVorField, owner, 0, 11, 3);
        mapVorField.SetTexts(kOnOff, 2);
        mapVorField.SetState(1);
        gps_pages::placeField(*this, mapAirportField, owner, 1, 11, 3);
        mapAirportField.SetTexts(kOnOff, 2);
        mapAirportField.SetState(1);
        fieldsAdded = true;
    }
    owner->setDisplayScale(0);
    UpdateFields();
    // Comes after the base class has the radio, because the text of the range depends on the
    // radio's distance unit.
    SetMapRangeState(mapRangeField.GetState());
}

// Hides everything first, so each case names only what its sub-page shows. On the map page the
// menu prompt and the two switches stay hidden until the cursor button and a click bring them up.
// Entering sub-page 2 drops an unfinished edit of the reference.
void CGPSPageNAV::UpdateFields()
{
    SetChildrenVisible(false);
    switch (pageNumber) {
    case 1:
        cdiField.SetVisible(true);
        activeToFromField.SetVisible(true);
        break;
    case 2:
        presentPositionField.SetVisible(true);
        referenceIdentField.SetVisible(true);
        referenceIdentField.SetEnabled(false);
        referenceToFromField.SetVisible(true);
        referenceEdited = 0;
        break;
    case 3: timeZoneField.SetVisible(true); break;
    case 4:
        mapDataField.SetVisible(true);
        mapRangeField.SetVisible(true);
        break;
    default: break;
    }
}

void CGPSPageNAV::ShowFirstSubPage()
{
    pageNumber = 1;
    UpdateFields();
}

// Keeps the identifier apart from the field, so that RestoreReferenceIdent can undo what the pilot
// typed. A null identifier counts as empty.
void CGPSPageNAV::SetReferenceWaypoint(const char* ident, const SPosition& position)
{
    referenceIdent = ident ? ident : "";
    referenceIdentField.SetText(referenceIdent);
    referenceToFromField.SetReferencePosition(position);
    referencePosition = position;
    referenceEdited = 0;
}

void CGPSPageNAV::RestoreReferenceIdent()
{
    referenceIdentField.SetText(referenceIdent);
    referenceEdited = 0;
}

void CGPSPageNAV::RefreshReference()
{
    if (hasRadio()) {
        double distance = -1.0;
        const CKLN89GPSRadio* gps = getRadio();
        if (const std::unique_ptr<CNavaid> vor = gps->findNearestVOR(distance)) {
            SetReferenceWaypoint(vor->GetIdentifier().getText(), vor->GetPosition());
        } else {
            // The blank field is what tells drawReference that there is no reference; the
            // identifier and position stored earlier are left as they are.
            referenceIdentField.ClearText();
        }
    }
    referenceEdited = 0;
}

// A state outside the table is reported and the previous range stays in force.
void CGPSPageNAV::SetMapRangeState(int32_t state)
{
    if (state < 0 || state >= kRangeStateCount) {
        GPS_REPORT("state < MAP_RANGE_COUNT");
        return;
    }
    mapRangeNm = kRangeTable[state];
    if (mapRangeNm >= 1 && hasRadio()) {
        // The text follows the radio's unit and is cut to whole numbers: 10 nautical miles are
        // 18.52 km and show as 18.
        int32_t shown = mapRangeNm;
        // The kilometre unit is the second distance unit.
        if (getRadio()->distVelUnits == 1)
            shown = static_cast<int32_t>(mapRangeNm * CKLN89GPSRadio::kFeetPerNauticalMile * kKilometresPerFoot);
        mapRangeField.SetText(std::to_string(shown));
    }
    // The map takes nautical miles, whatever unit is displayed.
    mapView.SetRange(static_cast<float>(mapRangeNm));
}

// True airspeed in feet per second, as the conversion in drawTimes shows; 0 without a radio.
float CGPSPageNAV::speed() const { return hasRadio() ? getRadio()->trueAirspeed() : 0.0F; }

// ---------------------------------------------------------------- drawing

void CGPSPageNAV::Draw()
{
    CGPSPage::Draw();
    if (!hasRadio()) {
        GPS_REPORT("gps != NULL");
        return;
    }
    getRadio()->setDisplayColor();
    switch (pageNumber) {
    case 1: drawActiveLeg(); break;
    case 2: drawReference(); break;
    case 3: drawTimes(); break;
    case 4: drawMap(); break;
    default: break;
    }
    DrawSeparator();
    // Both settings are renewed in each frame, because the map page below turns them off and the
    // other sub-pages need them back.
    cursorLabelEnabled = 1;
    pageNumberField.SetVisible(true);
    // The map page has its own status column without initials and no group indicator.
    if (pageNumber == 4) {
        cursorLabelEnabled = 0;
        DrawStatusColumn("", 4, true);
        pageNumberField.SetVisible(false);
        return;
    }
    DrawStatusColumn(initials.c_str(), pageNumber, pageNumber != 1);
    DrawGroupIndicator(groupIndicator);
}

void CGPSPageNAV::drawActiveLeg()
{
    CKLN89GPSRadio* gps = getRadio();
    drawCellChar(*this, 1, 7, '>');
    drawCellChar(*this, 3, 7, '>');
    // A plan with no waypoint ahead ends navigation here, before the mode is read below, so the
    // dashes appear in this same frame.
    if (gps->getNavigationMode() == CKLN89GPSRadio::kFlightPlan) {
        SFlightPlanWaypoint next;
        const CVehicle* vehicle = gps->GetOwner();
        if (!vehicle || !GetNextWaypoint(*vehicle, next)) gps->setNavigationMode(CKLN89GPSRadio::kNoNavigation);
    }
    const int32_t mode = gps->getNavigationMode();
    if (mode == CKLN89GPSRadio::kNoNavigation) {
        activeToFromField.ClearReference();
        drawCell(*this, 2, 7, "DTK ---^");
        drawCell(*this, 2, 16, "TK ---^");
        drawCell(*this, 3, 19, "-:--");
    } else {
        const CKLN89GPSRadio::SActiveWaypoint& to = gps->getActiveTo();
        activeToFromField.SetReferencePosition(to.position);
        drawCell(*this, 0, 17, to.ident);
        drawCell(*this, 0, 8, gps->getActiveFrom().ident);
        if (!obsCourseField.IsVisible()) {
            // A negative track means there is none, and dashes are drawn.
            const int32_t track = gps->getSegmentTrack();
            drawCell(*this, 2, 7, track < 0 ? std::string("DTK ---^") : formatText("DTK %3d^", track));
        }
        const CVehicle* vehicle = gps->GetOwner();
        if (vehicle) {
            // std::fmod keeps the sign of its argument, so -10 stays -10 and needs the added 360
            // to become 350. The cast then cuts the fraction: 359.9 prints as 359.
            double heading = std::fmod(vehicle->GetMagneticHeading(), 360.0);
            if (heading < 0.0) heading += 360.0;
            drawCell(*this, 2, 16, formatText("TK %3d^", static_cast<int32_t>(heading)));
        } else {
            drawCell(*this, 2, 16, "TK ---^");
        }
        SPosition here = gps->presentPosition();
        SPosition there = to.position;
        // With both altitudes at 0 the time is computed without the height difference. The two
        // positions are copies, so the radio's own data is untouched.
        here.altitude = there.altitude = 0.0;
        drawCell(*this, 3, 18, CKLN89GPSRadio::formatETE(here, there, speed()));
        const bool alert = gps->isWaypointAlert();
        // The symbol between the two identifiers tells a plan leg from a direct-to; both receive
        // the alert state.
        if (mode == CKLN89GPSRadio::kFlightPlan) {
            DrawLegArrow(0, 14, alert);
        } else {
            DrawDirectToSymbol(0, 14, alert);
        }
    }
    gps->setDisplayColor();
    // Airspeed in the radio's unit, cut to a whole number and padded with zeros: 95.7 prints as
    // 095.
    const auto knots = static_cast<int32_t>(speed() * gps->getVelocityFactor());
    drawCell(*this, 1, 1, formatText("%03d%s", knots, gps->getVelocityUnitsText()));
}

void CGPSPageNAV::drawReference()
{
    CKLN89GPSRadio* gps = getRadio();
    drawCellChar(*this, 0, 8, '>');
    // State 1 of the present position field replaces the reference by latitude and longitude. The
    // two reference fields hidden here are shown again at the end of the method once the state is
    // back at 0.
    if (presentPositionField.GetState() == 1) {
        referenceIdentField.SetVisible(false);
        referenceToFromField.SetVisible(false);
        const SPosition here = gps->presentPosition();
        drawCell(*this, 2, 10, FormatLatitude(SplitLatitude(here.latitude)));
        drawCell(*this, 3, 10, FormatLongitude(SplitLongitude(here.longitude.value())));
        return;
    }
    // While the identifier is being edited or is blank, the stored position does not belong to
    // what the field shows, so bearing and distance give way to dashes and a blinking mark.
    if (referenceEdited || referenceIdentField.IsBlank()) {
        referenceToFromField.ClearReference();
        drawCell(*this, 3, 15, formatText("----%s", gps->getDistanceUnitsText()));
        if (CKLN89GPSRadio::isBlinkOn()) drawCell(*this, 2, 0, "{|");
    } else {
        drawCell(*this, 3, 15, FormatDistance(gps->presentPosition(), referencePosition));
    }
    referenceIdentField.SetVisible(true);
    referenceToFromField.SetVisible(true);
    drawCell(*this, 2, 8, "Ref:");
}

void CGPSPageNAV::drawTimes()
{
    CKLN89GPSRadio* gps = getRadio();
    const auto zone = static_cast<int32_t>(timeZoneField.GetZoneOffset());
    const CVRKTime now = timeOfDay();
    drawCell(*this, 0, 7, "Time");
    drawCell(*this, 0, 18, formatText("%02d%02d", WrapHour(zone + now.hour), now.min));
    const int32_t mode = gps->getNavigationMode();
    if (mode == CKLN89GPSRadio::kNoNavigation) {
        drawCell(*this, 1, 7, "Depart     ----");
    } else {
        drawCell(*this, 1, 7, "Depart     " + FormatHHMM(gps->getDepartureTime(), zone));
    }
    const float tas = speed();
    // The speed is converted from feet per second for the test: 50 ft/s are 29.6 knots and give no
    // arrival time, 51 ft/s are 30.2 knots and do.
    if (mode != CKLN89GPSRadio::kNoNavigation && tas * kKnotsPerFootPerSecond >= kTimesThresholdKnots) {
        int32_t days = 0;
        int32_t hours = 0;
        int32_t minutes = 0;
        CKLN89GPSRadio::computeETE(gps->presentPosition(), gps->getDestinationPosition(), tas, days, hours, minutes,
                                   0.0F);
        // Surplus minutes carry into the hour before it is wrapped. At 22:50 with 1:25 to go and
        // no zone offset, 75 minutes give one more hour and 15 minutes, the hour sum is 24, and
        // the line shows 0015. The days are not shown.
        const int32_t etaHour = WrapHour((now.min + minutes) / 60 + zone + hours + now.hour);
        drawCell(*this, 2, 7,
                 formatText("ETA %-5s  %02d%02d", gps->getDestinationIdent().c_str(), etaHour,
                            (minutes + now.min) % 60));
    } else {
        drawCell(*this, 2, 7, "ETA ------ ----");
    }
    // Depends on a recorded departure and not on the navigation mode, so the flight time keeps
    // running after navigation has ended.
    if (gps->isDepartureRecorded()) {
        const gps_pages::SClockSpan flight = gps_pages::clockSpan(gps->getDepartureTime(), now, kMaxFlightHours);
        drawCell(*this, 3, 7, formatText("Flight     %01d:%02d", flight.hours, flight.minutes));
    } else {
        drawCell(*this, 3, 7, "Flight     -:--");
    }
}

// The text for the selected data item: track, speed, time to the active waypoint or cross track
// distance. Speed is the one item that needs no active leg; the others turn to dashes without
// navigation.
std::string CGPSPageNAV::MapDataText()
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return {};
    const bool none = gps->getNavigationMode() == CKLN89GPSRadio::kNoNavigation;
    switch (mapDataField.GetState()) {
    case 0:
        return none ? formatText("%s---", kTrackSymbol) : formatText("%s%3d", kTrackSymbol, gps->getSegmentTrack());
    case 1:
        return formatText("%3d%s", static_cast<int32_t>(speed() * gps->getVelocityFactor()),
                          gps->getVelocityUnitsText());
    case 2: return none ? "--:--" : CKLN89GPSRadio::formatETE(gps->getActiveTo().position, gps->presentPosition(), speed());
    case 3: return none ? "--.--" : cdiField.FormatCrossTrack();
    default: GPS_REPORT("state < MAP_DATA_COUNT"); return {};
    }
}

void CGPSPageNAV::drawMap()
{
    CKLN89GPSRadio* gps = getRadio();
    // Applied in each frame, so a new range state or a change of distance unit shows without any
    // further call.
    SetMapRangeState(mapRangeField.GetState());
    CDrawSurface::setColor(kMapRed, kMapGreen, kMapBlue);
    // The flags are built from scratch each time; otherwise a switch turned off would leave its
    // bits set.
    mapView.flags = kMapFlags;
    if (mapVorField.GetState() == 1) mapView.flags |= kMapVorFlags;
    if (mapAirportField.GetState() == 1) mapView.flags |= kMapAirportFlags;
    drawMapPixels();
    gps->setDisplayColor();
    // The labels follow the visibility of their switches, which show only while the map menu is
    // open.
    if (mapVorField.IsVisible()) drawCell(*this, 0, 7, "VOR:");
    if (mapAirportField.IsVisible()) drawCell(*this, 1, 7, "APT:");
    drawCellChar(*this, 3, 0, '>');
    mapDataField.SetText(MapDataText());
}

void CGPSPageNAV::drawMapPixels()
{
    CKLN89GPSRadio* gps = getRadio();
    // The map is drawn into its own 8-bit picture through the engine's
    // frame buffer, which maps one level only: under a frame already mapped
    // there is no map.
    if (!mapPixels.pixels || gFrameBufferSave.savedXSize != 0) return;
    if (!mapView.IsInitialized()) mapView.Initialize();
    // Half the picture's width, so the map spans it from edge to edge with the aircraft's position
    // in the middle.
    mapView.SetRadius(static_cast<float>(mapPixels.pixX / 2));
    mapView.SetCenter(gps->presentPosition());
    mapView.SetCentered();
    // The program's micro font; its labels may reach past the picture.
    CBitFont* font = gMicroFont;
    mapView.SetNormalFont(font);
    mapView.SetHighlightFont(font);
    // The font is shared by the program, so its clip flag is changed only if it was off, and is
    // then put back. A null font is left alone.
    const bool setClip = font && font->clip == 0;
    // Zero is an unlit pixel to the copy loop below and to CountMapPixels, so the last frame must
    // be cleared first.
    mapPixels.fill(0);
    {
        // Its destructor unmaps the frame buffer and restores the font at the end of the block,
        // also when drawing throws. This has to happen before the copy loop, which draws to the
        // display and not into the picture.
        struct SMapped {
            CBitFont* font;
            bool setClip;
            ~SMapped()
            {
                unmapFrameBuffer();
                if (setClip) font->clip = 0;
            }
        };
        mapFrameBuffer(mapPixels.currentFrame, mapPixels.pixX, mapPixels.pixY, 8, mapPixels.pixX);
        const SMapped mapped { font, setClip };
        if (setClip) font->clip = 1;
        CDrawSurface::setFont(font);
        const CDrawSurface window(0, 0, mapPixels.pixX, mapPixels.pixY);
        mapView.DrawInRect(0, 0, mapPixels.pixX, mapPixels.pixY, &window);
    }
    gps->setDisplayColor();
    // At display scale 0 the picture's pixels land two apart, otherwise side by side. The map
    // starts right of the first seven cells: with cells 8 wide, left is 57, and picture column 10
    // lands at 77 for scale 0 or 67 for the others.
    const int32_t step = gps->getDisplayScale() == 0 ? 2 : 1;
    const int32_t left = 7 * gps->getCellWidth() + 1;
    for (int32_t j = 0; j < mapPixels.pixY; ++j) {
        const uint8_t* row = mapPixels.pixelAddress(0, j);
        for (int32_t i = 0; i < mapPixels.pixX; ++i) {
            if (row[i] != 0) drawPixel(left + i * step, 1 + j * step);
        }
    }
}

// Counts what the last map drawing left in the picture; 0 before Update has created it.
int32_t CGPSPageNAV::CountMapPixels()
{
    int32_t lit = 0;
    for (int32_t j = 0; mapPixels.pixels && j < mapPixels.pixY; ++j) {
        const uint8_t* row = mapPixels.pixelAddress(0, j);
        for (int32_t i = 0; i < mapPixels.pixX; ++i) lit += row[i] != 0 ? 1 : 0;
    }
    return lit;
}

// ---------------------------------------------------------------- input

void CGPSPageNAV::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !code) return;
    switch (*code) {
    case CKLN89GPSRadio::kButtonCRSR:
        if (pageNumber != 4) break;
        // Read after the base class has handled the button. With the cursor on, the menu prompt
        // appears; with it off, the prompt and both switches go, whichever of them was showing.
        if (gps->getCursorFlag()) {
            mapMenuField.SetVisible(true);
        } else {
            mapMenuField.SetVisible(false);
            mapVorField.SetVisible(false);
            mapAirportField.SetVisible(false);
        }
        break;
    case CKLN89GPSRadio::kButtonCLR:
        // The clear button acts by sub-page: it steps the full scale of the deviation field while
        // that is in scale mode, or blanks the reference identifier unless the present position is
        // showing.
        if (pageNumber == 1 && cdiField.IsScaleMode()) cdiField.StepFullScale();
        if (pageNumber == 2 && presentPositionField.GetState() == 0) referenceIdentField.ClearText();
        break;
    case CKLN89GPSRadio::kButtonDirectTo: gps->directToActiveWaypoint(); break;
    default: break;
    }
}

int CGPSPageNAV::OnMouseEvent(SComponentEvent& event)
{
    const int handled = CGPSPage::OnMouseEvent(event);
    if (!event.IsSingleClick()) return handled;
    // Keeps Update from writing the nearest VOR over the field on each call while the pilot is
    // typing.
    if (event.target == &referenceIdentField) referenceEdited = 1;
    // The click trades the prompt for the two switches; the cursor button brings the prompt back.
    if (event.target == &mapMenuField && mapMenuField.IsVisible()) {
        mapMenuField.SetVisible(false);
        mapVorField.SetVisible(true);
        mapAirportField.SetVisible(true);
    }
    return handled;
}

// ---------------------------------------------------------------- update

void CGPSPageNAV::Update(double seconds)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    // Created on the first update with a radio; drawMapPixels draws nothing until it exists.
    if (!mapPixels.pixels) mapPixels.create(kMapWidth, kMapHeight, kMapWidth, 1);
    referenceRefreshTime -= static_cast<float>(seconds);
    const bool shown = gps->getFocusPage() == this;
    // While sub-page 2 is in view and unedited, the reference is renewed on each call; otherwise
    // only when the timer runs out. The timed renewal also ends an edit, as RefreshReference
    // clears the flag.
    if ((shown && pageNumber == 2 && !referenceEdited) || referenceRefreshTime < 0.0F) {
        RefreshReference();
        referenceRefreshTime = kReferenceRefreshSeconds;
    }
    // Tried again on each call, so a plan that gains waypoints later is picked up without any
    // action by the pilot. If the plan has no leg to offer, trackFlightPlan sets the mode back.
    if (gps->getNavigationMode() == CKLN89GPSRadio::kNoNavigation && gps->hasFlightPlan())
        gps->setNavigationMode(CKLN89GPSRadio::kFlightPlan);
    if (gps->getNavigationMode() == CKLN89GPSRadio::kFlightPlan) trackFlightPlan();
}

// Compares the plan's current and next waypoints with the ends of the radio's active leg and
// replaces only what differs. Without both waypoints, as after the end of the plan, navigation
// stops.
void CGPSPageNAV::trackFlightPlan()
{
    CKLN89GPSRadio* gps = getRadio();
    const CVehicle* vehicle = gps->GetOwner();
    SFlightPlanWaypoint current;
    SFlightPlanWaypoint next;
    if (!vehicle || !GetNextWaypoint(*vehicle, next) || !GetCurrentWaypoint(*vehicle, current)) {
        // An empty plan is a plan of no waypoints: no navigation, said once.
        if (vehicle && vehicle->GetFlightPlan() && flightPlanWaypointCount(*vehicle) == 0 && !emptyPlanReported) {
            GPS_REPORT("ERROR: The flight plan should not be empty.");
            emptyPlanReported = true;
        }
        gps->setNavigationMode(CKLN89GPSRadio::kNoNavigation);
        return;
    }
    const CKLN89GPSRadio::SWaypointData from = gps->getFlightPlanWaypointData(current);
    const CKLN89GPSRadio::SWaypointData to = gps->getFlightPlanWaypointData(next);
    // Ends are compared by place, so a waypoint replaced by another at the same spot does not
    // count as changed here; the plan's change counter covers that case.
    const bool fromChanged = !gps_pages::samePlace(from.position, gps->getActiveFrom().position);
    const bool toChanged = !gps_pages::samePlace(to.position, gps->getActiveTo().position);
    // A changed end builds a leg; the plan's change counter is read only
    // while there is a leg, so a change is still seen once the leg exists.
    const bool hasLeg = fromChanged || toChanged || gps->GetActiveSegment();
    const bool rebuildAll = !hasLeg || gps->FlightPlanChanged();
    // When the aircraft passes a waypoint, both ends move on by one: each is set once and the
    // segment is built once, last, after both ends are in place. If nothing has changed, none of
    // the three calls is made.
    if (rebuildAll || toChanged) gps->activateFlightPlanWaypoint(next);
    if (rebuildAll || fromChanged) gps->setActiveFromFlightPlanWaypoint(current);
    if (rebuildAll || toChanged || fromChanged) gps->rebuildWaypointSegment();
}
