/*
 * Gathers what a primary flight display shows: mode annunciations, deviations, marker lamps,
 * speeds and decision height. Connect resolves the instruments of both sides and picks the current
 * set by unit number, and AdvanceClock then feeds the fields from that set. Gauge operations and
 * 'getd' or 'setd' messages read and change some of the same fields. One selection timer is shared
 * by the V-speed and target speed edits; Update runs it down and then drops the V-speed selection.
 */
#include "avionics/glass/collins_pfd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "avionics/glass/collins_nd.h"
#include "avionics/radio/audio_panel.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "systems/instruments/pitot_static.h"
#include "systems/monitors/flight_displays.h"

namespace {

// These limits act differently: a decision height above 2500 is cut back to it, while a speed
// above 500 is ignored and the old one stays.
constexpr int32_t kHighestDecisionHeight = 2500;
constexpr float kHighestSpeed = 500.0f;

// The lateral names at 0..10 and the vertical ones from 11, each table
// closed by "COUNT".
const char* const kModeNames[26] = {
    "OFF ", "ROLL", "HDG ", "FHDG", "VOR1", "VOR2", "LOC1", "LOC2", "FLOC", "FWPT", "COUNT",
    "OFF ", " GS ", "PITCH", " VS ", "LCLM", "MCLM", "HCLM", "ALT ", "ALTS CAP", "ALTS", "VNAV", "DES ", "IAS ",
    "MACH", "COUNT",
};
// Both counts include the closing "COUNT" entry, and the first is also the offset of the vertical
// names: vertical 8 is entry 8 + 11 = 19, "ALTS CAP".
constexpr int kLateralNames = 11;
constexpr int kVerticalNames = 15;

// The navaid type bits that choose the lateral deviation symbol.
constexpr int32_t kArrowBit = 8;
constexpr int32_t kBoxBit = 1;
constexpr int32_t kTrapezoidBit = 64;

// Gives null without a vehicle. Connect narrows the result with a dynamic cast, so a radio of
// another class also ends as null.
CRadio* radioOf(const CVehicle* vehicle, uint32_t kind, int32_t unit)
{
    return vehicle ? static_cast<CRadio*>(vehicle->GetRadio(static_cast<int32_t>(kind), unit)) : nullptr;
}

}  // namespace

CCollinsPFD::CCollinsPFD()
    : CGlassDisplay(STag('cpfd')), sin60(static_cast<float>(std::sin(60.0 * kGlassRadiansPerDegree)))
{
}

CCollinsPFD::~CCollinsPFD()
{
    // Only the messages read from the stream are owned; the instruments and radios they lead to
    // are not deleted here.
    delete navigationDisplayMessage;
    delete fastSlowMessage;
    delete altimeter2Message;
    delete altimeter1Message;
    delete panel2Message;
    delete panel1Message;
}

void CCollinsPFD::Initialize()
{
    CGlassDisplay::Initialize();
    LoadDigitFont();
}

void CCollinsPFD::LoadDigitFont()
{
    // Both Initialize and Connect call this, and whichever comes second finds the frames already
    // made and returns.
    if (digitFont.frameCount > 0) return;
    digitFont.create(kGlyphWidth, kGlyphHeight, kGlyphWidth, 10);
    uint8_t bytes[kFontBytes];
    // Stays 0 when the file can't be opened, so a missing file ends in the same solid blocks as a
    // short one, but without the message.
    size_t got = 0;
    FILE* file = kegOpen("art", "pfdfont.raw", "rb");
    if (file) {
        got = std::fread(bytes, 1, sizeof bytes, file);
        kegClose(file);
        // A short file is as good as none; the solid blocks at least show
        // where the digits go.
        if (got < sizeof bytes)
            std::fprintf(stderr, "art\\pfdfont.raw is shorter than %d bytes: the speed digits are blocks\n",
                         kFontBytes);
    }
    for (int digit = 0; digit < 10; ++digit) {
        digitFont.setFrame(static_cast<float>(digit));
        if (got < sizeof bytes) {
            digitFont.fill(255);
            continue;
        }
        // The file holds the ten digits side by side, so one file row spans ten glyph widths. If a
        // glyph were 8 wide, row 2 of digit 3 would start at 2 * 80 + 3 * 8 = 184.
        for (int row = 0; row < kGlyphHeight; ++row)
            std::memcpy(digitFont.pixelAddress(0, row), bytes + row * 10 * kGlyphWidth + digit * kGlyphWidth,
                        kGlyphWidth);
    }
}

