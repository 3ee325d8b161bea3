/*
 * Runs a navigation display of four pages on top of a compass rose. Connect looks up the
 * instruments and the vehicle's radios; AdvanceClock then solves the stations of the current page
 * through SolveStation and leaves bearings, distances and identifiers in members, which Draw turns
 * into the page's texts and symbols. The HSI pages and the two-station pages share pointer 1 and
 * the A members, so these hold the values of whichever page was updated last. The knobs change the
 * course, a source number or the panel's heading bug, and the solved figures follow at the next
 * AdvanceClock.
 */
#include "avionics/glass/collins_mnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/radio_panels.h"
#include "systems/instruments/gyros.h"

namespace {

// Distances are kept in feet and divided by this only when they are formatted.
constexpr float kFeetPerMile = static_cast<float>(kFeetPerNauticalMile);
// The radio kinds of the vehicle's radio look-up.
constexpr int32_t kNavKind = 2;
// Direction finders come from the same look-up as the navigation radios, under this kind.
constexpr int32_t kDirectionFinderKind = 64;

// The course turned half round for a TO indication.
constexpr double kHalfTurn = 3.1415927;
// The TO/FROM triangle's place below the centre, a little short of 3/2 pi.
constexpr double kBelowCentre = 4.71;
// Pixels from the centre, whatever the size of the rose.
constexpr int kToFromDistance = 12;

// Whole degrees wrapped into 0..359 after one step either way.
int wrapCourse(int degrees)
{
    // Only one turn is corrected, so callers must not step by more than 360 degrees: 355 + 10
    // gives 5, and 0 - 1 gives 359.
    if (degrees < 0) return degrees + 360;
    if (degrees > 359) return degrees - 360;
    return degrees;
}

}  // namespace

CCollinsMND::CCollinsMND()
    : CHawkerCompassRoseDisplay(STag('cmnd'))
{
}

CCollinsMND::~CCollinsMND()
{
    // The display owns the three messages that ReadTag fills. The instruments and radios found in
    // Connect are not deleted here.
    delete obsMessage;
    delete gyroMessage;
    delete panelMessage;
}

int CCollinsMND::ReadTag(STag tag, CStream& stream)
{
    // Each tag stores the message that Connect later resolves to an instrument; other tags go to
    // the rose.
    switch (tag.getCode()) {
    case 'ap__': ReadMessage(stream, &panelMessage); return kTagHandled;
    case 'gyro': ReadMessage(stream, &gyroMessage); return kTagHandled;
    case 'obs_': ReadMessage(stream, &obsMessage); return kTagHandled;
    default: return CHawkerCompassRoseDisplay::ReadTag(tag, stream);
    }
}

void CCollinsMND::Connect()
{
    CHawkerCompassRoseDisplay::Connect();
    // An answer of another type casts to null, so users of these links have to test them, as
    // AdvanceClock does with the panel.
    gyro = dynamic_cast<CDirectionalGyro*>(AnswerOf(gyroMessage));
    navigationGage = dynamic_cast<CNavigationGage*>(AnswerOf(obsMessage));
    panel = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(panelMessage));
    CVehicle* vehicle = GetOwner();
    // Without a vehicle each look-up gives null, and the pages then behave as if no radio were
    // fitted.
    auto radio = [vehicle](int32_t kind, int32_t unit) { return vehicle ? vehicle->GetRadio(kind, unit) : nullptr; };
    nav1 = dynamic_cast<CNavRadio*>(static_cast<CRadio*>(radio(kNavKind, 1)));
    nav2 = dynamic_cast<CNavRadio*>(static_cast<CRadio*>(radio(kNavKind, 2)));
    adf1 = dynamic_cast<CAutoDirectionFinder*>(static_cast<CRadio*>(radio(kDirectionFinderKind, 1)));
    adf2 = dynamic_cast<CAutoDirectionFinder*>(static_cast<CRadio*>(radio(kDirectionFinderKind, 2)));
}

