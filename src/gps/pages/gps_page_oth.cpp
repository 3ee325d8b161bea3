#include "gps/pages/gps_page_oth.h"

#include <cmath>
#include <cstdlib>

#include "foundation/math/units.h"
#include "gps/pages/gps_page_text.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "sim/vehicle/vehicle.h"

using gps_pages::drawCell;
using gps_pages::drawCellChar;
using gps_pages::formatText;

namespace {

// At or below this speed the fuel required, endurance and range are shown as dashes.
constexpr double kSpeedThresholdKnots = 30.0;
// A figure a rounding error above a whole number is that number.
constexpr float kCeilingTolerance = 1e-4F;

// Rounds up to a whole number after taking off the tolerance: 12.3 gives 13, but 120.00005 gives
// 120 and not 121.
int32_t ceiling(float value) { return static_cast<int32_t>(std::ceil(value - kCeilingTolerance)); }

double celsius(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

} // namespace

CGPSPageOTH::CGPSPageOTH()
{
    setSubPages(1, 12);
    groupIndicator = kGroupOTH;
}

void CGPSPageOTH::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!owner) return;
    selectedRow = -1;
    userListIndex = secondListIndex = 0;
    listRows = kListRows;
    startNumbering("OTH");
    // The fields are placed on every call but added as children only on the first.
    const bool add = !fieldsAdded;
    for (int32_t row = 0; row < kListRows; ++row)
        gps_pages::placeField(*this, listRowFields[row], owner, row + 1, 13, 5, add);
    gps_pages::placeField(*this, reserveField, owner, 0, 19, 0, add);
    reserveField.SetMaximum(9999);
    reserveField.SetMinimum(0);
    reserveField.SetCell(0, 19);
    reserveField.SetValue(0);
    gps_pages::placeField(*this, liquidUnitsField, owner, 0, 20, 0, add);
    fieldsAdded = true;
    // The starting point for page 10, which shows the fuel used since this call.
    initialFuelOnBoard = owner->getFuelOnBoard();
    publishReserve();
    UpdateFields();
}

void CGPSPageOTH::UpdateFields()
{
    // All fields are hidden first, so each case below only has to name those it needs. A sub-page
    // without a case shows none.
    SetChildrenVisible(false);
    switch (pageNumber) {
    case 5:
        // Page 5 starts again at the top with no row selected on each call, then shows the same
        // row fields as page 4, whose own list index is left alone.
        secondListIndex = 0;
        selectedRow = -1;
        [[fallthrough]];
    case 4:
        for (CGPSBlinkField& field : listRowFields) field.SetVisible(true);
        break;
    case 7:
    case 10:
        // One units field serves four sub-pages and is moved to fit each text. On page 8 it
        // follows "NM/", which fills columns 7 to 9, and on page 9 it sits in the gap before
        // "/HR".
        liquidUnitsField.SetCell(0, 20);
        liquidUnitsField.SetVisible(true);
        break;
    case 8:
        liquidUnitsField.SetCell(3, 10);
        liquidUnitsField.SetVisible(true);
        reserveField.SetVisible(true);
        break;
    case 9:
        liquidUnitsField.SetCell(0, 17);
        liquidUnitsField.SetVisible(true);
        break;
    default: break;
    }
}

// publishedReserve is the value on which the field and the receiver last agreed, so whichever
// differs from it has changed. From 0, typing 50 sets the receiver's entry to 50. If the receiver
// is then given 80, the field still equals 50 and takes the 80. When both have changed, the edit
// on the page wins.
void CGPSPageOTH::publishReserve()
{
    if (!hasRadio()) return;
    float& entry = getRadio()->reserveEntry;
    const auto shown = static_cast<float>(reserveField.GetStoredValue());
    if (shown != publishedReserve) {
        // Edited on the page: the receiver keeps it back.
        entry = shown;
    } else if (entry != publishedReserve) {
        // Given to the receiver (a copy of another's): the page shows it.
        reserveField.SetValue(static_cast<int32_t>(entry));
        // Read back from the field, so the entry equals what was really stored. A fraction is lost
        // in the conversion: 80.6 becomes 80. Without this the two would differ again at the next
        // call.
        entry = static_cast<float>(reserveField.GetStoredValue());
    }
    publishedReserve = entry;
}