// Returns null for a digit or row out of range or a font not yet loaded. It also switches the
// shared font to that digit's frame.
const uint8_t* CCollinsPFD::GlyphRow(int digit, int row)
{
    if (digit < 0 || digit > 9 || row < 0 || row >= kGlyphHeight || digitFont.frameCount < 10) return nullptr;
    digitFont.setFrame(static_cast<float>(digit));
    return digitFont.pixelAddress(0, row);
}

void CCollinsPFD::DrawGlyph(int x, int y, char character, const CDrawSurface& surface)
{
    if (character < '0' || character > '9') return;
    for (int r = 0; r < kGlyphHeight; ++r) {
        const uint8_t* row = GlyphRow(character - '0', r);
        if (!row) return;
        for (int c = 0; c < kGlyphWidth; ++c)
            if (row[c] == 255) surface.drawPixel(x + c, y + r);
    }
}

void CCollinsPFD::DrawDigit(int x, int y, int number, const CDrawSurface& surface)
{
    // Only the first character is drawn: 37 shows a 3, and -4 shows nothing, because DrawGlyph
    // skips the minus sign.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    DrawGlyph(x, y, text[0], surface);
}

// The remainder of a negative number is negative in C++, so 10 is added and the remainder taken
// again: -3 becomes 7 and 12 becomes 2.
int CCollinsPFD::WrapDigit(int digit) { return ((digit % 10) + 10) % 10; }

// ---- the stream and the links

int CCollinsPFD::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'alt1': ReadMessage(stream, &altimeter1Message); return kTagHandled;
    case 'alt2': ReadMessage(stream, &altimeter2Message); return kTagHandled;
    case 'aoaI': ReadMessage(stream, &fastSlowMessage); return kTagHandled;
    case 'ap1_': ReadMessage(stream, &panel1Message); return kTagHandled;
    case 'ap2_': ReadMessage(stream, &panel2Message); return kTagHandled;
    case 'cnvd': ReadMessage(stream, &navigationDisplayMessage); return kTagHandled;
    // Unknown tags are left to the base class, which reads its own part of the stream.
    default: return CGlassDisplay::ReadTag(tag, stream);
    }
}

void CCollinsPFD::Connect()
{
    CGlassDisplay::Connect();
    // Makes sure the glyphs exist even if Initialize has not run before the links are made.
    LoadDigitFont();
    altimeter1 = dynamic_cast<CAltimeter*>(AnswerOf(altimeter1Message));
    altimeter2 = dynamic_cast<CAltimeter*>(AnswerOf(altimeter2Message));
    fastSlowMeter = dynamic_cast<CFastSlowMeter*>(AnswerOf(fastSlowMessage));
    navigationDisplay = dynamic_cast<CCollinsND*>(AnswerOf(navigationDisplayMessage));
    panel1 = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(panel1Message));
    panel2 = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(panel2Message));
    const CVehicle* vehicle = GetOwner();
    nav1 = dynamic_cast<CNavRadio*>(radioOf(vehicle, CRadio::kNav, 1));
    nav2 = dynamic_cast<CNavRadio*>(radioOf(vehicle, CRadio::kNav, 2));
    audio1 = dynamic_cast<CAudioPanelRadio*>(radioOf(vehicle, CRadio::kAudioPanel, 1));
    audio2 = dynamic_cast<CAudioPanelRadio*>(radioOf(vehicle, CRadio::kAudioPanel, 2));
    directionFinder1 = dynamic_cast<CAutoDirectionFinder*>(radioOf(vehicle, CRadio::kDirectionFinder, 1));
    directionFinder2 = dynamic_cast<CAutoDirectionFinder*>(radioOf(vehicle, CRadio::kDirectionFinder, 2));
    // A unit number other than 2 takes the first side. Connecting again also undoes a navigation
    // radio chosen through 'nsys'.
    const bool second = unitNumber == 2;
    currentNav = second ? nav2 : nav1;
    currentPanel = second ? panel2 : panel1;
    currentAudio = second ? audio2 : audio1;
    currentAltimeter = second ? altimeter2 : altimeter1;
    currentDirectionFinder = second ? directionFinder2 : directionFinder1;
}

