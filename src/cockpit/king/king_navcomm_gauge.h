#pragma once
// The KX 155 nav/comm face ('k155'): one window (2, 5)-(223, 33) of the face
// showing, left to right, the comm active frequency (or the channel), the
// comm standby frequency (or the channel's frequency), the nav active
// frequency and a nav field that follows the set's nav mode: the standby
// frequency, the course deviation bar with the selected course, the bearing
// to or the radial from the station, or the elapsed timer.
//
// Click areas 'ca01' to 'ca21': 'ca01' to 'ca08' the MHz and kHz digits of
// comm active, comm standby, nav active and nav standby; 'ca09' and 'ca10'
// the comm and nav knobs; 'ca11' the channel button (held about a second it
// starts channel programming), 'ca12' the nav mode button, 'ca13' the comm
// transfer, 'ca14' the nav transfer (held two seconds it holds the nav
// field); 'ca15' and 'ca16' the two auxiliary switches; 'ca17' to 'ca19'
// the course digits and 'ca20', 'ca21' the timer's minutes and seconds.
// Held digits and knobs step at once and then every 20480 units (right
// button up, left down; the knobs' left button steps the whole MHz up).
// Buttons act on any release. A double click on 'ca09', 'ca10', 'ca15' or
// 'ca16' toggles the comm step, the course select and the two switches.
//
// The set is the owner's unit of kind 'kx15' named by 'radi'. While the face
// has the focus "Select NAV radio" and "Select COM radio" walk the selection
// over the nav and comm frequency parts, and "Increase Value" and "Decrease
// Value" step the selected part.
#include <cstdint>

#include "cockpit/radios/generic_radio_gauge.h"

class CBitFont;
class CKey;
class CBKNavCommKX155Radio;

class CBKNavCommKX155Gauge : public CGenericRadioGauge {
public:
    // Highlight flags by index.
    enum EField : int {
        kCommActiveMhz = 0,
        kCommActiveKhz,
        kCommStandbyMhz,
        kCommStandbyKhz,
        kNavActiveMhz,
        kNavActiveKhz,
        kNavStandbyMhz,
        kNavStandbyKhz,
        kCourseHundreds,
        kCourseTens,
        kCourseOnes,
        kTimerMinutes,
        kTimerSeconds,
        kFieldCount
    };
    // The set's display window on the face.
    static constexpr int32_t kWindowLeft = 2, kWindowTop = 5, kWindowRight = 223, kWindowBottom = 33;
    static constexpr int32_t kRepeat = 20480;
    // The hold count of a fresh press; programming starts once it passes
    // kProgramHold (about a second of holding).
    static constexpr int32_t kPressCount = 65535;
    static constexpr int32_t kProgramHold = 131072;
    // Milliseconds of the situation clock that the nav transfer is held.
    static constexpr int32_t kNavHoldMilliseconds = 2000;
    static constexpr int32_t kBlinkTime = 8192;

    // What the navigation computation gives the nav field.
    struct SNavigation {
        double bearingTo = 0.0;    // radians
        double bearingFrom = 0.0;  // radians
        int32_t toFrom = -1;       // 0 from, 1 to
        double deviation = 0.0;    // full scale ±1
        int32_t flag = 1;          // above 0: no usable signal
    };

    CBKNavCommKX155Gauge();
    ~CBKNavCommKX155Gauge() override;

    void Update() override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // Nav active MHz selected.
    void TakeFocus() override;
    void ReleaseFocus() override;
    // The radio groups' select keys: the frequency selection starts afresh
    // on the nav or the comm side.
    void OnSelectCommand(STag command) override;
    void OnDoubleClick(CClickArea* area) override;

    virtual void SelectNextNavGroup();
    virtual void SelectNextCommGroup();

    CBKNavCommKX155Radio* GetSet() const;
    int32_t GetBlinkPhase() const { return mBlinkPhase; }
    int32_t GetHoldCount() const { return mRepeat; }

protected:
    // The owner's set of kind 'kx15' named by 'radi'.
    virtual CBKNavCommKX155Radio* LookUpSet() const;
    // The owner vehicle's indications for the set's stations and course.
    virtual SNavigation ComputeNavigation() const;

    void StepSelected(int direction) override;
    void MoveSelection() override;

private:
    int KeyCommSelect(CKey*, int32_t);
    bool IsOn() const;
    void ClearFrequencyFlags();
    // The group's next part: first to second ... fourth back to first; the
    // other group's four flags clear.
    void CycleGroup(int first, int other);
    // Sets a flash flag unless the field is selected.
    void Flash(int field);
    // The hold action of the pressed area; false when the press ends.
    bool HoldAction(CBKNavCommKX155Radio& set, int area, int32_t buttons);

    void DrawNumber(CBitFont& font, const char* text, int32_t x, int32_t y, const uint8_t* flags, size_t split);
    void DrawFrequency(CBitFont& font, double mhz, int32_t anchor, int32_t y, int mhzField);
    void DrawNavField(CBitFont& digits, CBitFont* labels, CBKNavCommKX155Radio& set, int32_t x, int32_t y);
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    int32_t mBlinkCount = 0;
    int32_t mBlinkPhase = 0;
    int32_t mPressClock = 0;
    int mPressedIndex = -1;
};
