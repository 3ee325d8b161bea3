/*
 * Keeps the state of a heading-up compass display and draws it, with two pointers whose sources
 * are chosen by separate modes. Connect turns stored messages and the owner's radios into object
 * pointers, and these have to be in place before a refresh can show live data. AdvanceClock then
 * copies headings, bearings, deviations and flags into fields, and Draw works mostly from those
 * fields. On the course side, a localizer or a GPS leg also writes its course back to the
 * navigation gage, so the selected course is both an input and a result of the refresh.
 */
#include "avionics/glass/collins_nd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radar/weather_radar.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/gps_navigation_source.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "render/draw2d/bit_font.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/navigation/segment.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/radio_panels.h"
#include "systems/instruments/gyros.h"

namespace {

// The heading bug is placed from a zero a little short of a right angle,
// as the rose is.
constexpr double kBugZero = 1.57;
// The approach format's half-range circle ends at five sevenths of the height.
constexpr double kHalfRangeCut = 0.7142857142857143;

}  // namespace

CCollinsND::CCollinsND()
    : CHawkerCompassRoseDisplay(STag('cnvd'))
{
}

CCollinsND::~CCollinsND()
{
    // The messages filled by ReadTag belong to this object. The gages, radios and radar found
    // through Connect are only borrowed and must not be deleted here. A message whose tag never
    // came is null, which delete accepts.
    delete radarMessage;
    delete obsMessage;
    delete gyroMessage;
    delete panelMessage;
}

int CCollinsND::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ap__': ReadMessage(stream, &panelMessage); return kTagHandled;
    case 'gyro': ReadMessage(stream, &gyroMessage); return kTagHandled;
    case 'obs_': ReadMessage(stream, &obsMessage); return kTagHandled;
    case 'wrdr': ReadMessage(stream, &radarMessage); return kTagHandled;
    // Tags not taken above go to the base class, so its own part of the stream is still read.
    default: return CHawkerCompassRoseDisplay::ReadTag(tag, stream);
    }
}

void CCollinsND::Connect()
{
    CHawkerCompassRoseDisplay::Connect();
    // Each cast gives null when the answer is an object of another type, so the code that uses
    // these links tests them first.
    panel = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(panelMessage));
    gyro = dynamic_cast<CDirectionalGyro*>(AnswerOf(gyroMessage));
    navigationGage = dynamic_cast<CNavigationGage*>(AnswerOf(obsMessage));
    weatherRadar = dynamic_cast<CWeatherRadar*>(AnswerOf(radarMessage));
    // The picture behind the rose carries no texts of the radar's own.
    if (weatherRadar) weatherRadar->noText = 1;
    const CVehicle* vehicle = GetOwner();
    // Without an owning vehicle each radio comes out null, and the dynamic casts below pass that
    // null on.
    auto radio = [vehicle](uint32_t kind, int32_t unit) {
        return vehicle ? static_cast<CRadio*>(vehicle->GetRadio(static_cast<int32_t>(kind), unit)) : nullptr;
    };
    nav1 = dynamic_cast<CNavRadio*>(radio(CRadio::kNav, 1));
    nav2 = dynamic_cast<CNavRadio*>(radio(CRadio::kNav, 2));
    // The two navigation radios have fixed units 1 and 2, while the direction finder and the GPS
    // receiver follow this display's own unit number.
    directionFinder = dynamic_cast<CAutoDirectionFinder*>(radio(CRadio::kDirectionFinder, unitNumber));
    CRadio* receiver = radio(CRadio::kGPS, unitNumber);
    // The receiver is kept as a CRadio because its power state is read through that type. It is
    // dropped here if it does not also offer the GPS source interface that UpdateGps casts to.
    gps = dynamic_cast<CGPSNavigationSource*>(receiver) ? receiver : nullptr;
}

// ---- the selection panel's operations