void CGPSPageOTH::Update(double) { publishReserve(); }

void CGPSPageOTH::HandleButton(int32_t* code)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || !code) return;
    const bool list = pageNumber == 4 || pageNumber == 5;
    // With the cursor on, codes 0 and 1 scroll the list on pages 4 and 5 and are kept from the
    // base class. All other input goes to it.
    if (gps->getCursorFlag() && list && (*code == 0 || *code == 1)) {
        int32_t& index = pageNumber == 4 ? userListIndex : secondListIndex;
        // No user waypoints are kept: the lists are empty.
        const int32_t userWaypoints = 0;
        if (*code == 0) {
            // With no waypoints the limit is below zero, so the index stays at 0.
            if (index + 1 < userWaypoints - listRows) ++index;
            selectedRow = -1;
        } else if (index > 0) {
            --index;
        }
    } else {
        CGPSPage::HandleButton(code);
    }
    // Tested after either branch, so direct-to works on every sub-page.
    if (*code == CKLN89GPSRadio::kButtonDirectTo) gps->directToActiveWaypoint();
}

int CGPSPageOTH::OnMouseEvent(SComponentEvent& event)
{
    const int handled = CGPSPage::OnMouseEvent(event);
    if (!event.IsSingleClick()) return handled;
    // A single click first clears the selection, so one outside the rows leaves none selected.
    selectedRow = -1;
    for (int32_t row = 0; row < kListRows; ++row) {
        if (event.target == &listRowFields[row]) selectedRow = row;
    }
    // Passes an edited reserve on at once instead of waiting for the next Update.
    if (event.target == &reserveField) publishReserve();
    return handled;
}

// ---------------------------------------------------------------- drawing

void CGPSPageOTH::Draw()
{
    CGPSPage::Draw();
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return;
    // Brings field and receiver together before page 8 compares the fuel on board with the
    // reserve.
    publishReserve();
    gps->setDisplayColor();
    const CVehicle* vehicle = gps->GetOwner();
    switch (pageNumber) {
    case 1: {
        drawCell(*this, 0, 7, formatText("State    %5s", gps->getStateText()));
        const double altitude = vehicle ? vehicle->GetPosition().altitude : 0.0;
        drawCell(*this, 1, 7,
                 formatText("GPS Alt %5d%s", static_cast<int32_t>(altitude * gps->getAltitudeFactor()),
                            gps->getAltitudeUnitsText()));
        drawCell(*this, 2, 7, "Estimated Posn");
        drawCell(*this, 3, 8, formatText("Error  0.00%s", gps->getDistanceUnitsText()));
        break;
    }
    case 2:
        drawCell(*this, 0, 7, "SV Hlt Sg El  Az");
        for (int32_t row = 1; row <= 3; ++row) drawCell(*this, row, 9, "* --  - -- ---");
        break;
    case 3:
        drawCell(*this, 0, 7, "RAIM");
        drawCell(*this, 2, 8, "Not Available");
        break;
    case 4:
        drawCell(*this, 0, 7, "User Waypoints");
        drawCell(*this, 2, 8, "None Defined");
        break;
    case 5:
        drawCell(*this, 0, 7, "Wpts w/Remarks");
        drawCell(*this, 2, 8, "None Defined");
        break;
    case 6:
        drawCell(*this, 0, 9, "SW REVISION");
        drawCell(*this, 1, 7, "Host 00000-0000");
        drawCell(*this, 2, 7, "Rcvr         00");
        drawCell(*this, 3, 7, "DB   00-0000000");
        break;
    case 7: drawFuelToWaypoint(); break;
    case 8: drawReserve(); break;
    case 9:
        drawCell(*this, 0, 7, "FUEL FLOW    /HR");
        // The flow is per second, so 60 times 60 makes it hourly before the conversion to the
        // chosen unit. A flow of 0.5 with a factor of 1 shows 1800.
        drawCell(*this, 3, 18,
                 formatText("%5d", ceiling(gps->getFuelFlow() * 60.0F * 60.0F * gps->getLiquidFactor())));
        break;
    case 10: {
        drawCell(*this, 0, 7, "FUEL USED");
        const float onBoard = gps->getFuelOnBoard();
        // Refuelling starts the count again.
        if (onBoard > initialFuelOnBoard) initialFuelOnBoard = onBoard;
        // With 300 at the start and 250 on board, 50 is shown, scaled by the liquid factor.
        drawCell(*this, 3, 18, formatText("%5d", ceiling((initialFuelOnBoard - onBoard) * gps->getLiquidFactor())));
        break;
    }
    case 11: drawAirData(); break;
    case 12: drawTemperatures(); break;
    default: break;
    }
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), pageNumber, true);
    DrawGroupIndicator(groupIndicator);
}