// Starts from a solution that says "nothing received" and fills in what the radio allows, so each
// early return hands back usable defaults: no station, zero distance, toFrom at -1.
CCollinsMND::SStationSolution CCollinsMND::SolveStation(const CNavRadio* radio) const
{
    SStationSolution solution;
    if (!radio || !radio->IsPowered() || !radio->GetStation()) return solution;
    // Set before the geometry is solved: a station that is neither a navaid nor a localizer still
    // counts as present, with bearing and distance left at zero.
    solution.hasStation = true;
    const CBasicNavaid* station = radio->GetStation();
    solution.hasDme = station->HasDME();
    const auto* navaid = dynamic_cast<const CNavaid*>(station);
    if (navaid) solution.ident = navaid->GetIdentifier().getText();
    // A localizer is solved as a navaid is, or the LOC page would show no
    // deviation.
    if (!navaid && !radio->GetStationILS()) return solution;
    if (const CVehicle* vehicle = GetOwner()) {
        // The course set with the knob goes in here, so the deviation and the TO/FROM result
        // depend on it as well as on the station.
        vehicle->ComputeNavIndications(station, radio->GetStationILS(), radio->GetILSRecord(), course,
            solution.distance, solution.bearing, solution.reciprocal, solution.toFrom, solution.glideDeviation,
            solution.glideFlag, solution.courseDeviation, solution.courseFlag);
    }
    return solution;
}

void CCollinsMND::AdvanceClock()
{
    CHawkerCompassRoseDisplay::AdvanceClock();
    switch (mode) {
    // The source is set again on each update because UpdateHsi may have changed it to HSI_LOC1.
    // Without the reset, "LOC1" would remain after the radio was tuned back to a VOR.
    case MODE_HSI_NAV1: SetHsiSource(HSI_VOR1); UpdateHsi(); break;
    case MODE_HSI_NAV2: SetHsiSource(HSI_VOR2); UpdateHsi(); break;
    case MODE_RMI: UpdateRmi(); break;
    default: UpdateDme(); break;
    }
    // The bug follows the panel's selection; without a panel it keeps its
    // last state.
    if (panel) {
        headingBugShown = 1;
        // Whole degrees the short way round, so that the read-out says 20,
        // not -340.
        const double turn = panel->GetHeadingBug() - static_cast<double>(GetMagneticHeading());
        // The remainder is cut to whole degrees and then brought into -179..180. With the bug at
        // 10 and the heading at 350, -340 becomes 20; a difference of exactly -180 becomes 180.
        int offset = static_cast<int>(std::fmod(turn, 360.0));
        if (offset > 180) offset -= 360;
        else if (offset <= -180) offset += 360;
        headingBugOffset = static_cast<float>(offset * kGlassRadiansPerDegree);
    }
}

void CCollinsMND::Draw()
{
    if (!CheckOnce(initializeFlag != 0, "initializeFlag", ZAV_SOURCE_FILE, __LINE__)) return;
    if (!lastActiveState) return;
    CDrawSurface::setFont(microFont);
    SetRoseColor(0, 255, 0);
    SetPointer1Color(0, 255, 0);
    SetPointer2Color(0, 255, 0);
    SetTicksColor(0, 255, 0);
    SetSymbolColor(0, 255, 0);
    CHawkerCompassRoseDisplay::Draw();
    // The geometry of the next frame's rose.
    radius = std::min(0.4f * static_cast<float>(height()), 0.4f * static_cast<float>(width()));
    centerX = static_cast<float>(width() / 2);
    centerY = static_cast<float>(height() / 2);
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: DrawHsiPage(); break;
    case MODE_RMI: DrawRmiPage(); break;
    default: DrawDmePage(); break;
    }
    // The page just drawn has decided this flag, so the scale has to come after the switch.
    if (showGlideslope) DrawGlideslope();
}