void CCollinsND::NextFormat() { format = std::min(format + 1, static_cast<int>(FORMAT_ENROUTE)); }
// Format steps stop at the ends and do not wrap: PreviousFormat at 0 stays at 0, and NextFormat at
// 2 stays at 2.
void CCollinsND::PreviousFormat() { format = std::max(format - 1, static_cast<int>(FORMAT_ROSE)); }

void CCollinsND::SetCourseMode(int enumMode)
{
    // Both limits are tested before the decision, so each has its own check text. The pointer
    // itself is shown or hidden at the next AdvanceClock.
    const bool above = CheckOnce(enumMode >= 0, "enumMode >= 0", ZAV_SOURCE_FILE, __LINE__);
    const bool below = CheckOnce(enumMode < MODE_COURSE_COUNT, "enumMode < MODE_COURSE_COUNT", ZAV_SOURCE_FILE, __LINE__);
    if (above && below) coursePointerMode = enumMode;
}

void CCollinsND::SetBearingMode(int enumMode)
{
    const bool above = CheckOnce(enumMode >= 0, "enumMode >= 0", ZAV_SOURCE_FILE, __LINE__);
    const bool below = CheckOnce(enumMode < MODE_COURSE_COUNT, "enumMode < MODE_COURSE_COUNT", ZAV_SOURCE_FILE, __LINE__);
    if (!above || !below) return;
    bearingPointerMode = enumMode;
    // Pointer 2 reacts at once here, and AdvanceClock applies the same rule again on each refresh.
    ShowPointer2(enumMode != MODE_COURSE_OFF);
}

