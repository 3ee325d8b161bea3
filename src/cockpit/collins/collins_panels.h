#pragma once
// The Collins control panels of the glass displays.
//
// The EFIS selection panel ('cesp') chooses what the navigation display
// shows: the bearing and course pointers' sources, the format, the weather
// and nav overlays and the second pointer; its knobs turn the heading
// select, the course and the PFD's decision height. It is drawn only from
// its click areas.
//
// The V-speed panel ('cvsp') selects the PFD's V-speed bugs and sets them or
// the speed reference with its speed knob; a Shift double click on the knob
// shows or hides the selected bug.
#include <cstdint>

#include "cockpit/collins/collins_display_gauges.h"

class CCollinsEFISSelectionPanel : public CBitmapGauge {
public:
    CCollinsEFISSelectionPanel();

    // The eleven areas and the five partner messages; any other tag is a
    // gauge's, not a bitmap gauge's (the panel has no pictures of its own).
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void RequestData() override;
    // The knob pictures from the ND, then the buttons.
    void DrawNeedles() override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // A step at once and every 1/8 s while the pointer stays on the knob;
    // each further second held adds 2 to the multiplier up to 10.
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    // The flight-control source follows the course source: the FMS position
    // (-1) for a waypoint, else 1.
    virtual void OnCourseSourceChanged(int32_t source);

    CCollinsPFD* GetPFD() const { return mPFD; }
    CCollinsND* GetND() const { return mND; }
    CCollinsMND* GetMND() const { return mMND; }
    CCollinsAD* GetAD() const { return mAD; }
    CAutopilotPanelRole* GetAutopilotPanel() const { return mAutopilotPanel; }
    const SKnobHold& GetHold() const { return mHold; }

    // The frame of the course-source knob and the names help shows; a value
    // outside the tables gives frame 0 and an empty name.
    static int32_t CourseKnobFrame(int32_t source);
    static const char* BearingSourceName(int32_t source);
    static const char* CourseSourceName(int32_t source);
    static const char* FormatName(int32_t format);
    // The course sources the selector steps through: 0, 1, 3, 5.
    static int32_t NextCourseSource(int32_t source);
    static int32_t PreviousCourseSource(int32_t source);

private:
    CClickArea mHeading{STag('brg_')};
    CClickArea mBearingSelect{STag('brgm')};
    CClickArea mBearingKnob{STag('brgk')};
    CClickArea mDecisionHeight{STag('dh__')};
    CClickArea mFormat{STag('form')};
    CClickArea mWeather{STag('wx__')};
    CClickArea mSecondPointer{STag('2crs')};
    CClickArea mNav{STag('nav_')};
    CClickArea mCourse{STag('crs_')};
    CClickArea mCourseSelect{STag('crsm')};
    CClickArea mCourseKnob{STag('crsk')};
    CClickArea* const mAreas[11] = {&mHeading, &mBearingSelect, &mBearingKnob, &mDecisionHeight, &mFormat, &mWeather,
        &mSecondPointer, &mNav, &mCourse, &mCourseSelect, &mCourseKnob};
    // The areas the pointer acts on, in the order they are tested.
    CClickArea* const mControls[9] = {&mHeading, &mBearingSelect, &mDecisionHeight, &mFormat, &mWeather,
        &mSecondPointer, &mNav, &mCourse, &mCourseSelect};
    EventMessage mPFDRequest;
    EventMessage mNDRequest;
    EventMessage mMNDRequest;
    EventMessage mADRequest;
    EventMessage mAutopilotRequest;
    CCollinsPFD* mPFD = nullptr;                     // not owned
    CCollinsND* mND = nullptr;                       // not owned
    CCollinsMND* mMND = nullptr;                     // not owned
    CCollinsAD* mAD = nullptr;                       // not owned
    CAutopilotPanelRole* mAutopilotPanel = nullptr;  // not owned
    SKnobHold mHold;
};

class CCollinsVSpeedPanel : public CBitmapGauge {
public:
    // Speeds the knob sets, knots.
    static constexpr float kLowestSpeed = 0.0f;
    static constexpr float kHighestSpeed = 500.0f;

    // 'sped' and 'vsel' are click areas.
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void RequestData() override;
    void DrawNeedles() override;
    int MouseOver(int32_t x, int32_t y) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // Every 1/8 s held the step count grows by 1 and the speed moves by a
    // quarter of it.
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CCollinsPFD* GetPFD() const { return mPFD; }
    int32_t GetStepCount() const { return mStepCount; }

private:
    static constexpr int32_t kFirstStepCount = 4;

    CClickArea mSpeed{STag('sped')};
    CClickArea mSelect{STag('vsel')};
    CClickArea* const mAreas[2] = {&mSpeed, &mSelect};
    CCollinsPFD* mPFD = nullptr;  // not owned
    CClickArea* mPressed = nullptr;
    int32_t mRepeatTimer = 0;
    int32_t mStepCount = kFirstStepCount;
    const CClickArea* mLastClicked = nullptr;
    int32_t mLastClickTime = 0;
};
