#pragma once
// The multifunction navigation display: a heading-up compass rose with four
// pages - a horizontal situation indicator on the first or the second
// navigation radio, a radio magnetic indicator with two bearing pointers and
// a DME page with two stations' identifiers and distances. Its gauge steps
// the page and turns the heading and course knobs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "avionics/glass/compass_rose_display.h"

class CAutoDirectionFinder;
class CDirectionalGyro;
class CNavigationGage;
class CNavRadio;

class CCollinsMND : public CHawkerCompassRoseDisplay {
public:
    // Pages.
    enum EMode : int { MODE_HSI_NAV1 = 0, MODE_HSI_NAV2 = 1, MODE_RMI = 2, MODE_DME = 3, MODE_COUNT = 4 };
    // What the HSI shows.
    enum EHsiSource : int { HSI_VOR1 = 0, HSI_VOR2 = 1, HSI_LOC1 = 2, MODE_HSI_COUNT = 3 };

    CCollinsMND();
    ~CCollinsMND() override;

    // 'ap__', 'gyro' and 'obs_' are the display's own addresses.
    int ReadTag(STag tag, CStream& stream) override;
    // The base's links, the display's own three, then the vehicle's
    // navigation radios and direction finders.
    void Connect() override;

    // The base's clocks, then the page's radios read into the pointers,
    // distances and identifiers, and the heading bug from the autopilot
    // panel.
    void AdvanceClock() override;
    // The rose, the current page's texts and symbols and the glide-slope
    // scale; nothing before set-up or while unpowered. The rose's size and
    // the pages' pointer styles take effect with the next frame.
    void Draw() override;

    // The gauge's buttons. The knobs return 1 when the gauge may repeat a
    // held knob (the HSI pages' heading and course), 0 when a press toggles
    // a source once.
    void NextMode();
    void PreviousMode();
    int HeadingKnobDown(int step);
    int HeadingKnobUp(int step);
    int CourseKnobDown(int step);
    int CourseKnobUp(int step);

    int GetMode() const { return mode; }
    int GetCourse() const { return course; }
    int GetHsiSource() const { return hsiSource; }
    // A source outside the table is reported and kept; it labels "" and the
    // HSI reads the first navigation radio.
    void SetHsiSource(int enumMode);

    const char* GetRmiSourceAName() const { return RmiSourceName(rmiSourceA); }
    const char* GetRmiSourceBName() const { return RmiSourceName(rmiSourceB); }
    const char* GetHsiSourceName() const;
    const char* GetDmeSourceAName() const;
    const char* GetDmeSourceBName() const;

    // The HSI pages' distance: "%.1f NM", held at 799.99 nm.
    static void FormatHsiDistance(float feet, char* text, size_t size);
    // The DME page's: one decimal below 9.9 nm, whole miles above, held at
    // 799.9 nm.
    static void FormatDmeDistance(float feet, char* text, size_t size);

    CNavRadio* GetNav(int unit) const { return unit == 1 ? nav1 : unit == 2 ? nav2 : nullptr; }
    CAutoDirectionFinder* GetAdf(int unit) const { return unit == 1 ? adf1 : unit == 2 ? adf2 : nullptr; }

    int HasDmeA() const { return hasDmeA; }
    int HasDmeB() const { return hasDmeB; }
    float GetDistanceA() const { return distanceA; }
    float GetDistanceB() const { return distanceB; }
    const std::string& GetIdentA() const { return identA; }
    const std::string& GetIdentB() const { return identB; }
    int IsToFromValid() const { return toFromValid; }
    int IsToFlag() const { return toFlag; }
    float GetGlideslopeDeviation() const { return glideslopeDeviation; }
    float GetPointer1Bearing() const { return pointer1Bearing; }
    float GetPointer2Bearing() const { return pointer2Bearing; }
    // Radians, whole degrees from the heading to the autopilot's bug.
    float GetHeadingBugOffset() const { return headingBugOffset; }
    int IsHeadingBugShown() const { return headingBugShown; }
    int IsGlideslopeShown() const { return showGlideslope; }
    int IsGlideslopeValid() const { return glideslopeValid; }

protected:
    // What the vehicle makes of a radio's station.
    struct SStationSolution {
        bool hasStation = false;
        double distance = 0.0;  // feet
        double bearing = 0.0;   // magnetic, radians
        double reciprocal = 0.0;
        int32_t toFrom = -1;    // -1 none, 1 TO, 0 FROM, 2 on a localizer
        double glideDeviation = 0.0;
        int32_t glideFlag = 1;
        double courseDeviation = 0.0;
        int32_t courseFlag = 1;
        bool hasDme = false;
        std::string ident;
    };
    SStationSolution SolveStation(const CNavRadio* radio) const;
    void UpdateHsi();
    void UpdateRmi();
    void UpdateDme();
    // One pointer of the RMI or DME page: shown exactly when the radio is
    // powered and holds a station.
    void ShowStation(const CNavRadio* radio, bool first);

    static const char* RmiSourceName(int source);

    void DrawHsiPage();
    void DrawRmiPage();
    void DrawDmePage();
    // The corner labels in the small font.
    void DrawLabels(const char* topLeft, const char* bottomLeft, const char* bottomRight) const;
    // Which pointer is which, in the lower corners outside the rose.
    void DrawPointerLegends() const;
    void DrawGlideslope() const;
    // The TO/FROM triangle beside the centre, turning with the course.
    void DrawToFrom() const;
    // A DME page text over a black box of its size, centred on (x, y).
    void ClearTextBox(const char* text, int x, int y) const;
    void DrawDmeStation(int column, const char* number, const std::string& ident, int hasDme, float distance) const;
    // The heading bug's turn on the autopilot panel, whole degrees.
    void TurnHeadingBug(int degrees);

    float headingBugOffset = 0.0f;
    int headingBugShown = 0;
    int mode = MODE_DME;
    int rmiSourceA = 0;
    int rmiSourceB = 1;
    int hsiSource = HSI_VOR1;
    int course = 0;
    int dmeSourceA = 0;
    int dmeSourceB = 0;
    float distanceA = 0.0f;
    float distanceB = 0.0f;
    int hasDmeA = 0;
    int hasDmeB = 0;
    std::string identA;
    std::string identB;
    int toFromValid = 0;
    int toFlag = 0;
    float glideslopeDeviation = 0.0f;
    int showGlideslope = 0;
    int glideslopeValid = 0;
    CAutopilotPanelRole* panel = nullptr;
    EventMessage* panelMessage = nullptr;
    CNavRadio* nav1 = nullptr;
    CNavRadio* nav2 = nullptr;
    CAutoDirectionFinder* adf1 = nullptr;
    CAutoDirectionFinder* adf2 = nullptr;
    EventMessage* gyroMessage = nullptr;
    CDirectionalGyro* gyro = nullptr;
    EventMessage* obsMessage = nullptr;
    CNavigationGage* navigationGage = nullptr;
};