int CCollinsPFD::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // Only data requests and settings are handled here; other messages, and null ones, go to the
    // base.
    if (!message || (id != 'getd' && id != 'setd')) return CGlassDisplay::ReceiveMessage(id, group, message);
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 addresses a display whatever its number. A message for another unit, group or
    // hardware type is answered with 0, as not handled.
    if (unit != 0 && unit != unitNumber) return 0;
    if (group != static_cast<int32_t>(unitId.getCode())) return 0;
    if (message->GetUser(EventMessage::HARDWARE) != hardwareType) return 0;
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (id == 'getd') {
        int32_t answer = 0;
        switch (datum) {
        case 'aoai': answer = fastSlowShown; break;
        case 'dh__': answer = decisionHeight; break;
        case 'fbar': answer = flightDirectorShown == 1 ? 1 : 0; break;
        // Reads 1 only when the second radio is current; the first radio, or none, reads 0.
        case 'nsys': answer = currentNav && currentNav == nav2 ? 1 : 0; break;
        default: return CGlassDisplay::ReceiveMessage(id, group, message);
        }
        message->SetInt(answer, this);
        return 1;
    }
    int32_t value = 0;
    message->GetInt(value);
    switch (datum) {
    case 'aoai': fastSlowShown = value; break;
    // Only the display's own value: the knobs tell the altimeter.
    case 'dh+_': StoreDecisionHeight(static_cast<int64_t>(decisionHeight) + value); break;
    // The sum is done in 64 bits so that an extreme value can't overflow before the clamp. A
    // height of 200 less 300 is -100 and is stored as 0.
    case 'dh-_': StoreDecisionHeight(static_cast<int64_t>(decisionHeight) - value); break;
    case 'fbar': flightDirectorShown = value != 0 ? 1 : 0; break;
    case 'nsys': currentNav = value != 0 ? nav2 : nav1; break;
    default: return CGlassDisplay::ReceiveMessage(id, group, message);
    }
    message->SetReceiver(this);
    return 1;
}

// ---- the gauges' operations

void CCollinsPFD::StoreDecisionHeight(int64_t feet)
{
    decisionHeight = static_cast<int32_t>(std::clamp<int64_t>(feet, 0, kHighestDecisionHeight));
}

void CCollinsPFD::SetDecisionHeight(int32_t feet)
{
    StoreDecisionHeight(feet);
    // The altimeter gets the clamped value, so a request for 3000 sends 2500 to it as well.
    if (currentAltimeter) currentAltimeter->SetDecisionHeight(static_cast<double>(decisionHeight));
}

void CCollinsPFD::SelectNextVSpeed()
{
    // A selection of -1 means none, so the first press gives 0. After the last speed it goes round
    // to 0 again.
    selectedVSpeed = selectedVSpeed + 1 >= VSPEED_COUNT ? 0 : selectedVSpeed + 1;
    selectionTimer = kSelectionTime;
}

void CCollinsPFD::SetVSpeedEnabled(int flag)
{
    // Without a selection nothing changes, and the timer is not restarted either.
    if (selectedVSpeed < 0) return;
    vSpeedEnabled[selectedVSpeed] = flag;
    selectionTimer = kSelectionTime;
}

int32_t CCollinsPFD::IsVSpeedEnabled() const { return selectedVSpeed < 0 ? 0 : vSpeedEnabled[selectedVSpeed]; }