void CCollinsMND::DrawHsiPage()
{
    // The distance is drawn in the rose's font and colour.
    if (hasDmeA) {
        char text[32];
        FormatHsiDistance(distanceA, text, sizeof text);
        drawTextRight(width() - 18, 2, text);
    }
    ShowPointer1(1);
    SetPointer1Head(HEAD_ARROW);
    // On this page pointer 1 shows the selected course with its deviation, not a bearing to the
    // station.
    SetPointer1Shaft(MODE_POINTER_DEVIATION);
    ShowPointer2(0);
    DrawLabels(GetHsiSourceName(), "HDG", "CRS");
    // Only a localizer brings up the glide-slope scale, and it replaces the TO/FROM triangle.
    const bool localizer = hsiSource == HSI_LOC1;
    showGlideslope = localizer;
    glideslopeValid = localizer;
    char readout[16];
    // The offset is whole degrees kept in radians: rounded back.
    std::snprintf(readout, sizeof readout, "%ld", std::lround(headingBugOffset * kGlassDegreesPerRadian));
    // The text height is that of the font DrawLabels left set.
    drawTextCentered(readout, width() / 2, height() - getTextHeight() - 2);
    if (!localizer) DrawToFrom();
    if (headingBugShown) DrawHeadingBug(static_cast<float>(headingBugOffset * kGlassDegreesPerRadian));
}

void CCollinsMND::DrawRmiPage()
{
    showGlideslope = 0;
    DrawLabels("RMI", GetRmiSourceAName(), GetRmiSourceBName());
    // The legends depend on showPointer1 and showPointer2 as UpdateRmi left them, so they are
    // drawn before both pointers are switched on below.
    DrawPointerLegends();
    SetPointer1Head(HEAD_ARROW);
    SetPointer1Shaft(MODE_POINTER_NEEDLE);
    SetPointer2Head(2);
    SetPointer2Shaft(MODE_POINTER_HOLLOW);
    // The next update shows them by the stations again.
    ShowPointer1(1);
    ShowPointer2(1);
}

void CCollinsMND::DrawDmePage()
{
    SetPointer1Head(HEAD_ARROW);
    SetPointer1Shaft(MODE_POINTER_NEEDLE);
    SetPointer2Head(HEAD_ARROW);
    SetPointer2Shaft(MODE_POINTER_HOLLOW);
    showGlideslope = 0;
    glideslopeValid = 0;
    DrawLabels("DME", GetDmeSourceAName(), GetDmeSourceBName());
    const int xc = width() / 2;
    const int yc = height() / 2;
    ClearTextBox("DME", xc, yc - 16);
    // A station without an identifier gets no column at all, even if it has a distance.
    if (!identA.empty()) DrawDmeStation(xc - 14, "1", identA, hasDmeA, distanceA);
    if (!identB.empty()) DrawDmeStation(xc + 14, "2", identB, hasDmeB, distanceB);
    DrawPointerLegends();
}

void CCollinsMND::DrawDmeStation(int x, const char* number, const std::string& ident, int hasDme,
                                 float distance) const
{
    const int yc = height() / 2;
    const int th = getTextHeight();
    ClearTextBox(number, x, yc - th - 4);
    // Drawn in the green that ClearTextBox leaves set.
    drawHLine(x - 5, yc - 4, x + 5);
    ClearTextBox(ident.c_str(), x, yc - 4 + th);
    if (!hasDme) return;
    char text[32];
    FormatDmeDistance(distance, text, sizeof text);
    ClearTextBox(text, x, glassPixel(2.5 * th + yc - 4));
}

void CCollinsMND::ClearTextBox(const char* text, int x, int y) const
{
    // Measured in the current font, so the caller has to choose the font first.
    const int w = getTextWidth(text);
    const int h = getTextHeight();
    // The box blanks the rose and pointers behind the text; drawn after the text it would wipe it
    // out.
    SetBlack();
    fillRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
    SetGreen();
    drawTextCenteredBoth(text, x, y);
}

