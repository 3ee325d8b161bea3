#pragma once
// The air-data instruments: the airspeed indicator ('aspd', with an optional
// second needle and a knob that turns only its own art), the vertical speed
// indicator ('vspd', with a target bug set by its knob), the three-needle
// altimeter ('alti') and the drum altimeter ('altr'). The altimeters' knob
// changes the altimeter setting (the Kollsman value) through the Kollsman
// message; the target and the setting live in the aircraft systems.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/needle_gauge.h"
#include "foundation/objects/event_message.h"
#include "render/draw2d/draw2d.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"

class CMouseCursor;

// A box of the screen, edges inclusive.
struct SScreenBox {
    int32_t left, top, right, bottom;
};
// The box moved, keeping its size, to lie inside the clip window: right by
// its overshoot past the left edge, then left past the right edge, down past
// the top, then up past the bottom.
SScreenBox moveInsideClip(SScreenBox box, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
    int32_t clipBottom);

// The roll of the five drums of the drum altimeter (ten-thousands,
// thousands, hundreds, tens, units), in source pixels of their strips with
// digits h pixels tall. |altitude| is limited to 99999; not a number reads 0.
struct SDrumRoll {
    double position[5];
};
SDrumRoll drumRoll(double altitude, int32_t digitHeight);

class CAirspeedGauge : public CNeedleGauge {
public:
    static constexpr int32_t kSecondNeedleRead = 1;

    CAirspeedGauge();
    ~CAirspeedGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void Update() override;
    void SetOwner(CEventHandler* owner, CGaugePanel* cockpit) override;
    void CollectArtFiles(StringList& files) override;
    void SetDrawOffset(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    CNeedleGauge& GetSecondNeedle() { return mSecond; }
    int32_t GetSecondFlags() const { return mSecondFlags; }
    const CClickArea& GetKnob() const { return mKnob; }
    // The help line: indicated and true airspeed.
    std::string HelpLine();

private:
    CClickArea mKnob{ STag('knob') };
    CClickArea* mActiveArea = nullptr;
    int32_t mRepeatTimer = 0;
    CNeedleGauge mSecond;
    int32_t mSecondFlags = 0;
};

class CVerticalSpeedGauge : public CNeedleGauge {
public:
    CVerticalSpeedGauge();
    ~CVerticalSpeedGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    EventMessage& GetTargetMessage() { return mTarget; }
    const CPackedBitmapSet& GetTargetFrames() const { return mTargetFrames; }
    // The target frame of the last draw (-1: none drawn).
    int32_t GetShownTargetFrame() const { return mShownTarget; }
    // "%d ft/min" of a value in the user's length unit.
    static std::string HelpLine(double feetPerMinute);

private:
    CPackedBitmapSet mTargetFrames;
    VRKStr mTargetName;
    int32_t mTargetX = 0, mTargetY = 0;
    EventMessage mTarget;
    CClickArea mKnob;
    int32_t mRepeatTimer = 0;
    int32_t mShownTarget = -1;
};

// What both altimeters share: the hundreds needle, the Kollsman window and
// message, the knob that steps the setting, and the help.
class CAltimeterBase : public CBitmapGauge {
public:
    CAltimeterBase();
    ~CAltimeterBase() override;

    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    int MouseOver(int32_t x, int32_t y) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    // Asks for the altitude and sets the needles from it.
    virtual void UpdateNeedles();
    // The pop-up box with the setting.
    virtual void DrawKollsmanWindow() = 0;

    EventMessage& GetKollsmanMessage() { return mKollsman; }
    CNeedleGauge& GetHundredsNeedle() { return mHundreds; }
    const CClickArea& GetKnob() const { return mKnob; }
    const CClickArea& GetKollsmanArea() const { return mKollsmanArea; }
    int32_t GetRepeatTimer() const { return mRepeatTimer; }

protected:
    // The gauge's value asked as a needle gauge asks it; false without a
    // connection.
    bool RequestAltitude();
    // "%.2f" of the setting, asked again.
    std::string KollsmanText();
    // Draws the needle at its angle when it has bitmap art.
    void DrawNeedle(CNeedleGauge& needle);
    // Fills and frames the box, moved into the clip window, and centres
    // the text in it.
    void DrawBox(SScreenBox box, int border, int32_t textTop, const std::string& text);

    int32_t mPlateWidth = 0, mPlateHeight = 0;
    CNeedleGauge mHundreds;
    CClickArea mKollsmanArea;
    CClickArea mKnob{ STag('knob') };
    EventMessage mKollsman;
    int32_t mRepeatTimer = 0;
};

class CAltimeterGauge : public CAltimeterBase {
public:
    CAltimeterGauge() = default;
    ~CAltimeterGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void CollectSecondaryFiles(StringList& files) override;
    void CollectSharedFiles(StringList& files) override;
    void SetDrawOffset(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    void UpdateNeedles() override;
    void DrawKollsmanWindow() override;

    CNeedleGauge& GetThousandsNeedle() { return mThousands; }
    CNeedleGauge& GetTenThousandsNeedle() { return mTenThousands; }
    int32_t GetKollsmanTextX() const { return mTextX; }
    int32_t GetKollsmanTextY() const { return mTextY; }

private:
    CNeedleGauge mThousands;
    CNeedleGauge mTenThousands;
    CMouseCursor* mRightCursor = nullptr;  // the cursor manager's
    VRKStr mRightCursorName;
    CMouseCursor* mLeftCursor = nullptr;
    VRKStr mLeftCursorName;
    int32_t mTextX = 0, mTextY = 0;
};

class CRollingAltimeterGauge : public CAltimeterBase {
public:
    CRollingAltimeterGauge() = default;
    ~CRollingAltimeterGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void SetOwner(CEventHandler* owner, CGaugePanel* cockpit) override;
    void CollectArtFiles(StringList& files) override;
    void CollectSecondaryFiles(StringList& files) override;
    void CollectSharedFiles(StringList& files) override;
    void SetDrawOffset(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    void DrawKollsmanWindow() override;

private:
    struct SStrip {
        CPackedBitmap bitmap;
        VRKStr name;
    };
    void DrawDrum(const SStrip& strip, int32_t x, int32_t y, double position);

    SStrip mZeroStrip;
    SStrip mDigitStrip;
    SStrip mTenStrip;
    int32_t mDrumX[5] = {};
    int32_t mDrumY = 0;
    int32_t mDigitWidth = 0, mDigitHeight = 0;
};
