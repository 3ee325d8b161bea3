#pragma once
// The Collins glass displays on a panel. Each gauge finds its display (an
// aircraft subsystem of the same type tag) through its value request and
// has it draw itself into the gauge's rectangle; the display keeps its own
// state. The PFD and ND gauges only host their display. The AD gauge draws
// its display into a screen rectangle of its own and adds the barometric,
// vertical-speed and altitude knobs and the two baro-unit buttons; the MND
// gauge adds format, heading, course and brightness knobs and tells the
// selected heading or course in its help.
//
// Knobs step at once when pressed and then repeat while held; the longer
// they are held the larger the step.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"

class CAutopilotPanelRole;
class CCollinsAD;
class CCollinsMND;
class CCollinsND;
class CCollinsPFD;
class CGlassDisplay;
class CNavigationGage;

// What the four share: the display looked up at each request, lit by the
// panel light when light-controlled, drawn into the rectangle DisplayRect
// gives.
class CCollinsDisplayGauge : public CBitmapGauge {
public:
    void RequestData() override;
    void DrawNeedles() override;

    CGlassDisplay* GetDisplay() const { return mDisplay; }

protected:
    // The display of the receiver when it is of the gauge's class, else null.
    virtual CGlassDisplay* DisplayOf(CEventHandler* receiver) const = 0;
    // The screen rectangle the display draws into; false: none.
    virtual bool DisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);

    CGlassDisplay* mDisplay = nullptr;  // a subsystem of the vehicle, not owned
};

class CCollinsPFDGauge : public CCollinsDisplayGauge {
protected:
    CGlassDisplay* DisplayOf(CEventHandler* receiver) const override;
};

class CCollinsNDGauge : public CCollinsDisplayGauge {
protected:
    CGlassDisplay* DisplayOf(CEventHandler* receiver) const override;
};

// The state of a knob held down: which area, the timers in frame-time units
// (1/65536 s) and the step multiplier.
struct SKnobHold {
    CClickArea* pressed = nullptr;
    int32_t repeatTimer = 0;
    int32_t holdTimer = 0;
    int32_t multiplier = 1;

    void Release() { *this = SKnobHold(); }
};

class CCollinsADGauge : public CCollinsDisplayGauge {
public:
    // 'scrn', 'baro', 'vs__', 'alt_', 'in__' and 'mb__', each a click area.
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    // The display, then the 'baro' knob showing the baro unit.
    void DrawNeedles() override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The knobs capture; the unit buttons set the baro mode.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // A step at once, then every quarter second while the pointer stays on
    // the knob; each further second held adds 2 to the multiplier up to 11.
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CCollinsAD* GetAD() const;
    const CClickArea& GetScreen() const { return mScreen; }
    const SKnobHold& GetHold() const { return mHold; }

protected:
    CGlassDisplay* DisplayOf(CEventHandler* receiver) const override;
    // 'scrn' moved by the gauge's position.
    bool DisplayRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;

private:
    CClickArea mScreen{STag('scrn')};
    CClickArea mBaro{STag('baro')};
    CClickArea mVerticalSpeed{STag('vs__')};
    CClickArea mAltitude{STag('alt_')};
    CClickArea mInches{STag('in__')};
    CClickArea mMillibars{STag('mb__')};
    CClickArea* const mControls[5] = {&mBaro, &mVerticalSpeed, &mAltitude, &mInches, &mMillibars};
    SKnobHold mHold;
};

class CCollinsMNDGauge : public CCollinsDisplayGauge {
public:
    CCollinsMNDGauge();

    // 'frmt', 'hdg_', 'crs_' and 'brgt' are click areas; 'ap__' and 'obs_'
    // the requests for the autopilot panel and the course selector.
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    // The display, then the partners.
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    // The gauge's help, then the heading or course under the pointer.
    void ShowHelp(int32_t x, int32_t y) override;
    // 'frmt' steps the format; 'hdg_' and 'crs_' capture only when the
    // display moved a value; 'brgt' captures.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // A step each time more than 1/8 s has gathered; each further second
    // held adds 2 to the multiplier up to 10. A knob the display no longer
    // moves ends the capture.
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CCollinsMND* GetMND() const;
    CAutopilotPanelRole* GetAutopilotPanel() const { return mAutopilotPanel; }
    CNavigationGage* GetNavigationGage() const { return mNavigationGage; }
    const SKnobHold& GetHold() const { return mHold; }

protected:
    CGlassDisplay* DisplayOf(CEventHandler* receiver) const override;

private:
    CAutopilotPanelRole* mAutopilotPanel = nullptr;  // not owned
    CNavigationGage* mNavigationGage = nullptr;      // not owned
    EventMessage mAutopilotRequest;
    EventMessage mCourseRequest;
    CClickArea mFormat{STag('frmt')};
    CClickArea mHeading{STag('hdg_')};
    CClickArea mCourse{STag('crs_')};
    CClickArea mBrightness{STag('brgt')};
    CClickArea* const mControls[4] = {&mFormat, &mHeading, &mCourse, &mBrightness};
    SKnobHold mHold;
};

// Sets the 'gage' creators of the Collins display gauges and panels and of
// the weather radar gauge.
void installAvionicsGauges();