void CCollinsMND::DrawLabels(const char* topLeft, const char* bottomLeft, const char* bottomRight) const
{
    SetGreen();
    // Callers rely on this font and on the green staying set for the texts they draw next.
    CDrawSurface::setFont(tinyFont);
    const int bottom = height() - getTextHeight() - 1;
    drawTextLeft(15, 2, topLeft);
    drawTextLeft(15, bottom, bottomLeft);
    drawTextRight(width() - 18, bottom, bottomRight);
}

void CCollinsMND::DrawPointerLegends() const
{
    SetGreen();
    const int cx = width() / 2;
    const int cy = height() / 2;
    // The legends lie 7 pixels outside the rose.
    const float distance = radius + 7.0f;
    if (showPointer1) {
        // A single needle with an arrowhead, lower left.
        int needle[14] = {0, -8, 0, 8, -2, 6, 0, 8, 2, 6, 0, 8, 0, -8};
        RotatePoints(needle, 7, 135.0f);
        int x, y;
        PolarToScreen(cx, cy, distance, 225.0f, &x, &y);
        for (int i = 0; i < 6; ++i)
            drawLine(x + needle[2 * i], y + needle[2 * i + 1], x + needle[2 * i + 2], y + needle[2 * i + 3]);
    }
    if (showPointer2) {
        // A double needle, lower right: one line ends in a vertical tick,
        // the other in a horizontal one.
        int x, y;
        PolarToScreen(cx, cy, distance, 135.0f, &x, &y);
        for (int side : {-1, 1}) {
            // The two lines run one pixel either side of the middle.
            int line[4] = {side, -8, side, 8};
            RotatePoints(line, 2, -135.0f);
            const int endX = x + line[2];
            const int endY = y + line[3];
            drawLine(x + line[0], y + line[1], endX, endY);
            if (side < 0) drawVLine(endX, endY - 2, endY + 2);
            else drawHLine(endX - 2, endY, endX + 2);
        }
    }
}

void CCollinsMND::DrawGlideslope() const
{
    SetGreen();
    const int x = width() - 5;
    const int yc = height() / 2 - 1;
    // One dot is a tenth of the height.
    const int s = height() / 10;
    for (int dot : {-1, -2, 1, 2}) {
        drawCircle(x, yc + dot * s, 1);
        drawPixel(x, yc + dot * s);
    }
    drawHLine(x - 1, yc, x + 1);
    // The dots and the centre mark are already drawn, so without a usable signal the scale stays
    // and only the pointer is missing.
    if (!glideslopeValid || !std::isfinite(glideslopeDeviation)) return;
    // Beyond full scale the pointer stays on the outer dot.
    const float deviation = std::clamp(glideslopeDeviation, -1.0f, 1.0f);
    // Full deviation is two dots. At a height of 200, s is 20 and a deviation of 0.5 puts the
    // pointer 20 pixels below the centre, on the first dot.
    const int y = yc + glassPixel(2.0 * s * deviation);
    const int right = width() - 1;
    drawVLine(right, y - 5, y + 5);
    // Two slanting rows of pixels close in from the vertical line and meet at the single pixel
    // drawn after the loop, 4 pixels to its left.
    for (int step = 1; step <= 3; ++step) {
        drawPixel(right - step, y - 4 + step);
        drawPixel(right - step, y + 4 - step);
    }
    drawPixel(right - 4, y);
}