// Chooses the colour of the course read-outs, not where the data comes from, which is
// coursePointerMode's part. UpdateCoursePointer sets it again on each refresh in the VOR1 and WPT
// modes.
void CCollinsND::SetCourseSource(int enumSource)
{
    CheckOnce(enumSource >= 0, "enumSource >= 0", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(enumSource < MODE_COURSE_SOURCE_COUNT, "enumSource < MODE_COURSE_SOURCE_COUNT", ZAV_SOURCE_FILE,
              __LINE__);
    courseSource = enumSource;
}

void CCollinsND::SetDeviationMode(int enumMode)
{
    // The mode picks the LIN, ANG or XTK column in DrawReadouts. The navigation updates set it to
    // match the kind of solution they used.
    CheckOnce(enumMode < MODE_DEV_COUNT, "enumMode < MODE_DEV_COUNT", ZAV_SOURCE_FILE, __LINE__);
    deviationMode = enumMode;
}

int32_t CCollinsND::GetSelectedCourse() const { return navigationGage ? navigationGage->GetObs() : 0; }

void CCollinsND::SetSelectedCourse(int32_t degrees)
{
    if (navigationGage) navigationGage->SetObs(degrees);
}

int32_t CCollinsND::GetHeadingBug() const { return panel ? panel->GetHeadingBug() : 0; }

void CCollinsND::SetHeadingBug(int32_t degrees)
{
    if (panel) panel->SetHeadingBug(degrees);
}

// ---- the data refresh

void CCollinsND::AdvanceClock()
{
    CHawkerCompassRoseDisplay::AdvanceClock();
    if (panel) {
        ShowHeadingBug(1);
        // The difference is not wrapped: a bug at 10 with a heading of 350 gives -340. The drawing
        // puts it through sine and cosine, where -340 lands on the same place as 20.
        SetHeadingBugOffset(static_cast<float>(panel->GetHeadingBug() - GetMagneticHeading()));
    }
    if (coursePointerMode != MODE_COURSE_OFF) {
        // The pointer takes the course as it stands before UpdateCoursePointer runs. When a
        // localizer or GPS leg changes the selected course there, the pointer follows at the next
        // refresh.
        SetPointer1Bearing(static_cast<float>(GetSelectedCourse() * kGlassRadiansPerDegree));
        ShowPointer1(1);
        UpdateCoursePointer();
    } else {
        ShowPointer1(0);
    }
    // Stays null for the WPT and MLS modes. WPT does not need a radio, as UpdateBearingPointer
    // goes to the flight plan, and with MLS the pointer keeps its bearing.
    const CRadio* source = nullptr;
    switch (bearingPointerMode) {
    case MODE_COURSE_VOR1: source = nav1; break;
    case MODE_COURSE_VOR2: source = nav2; break;
    case MODE_COURSE_ADF: source = directionFinder; break;
    default: break;
    }
    if (bearingPointerMode != MODE_COURSE_OFF) {
        ShowPointer2(1);
        UpdateBearingPointer(source);
    } else {
        ShowPointer2(0);
    }
    const CVehicle* vehicle = GetOwner();
    // The cast cuts off the fraction, so a heading of 359.9 reads 359.
    SetHeadingReadout(vehicle ? static_cast<int>(vehicle->GetMagneticHeading()) : 0);
}

void CCollinsND::UpdateCoursePointer()
{
    // Cleared before the source is read, because the paths below can return early. The identifier,
    // glide slope and TO/FROM then show nothing instead of the previous source's data.
    SetCourseIdent("");
    SetGlideslopeValid(0);
    toFrom = 0;
    switch (coursePointerMode) {
    case MODE_COURSE_VOR1:
        SetCourseSource(MODE_COURSE_SOURCE_NAV);
        UpdateNavRadio(nav1);
        break;
    case MODE_COURSE_WPT:
        SetCourseSource(MODE_COURSE_SOURCE_WPT);
        UpdateGps();
        break;
    // This mode computes no deviation here; it only changes the label to LIN.
    case MODE_COURSE_MLS: SetDeviationMode(MODE_DEV_LIN); break;
    default:
        // VOR2 among them: the course knob never selects it.
        break;
    }
}

namespace {

// The solution's TO/FROM as the display keeps it: 1 TO, 2 FROM, 0 otherwise.
int32_t displayedToFrom(int32_t flag) { return flag == 1 ? 1 : flag == 0 ? 2 : 0; }

}  // namespace

void CCollinsND::UpdateNavRadio(const CNavRadio* radio)
{
    // Stays null when the radio is missing or unpowered, and the solution below is then asked for
    // without a station.
    const CBasicNavaid* station = nullptr;
    if (radio && radio->IsPowered()) {
        station = radio->GetStation();
        // Only a station that is a CNavaid supplies an identifier here. For another kind the text
        // stays empty, as UpdateCoursePointer left it.
        if (const auto* navaid = dynamic_cast<const CNavaid*>(station)) SetCourseIdent(navaid->GetIdentifier().getText());
    }
    const CILS* localizer = radio ? radio->GetStationILS() : nullptr;
    const CILS* glideSlope = radio ? radio->GetILSRecord() : nullptr;
    // Tuning an ILS turns the course selector to the localizer's magnetic
    // course.
    if (localizer)
        SetSelectedCourse(static_cast<int32_t>(
            WrapDegrees360(localizer->GetCourse() - localizer->GetMagneticVariation())));
    const CVehicle* vehicle = GetOwner();
    if (!vehicle) return;
    double range = 0.0, bearing = 0.0, reciprocal = 0.0, glide = 0.0, course = 0.0;
    // The starting values mean "no indication": -1 becomes neither TO nor FROM, and 1 counts as
    // flagged in both tests below.
    int32_t flag = -1, glideFlag = 1, courseFlag = 1;
    // GetSelectedCourse has to be read after the localizer's course was set above, so that the
    // deviation is measured from the new course and not from the old knob setting.
    vehicle->ComputeNavIndications(station, localizer, glideSlope, GetSelectedCourse(), range, bearing, reciprocal,
                                   flag, glide, glideFlag, course, courseFlag);
    SetDeviationMode(MODE_DEV_ANG);
    toFrom = displayedToFrom(flag);
    SetDistance(static_cast<float>(range));
    // With the flag up the stored deviation is left alone, and DrawReadouts shows the yellow LOC
    // instead.
    if (courseFlag == 1) {
        SetLocalizerFlag(1);
        deviationAlert = 1;
    } else {
        SetDeviation(static_cast<float>(course));
        SetLocalizerFlag(0);
        deviationAlert = 0;
    }
    // A glide slope needs both an ILS record and a zero flag. Valid and flag are set as opposites:
    // valid draws the scale and triangle, flag draws the yellow G and S.
    if (!glideSlope || glideFlag != 0) {
        SetGlideslopeValid(0);
        SetGlideslopeFlag(1);
    } else {
        SetGlideslopeValid(1);
        // The sign is turned because screen rows grow downward: a glide of 0.5 is stored as -0.5
        // and moves the triangle up from the middle.
        SetGlideslopeDeviation(static_cast<float>(-glide));
        SetGlideslopeFlag(0);
    }
}

void CCollinsND::UpdateGps()
{
    // Casting a null gps gives null again, so a display without a receiver leaves at the next
    // test.
    auto* source = dynamic_cast<CGPSNavigationSource*>(gps);
    if (!source || !gps->IsPowered()) return;
    const CSegment* leg = source->GetActiveSegment();
    const CVehicle* vehicle = GetOwner();
    if (!leg || !vehicle) return;
    SetCourseIdent(source->GetNextWaypointIdent());
    // The leg's heading is in radians, so it is turned into degrees first. The result is a true
    // course, and the variation comes off only for the selected course below.
    const double track = WrapDegrees360(leg->GetHeading() * kGlassDegreesPerRadian);
    const double variation = vehicle->GetMagneticVariation();
    double range = 0.0, bearing = 0.0, reciprocal = 0.0, course = 0.0;
    int32_t flag = -1;
    // The leg's end point 1 serves as the station and the track as the course, so the solution
    // measures the offset from the leg.
    vehicle->ComputeCourseIndications(leg->GetEndPoint(1), variation, track, range, bearing, reciprocal, flag, course,
                                      kGpsFullScale);
    // The wrap keeps the magnetic course on the compass: a track of 5 less a variation of 10 is
    // -5, which becomes 355.
    SetSelectedCourse(static_cast<int32_t>(WrapDegrees360(track - variation)));
    SetDeviationMode(MODE_DEV_XTK);
    toFrom = displayedToFrom(flag);
    SetDistance(static_cast<float>(range));
    SetDeviation(static_cast<float>(course));
    SetLocalizerFlag(0);
    // This is an exact comparison, so the alert comes on only at precisely full scale on either
    // side. A deviation of 0.99 leaves it off.
    deviationAlert = std::fabs(course) == 1.0 ? 1 : 0;
}

// Refreshes pointer 2 from the next flight plan waypoint in WPT mode, otherwise from the given
// radio's station. Of the solution's results only the bearing is used.
void CCollinsND::UpdateBearingPointer(const CRadio* radio)
{
    const CVehicle* vehicle = GetOwner();
    if (!vehicle) return;
    double range = 0.0, bearing = 0.0, reciprocal = 0.0, course = 0.0;
    int32_t flag = -1;
    if (bearingPointerMode == MODE_COURSE_WPT) {
        SFlightPlanWaypoint next;
        // With no next waypoint the pointer keeps its last bearing.
        if (!GetNextWaypoint(*vehicle, next)) return;
        // The variation is computed at the waypoint, not at the aircraft. Course and full scale
        // are passed as 0 because the deviation is not read.
        vehicle->ComputeCourseIndications(next.position, computeMagneticVariation(next.position), 0.0, range, bearing,
                                          reciprocal, flag, course, 0.0);
        SetPointer2Bearing(static_cast<float>(bearing));
        return;
    }
    // No radio at all leaves the bearing as it was, unlike a radio without power or station, which
    // turns the pointer to 0 below.
    if (!radio) return;
    const CBasicNavaid* station = radio->IsPowered() ? radio->GetStation() : nullptr;
    if (!station) {
        SetPointer2Bearing(0.0f);
        return;
    }
    double glide = 0.0;
    int32_t glideFlag = 1, courseFlag = 1;
    vehicle->ComputeNavIndications(station, nullptr, nullptr, 0, range, bearing, reciprocal, flag, glide, glideFlag,
                                   course, courseFlag);
    SetPointer2Bearing(static_cast<float>(bearing));
}

// ---- the labels

std::string CCollinsND::RadioLabel(int unit) const
{
    // A unit other than 1 reads the second radio.
    const CNavRadio* radio = unit == 1 ? nav1 : nav2;
    const bool ils = radio && radio->GetStationILS();
    // The unit must be a single digit, because it is added to the character '0': 2 gives '2', for
    // "VOR2" or "LOC2".
    return std::string(ils ? "LOC" : "VOR") + static_cast<char>('0' + unit);
}

std::string CCollinsND::CourseSourceLabel() const
{
    switch (coursePointerMode) {
    case MODE_COURSE_VOR1: return RadioLabel(1);
    case MODE_COURSE_VOR2: return RadioLabel(2);
    case MODE_COURSE_WPT: return std::string("FMS") + UnitDigit();
    case MODE_COURSE_ADF: return std::string("ADF") + UnitDigit();
    case MODE_COURSE_MLS: return std::string("MLS") + UnitDigit();
    default: return "";
    }
}

// Differs from CourseSourceLabel for the waypoint source, which reads WPT here and FMS there. When
// off, the empty text makes DrawColumn draw nothing.
std::string CCollinsND::BearingSourceLabel() const
{
    switch (bearingPointerMode) {
    case MODE_COURSE_VOR1: return RadioLabel(1);
    case MODE_COURSE_VOR2: return RadioLabel(2);
    case MODE_COURSE_WPT: return std::string("WPT") + UnitDigit();
    case MODE_COURSE_ADF: return std::string("ADF") + UnitDigit();
    case MODE_COURSE_MLS: return std::string("MLS") + UnitDigit();
    default: return "";
    }
}

// ---- the drawing

void CCollinsND::DrawColumn(const std::string& text, int x, int firstRow, int lineHeight) const
{
    for (size_t i = 0; i < text.size(); ++i) {
        // The text call needs a terminated string, so each letter gets its own terminator. With a
        // first row of 100 and a line height of 12, "VOR1" lands on rows 100, 112, 124 and 136.
        const char letter[2] = {text[i], '\0'};
        drawTextLeft(letter, x, firstRow + static_cast<int>(i) * lineHeight);
    }
}

void CCollinsND::Draw()
{
    if (lastActiveState == 0) return;
    // The weather radar's picture behind the arcs.
    if (weatherRadarShown && weatherRadar && format != FORMAT_ROSE) {
        // The size has to be set before the blit, and the blit has to come before the rest, which
        // is drawn over it.
        weatherRadar->SetDisplaySize(width(), height());
        weatherRadar->Blit(originX(), originY());
    }
    CheckOnce(initializeFlag != 0, "initializeFlag", ZAV_SOURCE_FILE, __LINE__);
    SetPointer1Color(0, 255, 0);
    SetPointer2Color(255, 0, 255);
    SetRoseColor(255, 255, 255);
    SetTicksColor(255, 255, 255);
    SetSymbolColor(255, 255, 255);
    if (showPointer1) {
        SetPointer1Head(HEAD_ARROW);
        SetPointer1Shaft(MODE_POINTER_DEVIATION);
    }
    if (showPointer2) {
        SetPointer2Shaft(MODE_POINTER_NEEDLE);
        // A VOR source gets the circle head; waypoint, ADF and MLS get the cross bar.
        const bool radio = bearingPointerMode == MODE_COURSE_VOR1 || bearingPointerMode == MODE_COURSE_VOR2;
        SetPointer2Head(radio ? HEAD_CIRCLE : HEAD_CROSS_BAR);
        ShowPointer2(1);
    }

    CDrawSurface::setFont(tinyFont);
    const int th = getTextHeight();
    const int w = width();
    const int h = height();
    // The surface's place in the clip window, as the glass base fits it.
    const CDrawSurface window(gFrameBuffer.xMin, gFrameBuffer.yMin, gFrameBuffer.xMax - gFrameBuffer.xMin + 1,
                              gFrameBuffer.yMax - gFrameBuffer.yMin + 1);
    // The origin is in frame buffer coordinates, while setRect is given a place within the window.
    // With an origin of 120 and a clip minimum of 100, x is 20.
    const int x = originX() - gFrameBuffer.xMin;
    const int y = originY() - gFrameBuffer.yMin;
    switch (format) {
    case FORMAT_APPROACH: {
        // The arc is drawn on a surface 20 pixels narrower on each side. The full rectangle must
        // be put back afterwards, or the read-outs would shift and each later Draw would start
        // from a width 40 smaller.
        setRect(x + 20, y, w - 40, h, &window);
        const int narrow = w - 40;
        // For a surface 300 wide and 280 high, narrow is 260 and the radius min(240, 260) = 240.
        // The centre is at 130, 240, so the arc just reaches the top edge.
        SetRadius(static_cast<float>(std::min(narrow - 20, h - 20)));
        SetCenterX(static_cast<float>(narrow / 2));
        SetCenterY(static_cast<float>(h - h / 7));
        // Cuts the half-range circle off near the bottom: at height 280 this surface ends at about
        // row 200, while the circle's centre lies at row 240.
        const CDrawSurface upper(0, 0, narrow, glassPixel(h * kHalfRangeCut), this);
        SetGreen();
        upper.drawCircle(glassPixel(GetCenterX()), glassPixel(GetCenterY()), glassPixel(GetRadius() / 2.0f));
        CDrawSurface::setFont(tinyFont);
        CHawkerCompassRoseDisplay::Draw();
        setRect(x, y, w, h, &window);
        break;
    }
    case FORMAT_ENROUTE:
        // The arc keeps the radius and centre it had.
        setRect(x + 20, y, w - 40, h, &window);
        CHawkerCompassRoseDisplay::Draw();
        setRect(x, y, w, h, &window);
        break;
    default:
        // Two text lines are kept free outside the rose: 300 by 280 with a text height of 10 gives
        // 140 - 20 = 120.
        SetRadius(static_cast<float>(std::min(w / 2, h / 2) - 2 * th));
        SetCenterX(static_cast<float>(w / 2));
        SetCenterY(static_cast<float>(h / 2));
        CHawkerCompassRoseDisplay::Draw();
        break;
    }
    // The rows in DrawReadouts are spaced by th, measured in the tiny font, so that font has to be
    // current again.
    CDrawSurface::setFont(tinyFont);
    DrawReadouts(th);
}

void CCollinsND::DrawReadouts(int th)
{
    const int w = width();
    const int h = height();
    char text[32];
    auto courseColour = [this] {
        if (courseSource == MODE_COURSE_SOURCE_WPT) SetWhite();
        else SetGreen();
    };
    if (showPointer1) {
        courseColour();
        // Distance is kept in feet, and 30380 feet reads as 5.0, padded to five characters.
        std::snprintf(text, sizeof text, "%5.1f", distance / static_cast<float>(kFeetPerNauticalMile));
        drawTextLeft(text, 0, 0);
        drawTextLeft(courseIdent.c_str(), 0, th);
    }
    if (glideslopeFlag) {
        SetYellow();
        drawTextRight("G", w - 3, h / 2 + 2 * th);
        drawTextRight("S", w - 3, h / 2 + 3 * th);
    }
    if (localizerFlag) {
        SetYellow();
        drawTextLeft("LOC", w / 2 + getTextWidth("X"), h / 2 - 2 * th);
    }
    if (bearingPointerMode != MODE_COURSE_OFF) {
        SetGreen();
        drawTextLeft("BRG", 0, h - 2 * th - 1);
        // Radians become whole degrees by cutting off the fraction: 0.8 is 45.8 degrees and shows
        // as 045.
        drawTextLeftF(0, h - th - 1, "%03d", static_cast<int>(pointer2Bearing * kGlassDegreesPerRadian));
    }
    if (coursePointerMode != MODE_COURSE_OFF) {
        courseColour();
        drawTextRight("CRS", w - 1, h - 2 * th - 1);
        drawTextRightF(w - 1, h - th - 1, "%03d", static_cast<int>(pointer1Bearing * kGlassDegreesPerRadian));
    }
    SetCyan();
    // Four-letter labels fit without touching: at height 280 with th 10, the course label fills
    // rows 100 to 139 and the bearing label starts at row 160.
    if (showPointer2) DrawColumn(BearingSourceLabel(), 0, h / 2 + 2 * th, th);
    if (showPointer1) DrawColumn(CourseSourceLabel(), 0, h / 2 - 4 * th, th);
    SetWhite();
    switch (deviationMode) {
    case MODE_DEV_LIN: DrawColumn("LIN", getTextWidth("XXX"), 5 * th, th); break;
    case MODE_DEV_ANG: DrawColumn("ANG", getTextWidth("XXX"), 5 * th, th); break;
    case MODE_DEV_XTK: DrawColumn("XTK", getTextWidth("XXX"), 5 * th, th); break;
    default: CheckOnce(false, "0", ZAV_SOURCE_FILE, __LINE__); break;
    }
    if (glideslopeValid) {
        // The dot spacing is an eighth of the height, and a deviation of 1 reaches the outer dot.
        // At height 280 s is 35, the dots are at 70, 105, 175 and 210, and -0.5 puts the triangle
        // at 105.
        const int s = h / 8;
        const int x = w - 10;
        for (int dot : {h / 2 - 2 * s, h / 2 - s, h / 2 + s, h / 2 + 2 * s}) {
            drawCircle(x, dot, 1);
            drawPixel(x, dot);
        }
        drawHLine(w - 14, h / 2, w - 9);
        SetGreen();
        DrawLeftTriangle(w - 5, h / 2 + glassPixel(glideslopeDeviation * 2.0f * s), *this);
    }
    if (headingBugShown) {
        SetMagenta();
        const int s = glassPixel(radius / 7.0f);
        // The ten points go around a box 2s wide and s high, then down its middle line, which
        // splits it into two halves.
        int box[20] = {-s, 0, 0, 0, s, 0, s, s, 0, s, -s, s, -s, 0, 0, 0, 0, s, -s, s};
        RotatePoints(box, 10, static_cast<float>(headingBugOffset));
        // An offset of 0 gives an angle near a right angle, so the bug sits above the centre; 90
        // gives nearly 0 and puts it to the right. The sine is subtracted below because rows grow
        // downward.
        const double a = kBugZero - headingBugOffset * kGlassRadiansPerDegree;
        const int bx = glassPixel(w / 2 + std::cos(a) * (radius + s));
        const int by = glassPixel(h / 2 - std::sin(a) * (radius + s));
        SPoint32 points[10];
        // The shift comes after the rotation, so the box turns about its own origin and not about
        // the corner of the surface.
        for (int i = 0; i < 10; ++i) points[i] = {box[2 * i] + bx, box[2 * i + 1] + by};
        drawPoly(10, points);
    }
    SetYellow();
    drawTextLeftF(w / 2 - getTextWidth("XX"), 0, "MAG %d", headingReadout);
    if (toFrom != 0) {
        if (coursePointerMode == MODE_COURSE_VOR1 || coursePointerMode == MODE_COURSE_VOR2) SetGreen();
        else SetWhite();
        drawTextLeft(toFrom == 1 ? "TO" : "FR", w / 2 + getTextWidth("XX"), h - th - 1);
    }
}
