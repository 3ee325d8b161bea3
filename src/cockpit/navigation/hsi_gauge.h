#pragma once
// CHorizontalSituationGauge ('hsi_'): a compass card turned by the heading
// (the gauge's own request), a course pointer with its lateral deviation bar,
// TO and FROM flags, a glide-slope pointer, a heading selector, a course knob
// and a heading-selector knob. Every part but the glide-slope pointer is a
// set of art indexed in degrees. The course is the OBS message's (a nav
// radio source) or the GPS receiver's; the vehicle computes the deviations.
//
// CNavajoRadarAltimeterGauge ('nral'): a radar-altitude needle, a
// decision-height selector set turned by a knob, and a decision-height lamp.
#include <cstdint>
#include <memory>
#include <string>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/navigation/nav_common.h"
#include "foundation/objects/event_message.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

class CPackedBitmap;
class CRadio;
class CTable;

class CHorizontalSituationGauge : public CBitmapGauge {
public:
    // Pixels per full-scale deviation unless the panel says.
    static constexpr float kDefaultScale = 23.0f;

    // A moving part: art from the packed-bitmap manager at (x, y) from the
    // gauge's corner.
    struct SPart {
        VRKStr name;
        CPackedBitmapSet* set = nullptr;  // the manager's
        int32_t x = 0, y = 0;
    };
    // What the last draw showed (-1: not drawn).
    struct SShown {
        int32_t card = -1;
        int32_t course = -1;
        int32_t ring = -1;
        int32_t selector = -1;
        int32_t to = -1;
        int32_t from = -1;
        int32_t bar = -1;
        int32_t barX = 0, barY = 0;
        bool glide = false;
        int32_t glideX = 0, glideY = 0;
    };

    CHorizontalSituationGauge();
    ~CHorizontalSituationGauge() override;

    // Where the deviation bar of the relative course (degrees) goes from its
    // place (x, y): moved by -(scale × deviation) along the course.
    static void BarPosition(int32_t x, int32_t y, int32_t relative, float scale, double deviation, int32_t& outX,
        int32_t& outY);
    // The glide-slope pointer's top for its place y, moved up by scale ×
    // deviation and down by half its height.
    static int32_t GlidePointerY(int32_t y, float scale, double deviation, int32_t height);

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    void DrawOverlay() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CRadio* GetSource() const { return mSource; }
    EventMessage& GetObsMessage() { return mObsMessage; }
    EventMessage& GetSelectorMessage() { return mSelectorMessage; }
    EventMessage& GetFcsMessage() { return mFcsMessage; }
    float GetLateralScale() const { return mLateralScale; }
    float GetGlideScale() const { return mGlideScale; }
    const SPart& GetPart(STag tag) const;
    const CClickArea& GetCourseKnob() const { return mCourseKnob; }
    const CClickArea& GetSelectorKnob() const { return mSelectorKnob; }
    const SShown& GetShown() const { return mShown; }
    // The course and relative course of the last draw.
    int32_t GetCourse() const { return mCourse; }
    int32_t GetRelativeCourse() const { return mRelative; }
    double GetHeading() const { return mHeading; }

private:
    // The course of the OBS (or the heading without an OBS receiver), 0 to
    // 359.
    int32_t SelectedCourse(double heading) const;
    void DrawPart(const SPart& part, int32_t frame, int32_t& shown);
    void TurnCourseKnob(bool up, int32_t step);
    void TurnSelectorKnob(bool up, int32_t step);

    SPart mCard;      // 'comp'
    SPart mPointer;   // 'cour'
    SPart mSelector;  // 'apbg'
    SPart mBar;       // 'devi'
    float mLateralScale = kDefaultScale;
    SPart mRing;      // 'devb'
    SPart mTo;        // 'to__'
    SPart mFrom;      // 'from'
    VRKStr mGlideName;
    CPackedBitmap* mGlide = nullptr;  // the manager's
    int32_t mGlideX = 0, mGlideY = 0;
    float mGlideScale = kDefaultScale;
    int32_t mGlideFlag = 1;
    CClickArea mCourseKnob{STag('cour')};
    CClickArea mSelectorKnob{STag('apkb')};
    nav_gauges::SKnobRepeat mRepeat;
    CRadio* mSource = nullptr;  // the vehicle's
    STag mRadioTag;
    int32_t mRadioNumber = 0;
    int32_t mSourceFlags = 0;  // bit 0: 'fcs_' was read
    EventMessage mFcsMessage;
    EventMessage mObsMessage;
    EventMessage mSelectorMessage;
    double mLateralDeviation = 0.0;
    double mGlideDeviation = 0.0;
    double mHeading = 0.0;
    int32_t mCourse = 0;
    int32_t mRelative = 0;
    SShown mShown;
};

class CNavajoRadarAltimeterGauge : public CNeedleGauge {
public:
    // The knob's step grows by this every poll, up to the largest.
    static constexpr double kStepGrowth = 0.1;
    static constexpr double kLargestStep = 10.0;
    // Held this long before the selector moves.
    static constexpr int32_t kHoldDelay = 8192;

    CNavajoRadarAltimeterGauge();
    ~CNavajoRadarAltimeterGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    EventMessage& GetLampMessage() { return mLampMessage; }
    EventMessage& GetDecisionMessage() { return mDecisionMessage; }
    double GetSelectorAngle() const { return mSelectorAngle; }
    void SetSelectorAngle(double degrees) { mSelectorAngle = degrees; }
    double GetKnobStep() const { return mKnobStep; }
    CTable* GetSelectorTable() const { return mSelectorTable.get(); }
    const CClickArea& GetKnob() const { return mKnob; }
    // The help lines of a point: the value line and the decision-height
    // line (empty when there is none).
    void HelpLines(int32_t x, int32_t y, std::string& value, std::string& decision);
    // What the last draw showed (-1: not drawn).
    int32_t GetShownLamp() const { return mShownLamp; }
    int32_t GetShownSelector() const { return mShownSelector; }

private:
    EventMessage mLampMessage;
    EventMessage mDecisionMessage;
    VRKStr mLampName;
    CPackedBitmapSet mLamp;
    int32_t mLampX = 0, mLampY = 0;
    VRKStr mSelectorName;
    CPackedBitmapSet mSelector;
    int32_t mSelectorX = 0, mSelectorY = 0;
    std::unique_ptr<CTable> mSelectorTable;
    double mSelectorAngle = 0.0;
    double mKnobStep = 0.0;
    CClickArea mKnob{STag('knob')};
    int32_t mHoldTime = 0;
    int32_t mShownLamp = -1;
    int32_t mShownSelector = -1;
};