void CCollinsMND::DrawToFrom() const
{
    SetGreen();
    const int n = glassPixel(radius / 6.0f);
    const int g = glassPixel(std::tan(60.0 * kGlassRadiansPerDegree) * n);
    // A half turn is added to both the triangle's own rotation and its place round the centre, so
    // TO and FROM appear on opposite sides and each points outwards.
    const double f = toFromValid && toFlag ? kHalfTurn : 0.0;
    // The course as the heading-up rose shows it.
    const double course = pointer1Bearing - GetMagneticHeading() * kGlassRadiansPerDegree;
    // Unturned, the apex is at the origin and points down, which suits FROM with the course
    // straight up.
    int triangle[6] = {0, 0, -(g / 2), -n, g / 2, -n};
    RotatePoints(triangle, 3, static_cast<float>((course + f) * kGlassDegreesPerRadian));
    // The course is subtracted because it counts clockwise and screen angles count
    // counter-clockwise. A course 90 degrees right of the heading with FROM gives about 3.14, so
    // the triangle sits left of the centre, on the course's tail.
    const double b = kBelowCentre + f - course;
    const int x = glassPixel(kToFromDistance * std::cos(b) + width() / 2);
    const int y = glassPixel(-kToFromDistance * std::sin(b) + height() / 2);
    SPoint32 points[3];
    for (int i = 0; i < 3; ++i) points[i] = {x + triangle[2 * i], y + triangle[2 * i + 1]};
    drawPoly(3, points);
}

void CCollinsMND::UpdateHsi()
{
    // HSI_LOC1 reads the first radio too, as does any source other than HSI_VOR2.
    const CNavRadio* radio = hsiSource == HSI_VOR2 ? nav2 : nav1;
    // A first radio tuned to a localizer turns the HSI into "LOC1".
    if (radio && radio->GetStationILS() && hsiSource != HSI_VOR2) SetHsiSource(HSI_LOC1);
    const SStationSolution solution = SolveStation(radio);
    if (radio) {
        toFromValid = solution.toFrom >= 0;
        // A toFrom of -1 also sets this flag, so it means something only while toFromValid is set.
        toFlag = solution.toFrom != 0;
    } else {
        // With no radio fitted, the indication is a valid FROM.
        toFromValid = 1;
        toFlag = 0;
    }
    ShowPointer1(1);
    // The pointer takes the knob's course, not the solved bearing, and DrawToFrom reads it back
    // from here.
    pointer1Bearing = static_cast<float>(course * kGlassRadiansPerDegree);
    distanceA = static_cast<float>(solution.distance);
    hasDmeA = solution.hasDme;
    identA = solution.ident;
    SetDeviation(static_cast<float>(solution.courseDeviation));
    // The sign is reversed because DrawGlideslope adds the value to a screen row, where positive
    // is down.
    glideslopeDeviation = static_cast<float>(-solution.glideDeviation);
}

void CCollinsMND::ShowStation(const CNavRadio* radio, bool first)
{
    // Both a null radio and an unpowered one give the default solution, so the assignments below
    // also clear the last station's distance and identifier.
    const SStationSolution solution = SolveStation(radio);
    (first ? showPointer1 : showPointer2) = solution.hasStation;
    (first ? pointer1Bearing : pointer2Bearing) = static_cast<float>(solution.bearing);
    (first ? distanceA : distanceB) = static_cast<float>(solution.distance);
    (first ? hasDmeA : hasDmeB) = solution.hasDme;
    (first ? identA : identB) = solution.ident;
}

void CCollinsMND::UpdateRmi()
{
    // A direction finder can be handed on as a CNavRadio, so one path solves both kinds. The
    // numbers must match those in RmiSourceName.
    auto radioOf = [this](int source) -> const CNavRadio* {
        switch (source) {
        case 0: return nav1;
        case 1: return nav2;
        case 2: return adf1;
        case 3: return adf2;
        default: return nullptr;
        }
    };
    // The knobs switch source A between 0 and 2, the first units, and source B between 1 and 3,
    // the second ones.
    ShowStation(radioOf(rmiSourceA), true);
    ShowStation(radioOf(rmiSourceB), false);
}

void CCollinsMND::UpdateDme()
{
    // Here 0 is a navigation radio and 1 a direction finder, unlike the RMI's numbering. Station A
    // uses the first units, station B the second.
    ShowStation(dmeSourceA == 0 ? nav1 : dmeSourceA == 1 ? adf1 : nullptr, true);
    ShowStation(dmeSourceB == 0 ? nav2 : dmeSourceB == 1 ? adf2 : nullptr, false);
}

