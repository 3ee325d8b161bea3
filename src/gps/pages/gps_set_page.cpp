/*
 * Shows the settings one sub-page at a time, with pageNumber choosing both the visible fields and
 * the texts drawn around them. SetRadio attaches and places the fields, gives some of them
 * starting values and makes them children, and UpdateFields then decides which ones show. Draw
 * adds the fixed labels; two sub-pages hide their fields again there because they only announce a
 * disabled function. The chosen values live in the fields themselves, where the getters read them.
 */
#include "gps/pages/gps_set_page.h"

#include <cstdio>
#include <strings.h>

#include "foundation/time/vrk_time.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "sim/situation.h"

namespace {

using R = CKLN89GPSRadio;

// The values are pageNumber's own, 1 to kSubPages, so a new sub-page needs an entry here, a higher
// kSubPages and its cases in UpdateFields and drawSubPage.
enum ESubPage : int32_t {
    kInitialPosition = 1, kDateTime = 2, kDatabaseUpdate = 3, kTurnAnticipation = 4, kFirstCharacter = 5,
    kNearestCriteria = 6, kAirspaceAlert = 7, kUnits = 8, kAltitudeAlert = 9, kBusMonitor = 10, kBrightness = 11,
};

// drawSubPage compares the brightness field's text with a literal "4" to show "Default"; a change
// here needs the same change there.
constexpr int32_t kDefaultBrightness = 4;

// A text at a cell in the current colour.
struct SText {
    // Row and column count character cells of the page. The text is a bare pointer, so a string
    // built at run time must outlive the drawTexts call.
    int32_t row;
    int32_t column;
    const char* text;
};

void drawTexts(const CGPSPage& page, const R& radio, std::initializer_list<SText> texts)
{
    for (const SText& t : texts) radio.drawText(page, t.row, t.column, t.text);
}

} // namespace

CGPSPageSET::CGPSPageSET()
{
    setSubPages(1, kSubPages);
    groupIndicator = kGroupSET;
}

int32_t CGPSPageSET::GetPageType() const { return R::kPageSET; }

// Needs a real owner, since the position is read from it at once. The children are added here too,
// after they have been placed.
void CGPSPageSET::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    startNumbering("SET");
    // The position texts are made once, when the radio is attached. The initial position sub-page
    // goes on showing that place while the aircraft moves.
    const SPosition here = owner->presentPosition();
    initialLatitudeText = FormatLatitude(SplitLatitude(here.latitude));
    initialLongitudeText = FormatLongitude(SplitLongitude(here.longitude.value()));

    timeZoneField.SetRadio(owner);
    timeZoneField.SetCell(1, 20);
    magVarField.SetRadio(owner);
    magVarField.SetCell(3, 17);
    turnAnticipationField.SetRadio(owner);
    turnAnticipationField.SetLength(8);
    turnAnticipationField.SetCell(2, 10);
    firstCharacterField.SetRadio(owner);
    firstCharacterField.SetLength(1);
    firstCharacterField.SetCell(3, 17);
    firstCharacterField.SetText("K");
    runwayLengthField.SetRadio(owner);
    runwayLengthField.SetMaximum(5000);
    runwayLengthField.SetMinimum(1000);
    runwayLengthField.SetDelta(100);
    // The label "Length:" ends at column 13 and "ft" stands at column 20, which leaves columns 16
    // to 19 for four digits such as 5000.
    runwayLengthField.SetCell(2, 16);
    runwayLengthField.SetValue(5000);
    surfaceField.SetRadio(owner);
    surfaceField.SetLength(3);
    surfaceField.SetStateCount(2);
    surfaceField.SetCell(3, 16);
    surfaceField.SetState(kAnySurface);
    distVelUnitsField.SetRadio(owner);
    distVelUnitsField.SetCell(3, 17);
    baroUnitsField.SetRadio(owner);
    baroUnitsField.SetCell(1, 17);
    altAptUnitsField.SetRadio(owner);
    altAptUnitsField.SetCell(2, 17);
    brightnessField.SetRadio(owner);
    brightnessField.SetMaximum(9);
    brightnessField.SetMinimum(0);
    brightnessField.SetCell(3, 13);
    brightnessField.SetValue(kDefaultBrightness);
    for (CGPSStateField& field : airspaceAlertFields) field.SetRadio(owner);
    for (CGPSIntField& field : altitudeAlertFields) field.SetRadio(owner);

    CComponent* const children[] = {
        &timeZoneField,          &magVarField,           &turnAnticipationField,  &firstCharacterField,
        &runwayLengthField,      &surfaceField,          &distVelUnitsField,      &baroUnitsField,
        &altAptUnitsField,       &brightnessField,       &airspaceAlertFields[0], &airspaceAlertFields[1],
        &altitudeAlertFields[0], &altitudeAlertFields[1], &altitudeAlertFields[2],
    };
    for (CComponent* child : children) AddChild(child);
    // Run last, once every field is a child, so that hiding the children reaches all of them and
    // only the current sub-page's fields stay visible.
    UpdateFields();
}

void CGPSPageSET::UpdateFields()
{
    // Hides everything first, so a field left over from the previous sub-page cannot stay on.
    // Sub-pages that fall to the default, such as the initial position, show no field at all.
    SetChildrenVisible(false);
    switch (pageNumber) {
    case kDateTime:
        timeZoneField.SetVisible(true);
        magVarField.SetVisible(true);
        break;
    case kTurnAnticipation: turnAnticipationField.SetVisible(true); break;
    case kFirstCharacter: firstCharacterField.SetVisible(true); break;
    case kNearestCriteria:
        runwayLengthField.SetVisible(true);
        surfaceField.SetVisible(true);
        break;
    case kAirspaceAlert:
        for (CGPSStateField& field : airspaceAlertFields) field.SetVisible(true);
        break;
    case kUnits:
        distVelUnitsField.SetVisible(true);
        baroUnitsField.SetVisible(true);
        altAptUnitsField.SetVisible(true);
        break;
    case kBusMonitor: busMonitorField.SetVisible(true); break;
    case kBrightness: brightnessField.SetVisible(true); break;
    default: break;
    }
}