// Shows the fuel on board, the fuel needed to the active waypoint and what will be left on
// landing. The first is drawn before the test for a waypoint, so it appears even when the rest is
// dashes.
void CGPSPageOTH::drawFuelToWaypoint()
{
    CKLN89GPSRadio* gps = getRadio();
    const float liquid = gps->getLiquidFactor();
    const float onBoard = gps->getFuelOnBoard() * liquid;
    drawCell(*this, 1, 7, formatText("Fuel OB:   %5d", ceiling(onBoard)));
    if (gps->getNavigationMode() == CKLN89GPSRadio::kNoNavigation ||
        gps->getActiveToWaypointType() == CKLN89GPSRadio::WAYPOINT_TYPE_NONE) {
        drawCell(*this, 0, 8, "-----");
        drawCell(*this, 2, 7, "Fuel Req   -----");
        drawCell(*this, 3, 7, "Ldg Fuel OB-----");
        return;
    }
    drawCell(*this, 0, 8, gps->getActiveTo().ident);
    drawCellChar(*this, 0, 7, '\\');
    // Stays 0 when the aircraft is too slow for an estimate, and the landing fuel then equals the
    // fuel on board.
    int32_t required = 0;
    if (gps->trueAirspeed() * kKnotsPerFootPerSecond <= kSpeedThresholdKnots) {
        drawCell(*this, 2, 7, "Fuel Req   -----");
    } else {
        required = ceiling(gps->getFuelToActiveWaypoint() * liquid);
        drawCell(*this, 2, 7, formatText("Fuel Req   %5d", required));
    }
    // Taking off the rounded requirement keeps the three rows consistent. With 100.4 on board and
    // 20.2 needed, they read 101, 21 and 80. The result is negative when the fuel will not last.
    drawCell(*this, 3, 7, formatText("Ldg Fuel OB%5d", ceiling(onBoard - static_cast<float>(required))));
}