void CCollinsPFD::SetVSpeedValue(float knots)
{
    // A value out of range is dropped, not clamped. The timer restarts in either case, so the
    // selection stays alive while the knob is turned.
    if (selectedVSpeed >= 0 && knots >= 0.0f && knots <= kHighestSpeed) vSpeedValue[selectedVSpeed] = knots;
    selectionTimer = kSelectionTime;
}

float CCollinsPFD::GetVSpeedValue() const { return selectedVSpeed < 0 ? 0.0f : vSpeedValue[selectedVSpeed]; }

void CCollinsPFD::BeginTargetSpeedEdit()
{
    // A new edit starts from the current airspeed. While the timer is still running, the target
    // already set is kept.
    if (selectionTimer <= 0.0f) targetSpeed = GetIndicatedAirspeed();
    selectionTimer = kSelectionTime;
}

void CCollinsPFD::SetTargetSpeed(float knots)
{
    if (knots >= 0.0f && knots <= kHighestSpeed) {
        targetSpeed = knots;
        // The panel is told only of accepted values, so it never receives a speed outside 0 to 500
        // from here.
        if (currentPanel) currentPanel->SetTargetSpeed(static_cast<double>(knots));
    }
    selectionTimer = kSelectionTime;
}

const char* CCollinsPFD::GetLateralModeName(int index)
{
    return index >= 0 && index < kLateralNames ? kModeNames[index] : "";
}

const char* CCollinsPFD::GetVerticalModeName(int index)
{
    // An index out of range gives an empty text, never a name from the lateral half of the table.
    return index >= 0 && index < kVerticalNames ? kModeNames[index + kLateralNames] : "";
}

// ---- the internal setters

void CCollinsPFD::SetFastSlow(float value)
{
    CheckOnce(value >= -1.0 && value <= 1.0, "value >= -1.0 && value <= 1.0", ZAV_SOURCE_FILE, __LINE__);
    fastSlowValue = value;
}

void CCollinsPFD::SetAutopilotSide(int modeEnum)
{
    CheckOnce(modeEnum >= 0 && modeEnum < MODE_AP_COUNT, "modeEnum >= 0 && modeEnum < MODE_AP_COUNT", ZAV_SOURCE_FILE,
              __LINE__);
    autopilotSide = modeEnum;
}

void CCollinsPFD::SetLateralDeviationSymbol(int enumMode)
{
    CheckOnce(enumMode < MODE_LD_COUNT, "enumMode < MODE_LD_COUNT", ZAV_SOURCE_FILE, __LINE__);
    lateralDeviationSymbol = enumMode;
}

void CCollinsPFD::SetLateralDeviation(float value)
{
    CheckOnce(value >= -1.0 && value <= 1.0, "value >= -1.0 && value <= 1.0", ZAV_SOURCE_FILE, __LINE__);
    lateralDeviation = value;
}

void CCollinsPFD::SetVerticalDeviation(float value)
{
    CheckOnce(value >= -1.0 && value <= 1.0, "value >= -1.0 && value <= 1.0", ZAV_SOURCE_FILE, __LINE__);
    verticalDeviation = value;
}

// ---- the updates

void CCollinsPFD::Update(double dt)
{
    CGlassDisplay::Update(dt);
    // An idle timer leaves early, so the selection is cleared once, on the step where the time
    // runs out. With 0.2 left, a step of 0.5 gives -0.3, and the timer is set to 0 and the
    // selection to -1.
    if (selectionTimer <= 0.0f) return;
    selectionTimer -= static_cast<float>(dt);
    if (selectionTimer > 0.0f) return;
    selectionTimer = 0.0f;
    selectedVSpeed = -1;
}