// Pages run in a ring: the DME page is followed by the first HSI page, and PreviousMode goes the
// other way.
void CCollinsMND::NextMode() { mode = mode + 1 >= MODE_COUNT ? 0 : mode + 1; }
void CCollinsMND::PreviousMode() { mode = mode - 1 < 0 ? MODE_COUNT - 1 : mode - 1; }

void CCollinsMND::TurnHeadingBug(int degrees)
{
    // The panel holds the bug; the display's own offset follows in AdvanceClock. Without a panel
    // the knob does nothing.
    if (panel) panel->SetHeadingBug(wrapCourse(panel->GetHeadingBug() + degrees));
}

int CCollinsMND::HeadingKnobDown(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: TurnHeadingBug(-step); return 1;
    // Changes between VOR1 and ADF1; the step has no influence.
    case MODE_RMI: rmiSourceA = rmiSourceA == 0 ? 2 : 0; return 0;
    default: dmeSourceA = dmeSourceA == 0 ? 1 : 0; return 0;
    }
}

int CCollinsMND::HeadingKnobUp(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: TurnHeadingBug(step); return 1;
    // A toggle has no direction, so both ways of turning share the code in HeadingKnobDown.
    default: return HeadingKnobDown(step);
    }
}

int CCollinsMND::CourseKnobDown(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    // The course belongs to this display and is not sent to any instrument here.
    case MODE_HSI_NAV2: course = wrapCourse(course - step); return 1;
    case MODE_RMI: rmiSourceB = rmiSourceB == 1 ? 3 : 1; return 0;
    default: dmeSourceB = dmeSourceB == 0 ? 1 : 0; return 0;
    }
}

int CCollinsMND::CourseKnobUp(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: course = wrapCourse(course + step); return 1;
    // As with the heading knob, the RMI and DME toggles are the same in both directions.
    default: return CourseKnobDown(step);
    }
}

void CCollinsMND::SetHsiSource(int enumMode)
{
    CheckOnce(enumMode < MODE_HSI_COUNT, "enumMode < MODE_HSI_COUNT", ZAV_SOURCE_FILE, __LINE__);
    // Stored whatever the check above finds.
    hsiSource = enumMode;
}

const char* CCollinsMND::RmiSourceName(int source)
{
    switch (source) {
    case 0: return "VOR1";
    case 1: return "VOR2";
    case 2: return "ADF1";
    case 3: return "ADF2";
    default: return "";
    }
}

const char* CCollinsMND::GetHsiSourceName() const
{
    switch (hsiSource) {
    case HSI_VOR1: return "VOR1";
    case HSI_VOR2: return "VOR2";
    case HSI_LOC1: return "LOC1";
    default: return "";
    }
}

// These names repeat the choice made in UpdateDme, so a new source number has to be added in both
// places.
const char* CCollinsMND::GetDmeSourceAName() const { return dmeSourceA == 0 ? "VOR1" : dmeSourceA == 1 ? "ADF1" : ""; }
const char* CCollinsMND::GetDmeSourceBName() const { return dmeSourceB == 0 ? "VOR2" : dmeSourceB == 1 ? "ADF2" : ""; }

void CCollinsMND::FormatHsiDistance(float feet, char* text, size_t size)
{
    // For example, 60761 ft reads "10.0 NM".
    std::snprintf(text, size, "%.1f NM", std::min(feet / kFeetPerMile, 799.99f));
}

void CCollinsMND::FormatDmeDistance(float feet, char* text, size_t size)
{
    // Capping first keeps the whole miles to three digits.
    const float miles = std::min(feet / kFeetPerMile, 799.9f);
    // From 9.9 nm the decimals are cut off, not rounded: 4.2 reads "4.2", 25.7 reads " 25" with a
    // leading space, and 150.3 reads "150".
    if (miles < 9.9f) std::snprintf(text, size, "%3.1f", miles);
    else if (miles <= 99.9f) std::snprintf(text, size, "%3d", static_cast<int>(miles));
    else std::snprintf(text, size, "%2d", static_cast<int>(miles));
}