void CGPSPageOTH::drawReserve()
{
    CKLN89GPSRadio* gps = getRadio();
    const char* unit = gps->getDistanceUnitsText();
    drawCell(*this, 0, 7, "Fuel Reserv:");
    // No figures below the reserve or too slow to measure. The dashes fit
    // the row's 16 cells: an endurance is a time, with no distance unit.
    if (gps->getFuelOnBoard() < gps->getReserveFuel() ||
        gps->trueAirspeed() * kKnotsPerFootPerSecond <= kSpeedThresholdKnots) {
        drawCell(*this, 1, 7, "Endurance  --:--");
        drawCell(*this, 2, 7, formatText("Range     ----%s", unit));
    } else {
        // Endurance comes in seconds: 9000 gives 150 minutes and reads 2:30. The hours wrap at 24,
        // so 1500 minutes reads 1:00.
        const auto minutes = static_cast<int32_t>(gps->getEndurance() / 60.0F);
        drawCell(*this, 1, 7, formatText("Endurance  %2d:%02d", (minutes - minutes % 60) / 60 % 24, minutes % 60));
        drawCell(*this, 2, 7,
                 formatText("Range    %5d%s", static_cast<int32_t>(gps->getRange() * gps->getDistanceFactor()), unit));
    }
    // Turns feet per pound into nautical miles per pound, then divides by the units in a pound. At
    // 0.2 miles per pound and a factor of 0.5 this gives 0.4. The row is drawn even when the two
    // above it are dashes.
    const double perUnit =
        gps->getDistancePerPound() * (1.0 / CKLN89GPSRadio::kFeetPerNauticalMile) / gps->getLiquidFactor();
    drawCell(*this, 3, 7, formatText("NM/        %5.1f", perUnit));
}

void CGPSPageOTH::drawAirData()
{
    CKLN89GPSRadio* gps = getRadio();
    const CVehicle* vehicle = gps->GetOwner();
    const char* velocity = gps->getVelocityUnitsText();
    const float factor = gps->getVelocityFactor();
    const double speed = vehicle ? vehicle->GetSpeed() : 0.0;
    drawCell(*this, 0, 7, formatText("TAS        %3d%s", static_cast<int32_t>(speed * factor), velocity));
    drawCell(*this, 1, 7, formatText("Mach        %04.2f", vehicle ? vehicle->GetMachNumber() : 0.0));
    // The wind is cut to a whole number before the word is chosen, so 0.6 reads "No wind" beside a
    // 0. Positive is a headwind. The sign is carried by the word alone, and the three words are
    // equally long to keep the figures in place.
    const auto wind = static_cast<int32_t>((vehicle ? vehicle->GetBodyWindZ() : 0.0) * factor);
    const char* word = wind == 0 ? "No wind " : wind > 0 ? "Headwind" : "Tailwind";
    drawCell(*this, 2, 7, formatText("%s  %4d%s", word, std::abs(wind), velocity));
    const auto direction = static_cast<int32_t>(vehicle ? vehicle->GetWindDirection() : 0.0);
    const auto windSpeed = static_cast<int32_t>((vehicle ? vehicle->GetWindSpeed() : 0.0) * factor);
    drawCell(*this, 3, 7, formatText("Wind %3d^t%4d%s", direction, windSpeed, velocity));
}

void CGPSPageOTH::drawTemperatures()
{
    CKLN89GPSRadio* gps = getRadio();
    const CVehicle* vehicle = gps->GetOwner();
    const char* unit = gps->getAltitudeUnitsText();
    const float factor = gps->getAltitudeFactor();
    // Temperatures are in Fahrenheit until celsius converts them. Without a vehicle, 59 gives (59
    // - 32) * 5 / 9 = 15 degrees.
    const double outside = vehicle ? vehicle->GetAirTemperature() : 59.0;
    const double total = vehicle ? vehicle->GetTotalAirTemperature() : 59.0;
    drawCell(*this, 0, 7, formatText("SAT        %3d^C", static_cast<int32_t>(celsius(outside))));
    drawCell(*this, 1, 7, formatText("TAT        %3d^C", static_cast<int32_t>(celsius(total))));
    const double pressure = vehicle ? vehicle->GetPressureAltitude() : 0.0;
    const double density = vehicle ? vehicle->GetDensityAltitude() : 0.0;
    // Both altitudes use the receiver's altitude unit and lose their fraction. They read 0 without
    // a vehicle.
    drawCell(*this, 2, 7, formatText("Prs      %5d%s", static_cast<int32_t>(pressure * factor), unit));
    drawCell(*this, 3, 7, formatText("Den      %5d%s", static_cast<int32_t>(density * factor), unit));
}