void CCollinsPFD::AdvanceClock()
{
    CGlassDisplay::AdvanceClock();
    // Each source is optional; where one is missing, its fields keep their last values.
    if (currentPanel) UpdateAnnunciations(*currentPanel);
    if (currentNav) UpdateNavigation(*currentNav);
    if (currentAudio) {
        // The outer marker wins over the inner, the inner over the middle.
        if (currentAudio->IsOuterLamp()) {
            SetBeaconLit(1);
            // The kinds are 0 for outer, 1 for middle and 2 for inner. With no lamp on, only the
            // lit state is cleared.
            SetBeaconKind(0);
        } else if (currentAudio->IsInnerLamp()) {
            SetBeaconLit(1);
            SetBeaconKind(2);
        } else if (currentAudio->IsMiddleLamp()) {
            SetBeaconLit(1);
            SetBeaconKind(1);
        } else {
            SetBeaconLit(0);
        }
    }
    // The limit itself counts: with a decision height of 200, a radio altitude of exactly 200
    // raises the alert.
    if (currentAltimeter) SetDecisionHeightAlert(currentAltimeter->GetRadioAltitude() <= decisionHeight ? 1 : 0);
    if (fastSlowMeter) SetFastSlow(static_cast<float>(fastSlowMeter->GetDeviation()));
}

void CCollinsPFD::UpdateAnnunciations(CAutopilotPanelRole& p)
{
    auto state = [&p](uint32_t tag) { return p.GetModeState(STag(tag)); };
    // Hidden at the start of each refresh and shown again only when a speed or climb mode is
    // active below.
    targetSpeedShown = 0;
    SetAltitudeAlert(state('alrt'));
    SetYawDamper(state('__YD'));
    // The altitude alert and yaw damper are stored before this test and so stay current with the
    // panel off, while the mode names go to OFF.
    if (!p.IsPanelActive()) {
        lateralArmed = lateralActive = verticalArmed = verticalActive = 0;
        autopilotEngaged = 0;
        return;
    }
    lateralArmed = 0;
    lateralActive = 0;
    const int32_t fcs = state('_FCS');
    const bool fms = fcs == -2 || fcs == -1;
    const int32_t hold = p.GetLateralHoldKind();
    // The navigation source's annunciation: the FMS, a VOR radial or a
    // localizer.
    auto navigationMode = [fms, hold](int32_t otherwise) {
        // A hold kind of 4 gives name 4, "VOR1", and 13 gives name 6, "LOC1". With -1 the caller
        // falls back to its own default, 3 when armed and 9 when active.
        return fms ? otherwise : hold == 4 ? 4 : hold == 13 ? 6 : -1;
    };
    if (state('_ARM')) {
        const int32_t mode = navigationMode(3);
        lateralArmed = mode < 0 ? 3 : mode;
    }
    // With no navigation, approach or back course mode on, heading comes before roll, and without
    // either the name is OFF.
    if (!state('_Nav') && !state('_Apr') && !state('__BC')) {
        lateralActive = state('_Hdg') ? 2 : p.IsRollMode() ? 1 : 0;
    } else if (state('_ARM')) {
        // The heading is flown while the navigation mode is armed.
        lateralActive = 2;
    } else {
        const int32_t mode = navigationMode(9);
        lateralActive = mode < 0 ? 9 : mode;
    }
    // The first match wins. The glide slope counts as armed only in a coupled approach with a
    // receiver, and only until '__GS' comes on, when it moves to the active modes below.
    if (state('Vnav')) verticalArmed = 10;
    else if (state('AltS')) verticalArmed = 9;
    else if (state('_Apr') && state('CPLD') && !state('__GS') && p.HasGlideSlopeReceiver()) verticalArmed = 1;
    else verticalArmed = 0;

    // Copies the panel's target speed to the display and shows it. Both the speed and the climb
    // branches use it.
    auto followTargetSpeed = [this, &p] {
        SetTargetSpeed(static_cast<float>(p.GetTargetSpeed()));
        targetSpeedShown = 1;
    };
    const int32_t speedMode = state('_IAS');
    const int32_t climb = state('clmb');
    // The order of the tests is the priority, because several states can be on together. An
    // altitude capture, 8, therefore hides a vertical speed or pitch mode.
    if (p.IsAltitudeCapture()) verticalActive = 8;
    else if (state('VS_S')) verticalActive = 3;
    else if (state('_Alt')) verticalActive = 7;
    else if (p.IsPitchMode()) verticalActive = 2;
    else if (state('__GS')) verticalActive = 1;
    else if (state('_Dsc')) verticalActive = 11;
    else if (speedMode != 0) {
        // Speed mode 1 gives entry 12, "IAS ", and 2 gives 13, "MACH". A value that is neither
        // reads OFF.
        verticalActive = speedMode == 1 ? 12 : speedMode == 2 ? 13 : 0;
        followTargetSpeed();
    } else if (climb != 0) {
        // Climb values 1, 2 and 3 give 4, 5 and 6: "LCLM", "MCLM" and "HCLM".
        verticalActive = climb == 1 ? 4 : climb == 2 ? 5 : climb == 3 ? 6 : 0;
        followTargetSpeed();
    } else if (state('Vnav') && !state('AltS')) verticalActive = 10;
    else verticalActive = 0;

    // The side is found by comparing addresses with the two linked panels, and a panel that is
    // neither leaves the side unchanged.
    if (&p == panel1) SetAutopilotSide(MODE_AP_LEFT);
    else if (&p == panel2) SetAutopilotSide(MODE_AP_RIGHT);
    autopilotEngaged = state('apOn');
    // The pitch is stored with its sign turned, so 3 from the panel becomes -3 here, while the
    // roll keeps its sign.
    flightDirectorPitch = static_cast<float>(-p.GetFlightDirectorPitch());
    SetFlightDirectorRoll(static_cast<float>(p.GetFlightDirectorRoll()));
}

