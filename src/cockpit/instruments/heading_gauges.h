#pragma once
// The heading instruments. CDirectionalGyroGauge ('gyro') turns its card
// needle with the gyro's heading and carries the autopilot's heading bug with
// a knob that asks the autopilot to move it and a knob that slews the gyro;
// CBasicADFGauge ('adfg') points its needle at the tuned beacon, relative to
// the nose, over a compass card the pilot turns by hand (saved with
// situations); CBasicCompassGauge ('comp') slides a window along a long
// heading plate.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/needle_gauge.h"
#include "foundation/objects/event_message.h"
#include "render/images/packed_bitmap.h"

class CAutoDirectionFinder;
class CNeedle;
class CPackedBitmapSet;

// The repeat of every heading knob: the press arms it (timer 8192, no hold);
// each poll lowers the timer by the frame time, and when it reaches 1 or
// less a step is due whose size grows with the time held (1 to 12), after
// which the timer restarts shorter the longer the knob is held (at least
// 8192).
struct SKnobRepeat {
    int32_t timer = 0;
    int32_t held = 0;

    void Press();
    // The step due at this poll, 0 for none.
    int32_t Poll(int32_t frameTime);
};

// The left column of the compass plate's window for a heading (degrees, 0
// to 360), with N pixels a turn, north at column O and a window W wide.
int32_t compassWindowStart(float heading, int32_t turnWidth, int32_t northX, int32_t windowWidth);
// The heading bug's frame among n for the bug and the card's angle.
int32_t bugFrame(int32_t bugHeading, double cardAngle, int32_t frameCount);

class CDirectionalGyroGauge : public CNeedleGauge {
public:
    // A knob drawn from a shared set at a rectangle of the panel.
    struct SKnob {
        CPackedBitmapSet* set = nullptr;  // the packed-bitmap manager's
        VRKStr name;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t frame = 0;

        bool IsHit(int32_t x, int32_t y) const;
        int32_t FrameCount() const;
        void Forward();
        void Back();
    };

    CDirectionalGyroGauge();
    ~CDirectionalGyroGauge() override;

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
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    int32_t GetBugHeading() const { return mBugHeading; }
    STag GetBugGroup() const { return mBugGroup; }
    STag GetGyroGroup() const { return mGyroGroup; }
    const SKnob& GetBugKnob() const { return mBugKnob; }
    const SKnob& GetGyroKnob() const { return mGyroKnob; }
    EventMessage& GetBugMessage() { return mBugMessage; }
    const SKnobRepeat& GetRepeat() const { return mRepeat; }
    // The bug frame of the last draw (-1 before one).
    int32_t GetShownBugFrame() const { return mShownBug; }

private:
    void StepBug(int32_t step, bool up);
    void StepGyro(int32_t step, bool up);

    CPackedBitmapSet* mBug = nullptr;
    VRKStr mBugName;
    int32_t mBugX = 0, mBugY = 0;
    int32_t mBugHeading = 0;
    STag mBugGroup;
    EventMessage mBugMessage;
    SKnob mBugKnob;
    SKnob mGyroKnob;
    STag mGyroGroup;
    EventMessage mGyroMessage;
    SKnobRepeat mRepeat;
    int32_t mShownBug = -1;
};

class CBasicADFGauge : public CNeedleGauge {
public:
    CBasicADFGauge();
    ~CBasicADFGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The card heading, into situation files only.
    void WriteTags(CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // Asks the owner for its radio of the gauge's unit id; kept only when it
    // is a direction finder.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    void DrawOverlay() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    // The bearing of the station relative to the owner's nose, degrees; 0
    // without an active needle or a station.
    void RequestNeedleValue() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    float GetCardHeading() const { return mCardHeading; }
    // Brought into 0 to 360 (360 and a value that is not a number give 0).
    void SetCardHeading(float heading);
    CAutoDirectionFinder* GetRadio() const { return mRadio; }
    CNeedle* GetCard() const { return mCard; }
    const CClickArea& GetKnob() const { return mKnob; }

private:
    CClickArea mKnob{ STag('knob') };
    CNeedle* mCard = nullptr;  // the needle manager's
    float mCardHeading = 0.0f;
    CAutoDirectionFinder* mRadio = nullptr;  // the owner's
    SKnobRepeat mRepeat;
};

class CBasicCompassGauge : public CBitmapGauge {
public:
    CBasicCompassGauge() = default;
    ~CBasicCompassGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;

    // The heading the last draw showed, and the window's left column.
    float GetHeading() const { return mHeading; }
    int32_t GetWindowStart() const { return mWindowStart; }

private:
    // The magnetic heading the gauge's request answers, 0 to 360.
    float AskHeading();

    CPackedBitmap mPlate;
    VRKStr mPlateName;
    int32_t mWindowWidth = 0;
    int32_t mNorthX = 0;
    int32_t mTurnWidth = 0;
    float mHeading = 0.0f;
    int32_t mWindowStart = 0;
};
