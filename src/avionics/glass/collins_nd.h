#pragma once
// The navigation display of the Collins glass cockpit: a heading-up compass
// rose with a course pointer and a bearing pointer, course and glide-slope
// deviation, distance and identifier read-outs and a heading bug, in three
// formats (a full rose, an approach arc low on the screen and an en-route
// arc). The EFIS selection panel picks the pointers' sources; the primary
// flight display reads the selected course from it.
#include <cstdint>
#include <string>

#include "avionics/glass/compass_rose_display.h"

class CAutoDirectionFinder;
class CDirectionalGyro;
class CNavigationGage;
class CNavRadio;
class CRadio;
class CSubsystem;
class CWeatherRadar;

class CCollinsND : public CHawkerCompassRoseDisplay {
public:
    // The source of either pointer.
    enum ECourseMode : int {
        MODE_COURSE_OFF = 0,
        MODE_COURSE_VOR1 = 1,
        MODE_COURSE_VOR2 = 2,
        MODE_COURSE_WPT = 3,
        MODE_COURSE_ADF = 4,
        MODE_COURSE_MLS = 5,
        MODE_COURSE_COUNT = 6,
    };
    // The colour of the course read-outs: green for a radio, white for a
    // waypoint.
    enum ECourseSource : int { MODE_COURSE_SOURCE_NAV = 0, MODE_COURSE_SOURCE_WPT = 1, MODE_COURSE_SOURCE_COUNT = 3 };
    enum EDeviationMode : int { MODE_DEV_LIN = 0, MODE_DEV_ANG = 1, MODE_DEV_XTK = 2, MODE_DEV_COUNT = 3 };
    enum EFormat : int { FORMAT_ROSE = 0, FORMAT_APPROACH = 1, FORMAT_ENROUTE = 2 };

    // Feet of cross-track error at full scale on a GPS leg (5 nm).
    static constexpr double kGpsFullScale = 30380.0;

    CCollinsND();
    ~CCollinsND() override;

    // 'ap__', 'gyro', 'obs_' and 'wrdr' are the display's own addresses.
    int ReadTag(STag tag, CStream& stream) override;
    // The base's links, the display's own four, then the vehicle's
    // navigation radios, its direction finder and GPS receiver.
    void Connect() override;
    // The base's clocks, then the heading bug, both pointers and the heading
    // read-out from the aircraft.
    void AdvanceClock() override;
    void Draw() override;

    // The selection panel's buttons and knobs.
    void NextFormat();
    void PreviousFormat();
    // Modes outside the tables are reported and refused: the pointers keep
    // their sources.
    void SetCourseMode(int enumMode);
    void SetBearingMode(int enumMode);
    void SetCourseSource(int enumSource);
    void SetDeviationMode(int enumMode);
    // The navigation gage's selected course; 0 and nothing without one.
    int32_t GetSelectedCourse() const;
    void SetSelectedCourse(int32_t degrees);
    // The autopilot panel's heading bug; 0 and nothing without one.
    int32_t GetHeadingBug() const;
    void SetHeadingBug(int32_t degrees);
    void SetWeatherRadarShown(int shown) { weatherRadarShown = shown; }
    int IsWeatherRadarShown() const { return weatherRadarShown; }
    // The selection panel's nav overlay button.
    void SetNavShown(int shown) { navShown = shown; }
    int IsNavShown() const { return navShown; }

    int GetFormat() const { return format; }
    int GetCourseMode() const { return coursePointerMode; }
    int GetBearingMode() const { return bearingPointerMode; }
    int GetCourseSource() const { return courseSource; }
    int GetDeviationMode() const { return deviationMode; }
    const std::string& GetCourseIdent() const { return courseIdent; }
    float GetDistance() const { return distance; }
    int32_t GetToFrom() const { return toFrom; }
    float GetGlideslopeDeviation() const { return glideslopeDeviation; }
    int32_t IsGlideslopeValid() const { return glideslopeValid; }
    int32_t GetGlideslopeFlag() const { return glideslopeFlag; }
    int32_t GetLocalizerFlag() const { return localizerFlag; }
    int32_t GetHeadingBugOffset() const { return headingBugOffset; }
    int32_t IsHeadingBugShown() const { return headingBugShown; }
    int32_t GetHeadingReadout() const { return headingReadout; }
    float GetDeviation() const { return deviation; }
    int IsDeviationAlert() const { return deviationAlert; }
    float GetPointer1Bearing() const { return pointer1Bearing; }
    float GetPointer2Bearing() const { return pointer2Bearing; }
    CWeatherRadar* GetWeatherRadar() const { return weatherRadar; }

    // The left-edge labels of the pointers' sources, one letter a row.
    std::string CourseSourceLabel() const;
    std::string BearingSourceLabel() const;

protected:
    void SetCourseIdent(const char* text) { courseIdent = text ? text : ""; }
    void SetDistance(float feet) { distance = feet; }
    void SetGlideslopeValid(int valid) { glideslopeValid = valid; }
    void SetGlideslopeDeviation(float value) { glideslopeDeviation = value; }
    void SetGlideslopeFlag(int flag) { glideslopeFlag = flag; }
    void SetLocalizerFlag(int flag) { localizerFlag = flag; }
    void SetHeadingBugOffset(float degrees) { headingBugOffset = static_cast<int32_t>(degrees); }
    void ShowHeadingBug(int shown) { headingBugShown = shown; }
    void SetHeadingReadout(int degrees) { headingReadout = degrees; }

    void UpdateCoursePointer();
    void UpdateNavRadio(const CNavRadio* radio);
    void UpdateGps();
    void UpdateBearingPointer(const CRadio* radio);
    // "VOR1" or "LOC1" by what the radio is tuned to.
    std::string RadioLabel(int unit) const;
    // The unit digit of the WPT, ADF and MLS labels.
    char UnitDigit() const { return unitNumber == 1 ? '1' : '2'; }
    void DrawColumn(const std::string& text, int x, int firstRow, int lineHeight) const;
    void DrawReadouts(int lineHeight);

    float glideslopeDeviation = 0.0f;
    int32_t glideslopeValid = 0;
    int coursePointerMode = MODE_COURSE_OFF;
    std::string courseIdent;
    int courseSource = MODE_COURSE_SOURCE_NAV;
    int bearingPointerMode = MODE_COURSE_OFF;
    float distance = 0.0f;  // feet
    int32_t toFrom = 0;     // 0 none, 1 TO, 2 FROM
    CAutopilotPanelRole* panel = nullptr;
    EventMessage* panelMessage = nullptr;
    CNavRadio* nav1 = nullptr;
    CNavRadio* nav2 = nullptr;
    CAutoDirectionFinder* directionFinder = nullptr;
    // The GPS receiver, read through CGPSNavigationSource.
    CRadio* gps = nullptr;
    CDirectionalGyro* gyro = nullptr;
    EventMessage* gyroMessage = nullptr;
    CNavigationGage* navigationGage = nullptr;
    EventMessage* obsMessage = nullptr;
    // The weather radar whose picture lies behind the arcs.
    CWeatherRadar* weatherRadar = nullptr;
    int32_t weatherRadarShown = 0;
    int32_t navShown = 0;
    EventMessage* radarMessage = nullptr;
    int format = FORMAT_ROSE;
    int32_t glideslopeFlag = 0;
    int32_t localizerFlag = 0;
    int deviationMode = MODE_DEV_ANG;
    int32_t headingBugOffset = 0;  // degrees, bug minus heading
    int32_t headingBugShown = 0;
    int32_t headingReadout = 0;
};