void CGPSPageSET::HandleButton(int32_t* code)
{
    // The base class goes first and is given the same pointer, so the test below sees the code as
    // the base left it.
    CGPSPage::HandleButton(code);
    if (code && *code == R::kButtonDirectTo) {
        if (R* radio = getRadio()) radio->directToActiveWaypoint();
    }
}

void CGPSPageSET::Draw()
{
    CGPSPage::Draw();
    R* radio = getRadio();
    if (!radio) return;
    // The texts are drawn in the current colour, so it is set before drawSubPage runs.
    radio->setDisplayColor();
    drawSubPage();
    DrawSeparator();
    DrawStatusColumn(initials.c_str(), pageNumber, true);
    DrawGroupIndicator(groupIndicator);
}

void CGPSPageSET::drawSubPage()
{
    // Dereferenced without a test because Draw, the caller, has already returned when there is no
    // radio.
    const R& radio = *getRadio();
    char text[48];
    switch (pageNumber) {
    case kInitialPosition:
        drawTexts(*this, radio, { { 0, 7, "INIT POS:" }, { 1, 10, initialLatitudeText.c_str() },
                                  { 2, 10, initialLongitudeText.c_str() } });
        break;
    case kDateTime: {
        CVRKTime now;
        // Without a situation the time stays as its constructor left it, and that is what the
        // sub-page shows.
        if (gSituation) gSituation->GetTimeOfDay(now);
        // The zone moves the time, never the date.
        const std::string date = FormatDate(now);
        const std::string time = FormatHHMMSS(now, static_cast<int32_t>(timeZoneField.GetZoneOffset()));
        const std::string zone = R::getTimeZoneName(timeZoneField.GetState());
        drawTexts(*this, radio, { { 0, 7, "DATE" }, { 0, 12, date.c_str() }, { 1, 7, "TIME" },
                                  { 1, 12, time.c_str() }, { 2, 7, zone.c_str() }, { 3, 7, "Mag Var: >Auto" } });
        break;
    }
    case kDatabaseUpdate:
        drawTexts(*this, radio, { { 0, 8, "Update DB on" }, { 1, 8, "ground only" }, { 2, 7, "Key   00000000" },
                                  { 3, 7, "Update pub DB?" } });
        break;
    case kTurnAnticipation:
        // UpdateFields makes this field visible, so each draw hides it again. Its place, row 2
        // from column 10 for 8 characters, is exactly where "DISABLED" is drawn.
        turnAnticipationField.SetVisible(false);
        drawTexts(*this, radio, { { 0, 12, "TURN" }, { 1, 8, "ANTICIPATION" }, { 2, 10, "DISABLED" } });
        break;
    case kFirstCharacter:
        drawTexts(*this, radio, { { 0, 7, "Default First" }, { 1, 8, "Character of" }, { 2, 7, "Wpt Identifier" },
                                  { 3, 10, "Entry:" } });
        break;
    case kNearestCriteria:
        // The field's text is set from its state on every draw, so it follows a change at the next
        // one. Any other state is reported and leaves the text as it was.
        if (surfaceField.GetState() == kHardSurface) surfaceField.SetText("HRD");
        else if (surfaceField.GetState() == kAnySurface) surfaceField.SetText("ANY");
        else GPS_REPORT("surface == HARD_SURFACE || surface == ANY_SURFACE");
        // The nearest search compares the length in feet in every unit.
        drawTexts(*this, radio, { { 0, 8, "NEAREST APT" }, { 1, 10, "CRITERIA" }, { 2, 7, "Length:" },
                                  { 2, 20, "ft" }, { 3, 7, "Surface:" } });
        break;
    case kAirspaceAlert:
        for (CGPSStateField& field : airspaceAlertFields) field.SetVisible(false);
        drawTexts(*this, radio, { { 0, 10, "SUA ALERT" }, { 1, 11, "DISABLED" } });
        break;
    case kUnits:
        drawTexts(*this, radio, { { 0, 10, "SET UNITS:" }, { 1, 7, "Baro    :" }, { 2, 7, "Alt-Apt :" },
                                  { 3, 7, "Dist-Vel:" } });
        break;
    case kAltitudeAlert: drawTexts(*this, radio, { { 0, 10, "Altitude" }, { 1, 8, "Alert: OFF" } }); break;
    case kBusMonitor:
        // The width of four pads low voltages, so 9.5 prints as " 9.5" and the V keeps its column
        // when the value reaches 12.0.
        std::snprintf(text, sizeof text, "Bus Volt   %4.1fV", radio.GetVoltage());
        drawTexts(*this, radio, { { 0, 9, "BUS MONITOR" }, { 1, 7, text }, { 2, 7, "Alert Volt 10.0V" },
                                  { 3, 7, "Alert Delay  15S" } });
        break;
    case kBrightness:
        drawTexts(*this, radio, { { 0, 9, "MIN DISPLAY" }, { 1, 8, "BRIGHTNESS ADJ" } });
        if (strcasecmp(brightnessField.GetText(), "4") == 0) radio.drawText(*this, 3, 15, "Default");
        break;
    default: break;
    }
}