void CCollinsPFD::UpdateNavigation(const CNavRadio& radio)
{
    // Both are cleared first, so leaving early without a vehicle shows no deviation instead of an
    // old one.
    SetLateralDeviationValid(0);
    SetVerticalDeviationValid(0);
    const CBasicNavaid* station = radio.IsPowered() ? radio.GetStation() : nullptr;
    const auto* navaid = dynamic_cast<const CNavaid*>(station);
    // The course comes from the navigation display, so both displays measure deviation from the
    // same selection. Without that display it is 0.
    const int32_t course = navigationDisplay ? navigationDisplay->GetSelectedCourse() : 0;
    const CILS* localizer = radio.GetStationILS();
    const CILS* glideSlope = radio.GetILSRecord();
    if (navaid) {
        const int32_t type = navaid->GetType();
        // The bits are tested in this order, so a type of 9, which has both 8 and 1 set, gives the
        // arrow. With none of the three set, the last symbol stays.
        if (type & kArrowBit) SetLateralDeviationSymbol(LD_ARROW);
        else if (type & kBoxBit) SetLateralDeviationSymbol(LD_BOX);
        else if (type & kTrapezoidBit) SetLateralDeviationSymbol(LD_TRAPEZOID);
    }
    const CVehicle* vehicle = GetOwner();
    if (!vehicle) return;
    double range = 0.0, bearing = 0.0, reciprocal = 0.0, glide = 0.0, deviation = 0.0;
    // The flags start as "no indication", so a result that is not filled in is treated as invalid
    // below.
    int32_t flag = -1, glideFlag = 1, courseFlag = 1;
    vehicle->ComputeNavIndications(station, localizer, glideSlope, course, range, bearing, reciprocal, flag, glide,
                                   glideFlag, deviation, courseFlag);
    if (courseFlag > 0) {
        SetLateralDeviationValid(0);
    } else {
        SetLateralDeviationValid(1);
        SetLateralDeviation(static_cast<float>(deviation));
    }
    // A valid deviation needs both an ILS record and a zero flag.
    if (!glideSlope || glideFlag != 0) {
        SetVerticalDeviationValid(0);
    } else {
        SetVerticalDeviationValid(1);
        // The sign is turned as on the navigation display, so a glide of 0.5 is stored as -0.5.
        SetVerticalDeviation(static_cast<float>(-glide));
    }
}
