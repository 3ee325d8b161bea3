#pragma once
// Knobs and sliders that set a continuous value of a subsystem, normally a
// fraction from 0 to 1 (throttle, mixture, propeller, carburettor heat,
// cowl flaps, trims):
//
//   'tknb' CTurnKnobGauge         steps the value while a button is held:
//                                 the right button up, the left down
//   'knob' CPushPullKnobGauge     the value from the height of the pointer
//                                 along its travel, or from a table of bands;
//                                 up to four linked messages follow it
//   'mixt' CMixtureKnobGauge      a push-pull knob that the automatic mixture
//                                 setting takes over
//   'prim' CPrimerKnobGauge       a press gives the engine one priming stroke
//   'flap' CFlapsSwitchGauge      its help shows the airplane's flap angle
//   'vsld' CVerticalSliderGauge   a handle that moves along a vertical track
#include <cstdint>
#include <vector>

#include "cockpit/switches/frame_set_gauge.h"
#include "render/images/packed_bitmap.h"

// What the push-pull knob and the slider share: the value range, the value
// they show, the poll flag and the linked messages (the same lever of the
// other engines) that a left-button press sets too.
class CLeverParts {
public:
    static constexpr int32_t kLinks = 4;

    explicit CLeverParts(CGauge* gauge);

    // 'lowv', 'high', 'lnk1' to 'lnk4' and 'poll'; false for other tags.
    bool ReadTag(STag tag, CStream& stream, CGauge& gauge);
    // Each linked message read from the panel file asks for its receiver.
    void FindLinks();
    // The value (as a float) to every linked message that has a receiver.
    void SetLinks(float value);
    // The value of the pointer's place along a travel from top to bottom
    // (panel rows): the high value at the top and above, the low value below
    // the bottom, in between in proportion; an empty travel gives the high
    // value at its top and above, the low value elsewhere.
    float ValueAt(int32_t y, int32_t top, int32_t bottom) const;
    // The range is a fraction, 0 to 1 either way.
    bool IsFraction() const;
    // "%.f%%" of the value as a percentage.
    std::string PercentText() const;

    int32_t GetLinkCount() const { return mLinkCount; }
    EventMessage& GetLink(int32_t index) { return mLinks[index]; }

    float low = 0.0f;
    float high = 1.0f;
    float current = 0.0f;
    bool poll = false;

private:
    EventMessage mLinks[kLinks];
    int32_t mLinkCount = 0;
};

class CTurnKnobGauge : public CFrameSetGauge {
public:
    // A held button steps the value once the hold exceeds this many
    // frame-time units (1/8 s).
    static constexpr int32_t kRepeatTime = 8192;

    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The set takes the brightness given.
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    double GetIncrement() const { return mIncrement; }
    double GetDecrement() const { return mDecrement; }
    int32_t GetRepeatTimer() const { return mRepeatTimer; }
    // The frame of value among count frames: value 0 frame 0, a value in
    // (k/count, (k+1)/count] frame k, kept to the frames.
    static int32_t FrameOfValue(double value, int32_t count);

private:
    // The value last answered; 0 when it is not a finite number.
    double AnsweredValue() const;

    int32_t mRepeatTimer = 0;
    double mIncrement = 0.1;
    double mDecrement = -0.1;
};

class CPushPullKnobGauge : public CFrameSetGauge {
public:
    // A travel of a few hundred pixels has no use for more bands.
    static constexpr int32_t kMaxBands = 64;

    struct SBand {
        int32_t top = 0;    // pixels below the travel's top, inclusive
        int32_t bottom = 0;
        float value = 0.0f;
        VRKStr format;      // the help line, of the value times 100
    };

    CPushPullKnobGauge();

    // The travel in panel rows.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The value and the linked messages' receivers.
    void Update() override;
    void DrawNeedles() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // Also repeated while the button is held, so the value follows the
    // pointer.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    const std::vector<SBand>& GetBands() const { return mBands; }
    float GetCurrentValue() const { return mLever.current; }
    int32_t GetTravelTop() const { return mTravelTop; }
    int32_t GetTravelBottom() const { return mTravelBottom; }
    CLeverParts& GetLever() { return mLever; }

protected:
    // The help line of the knob's value: the band's format, or the plain
    // percentage form; with autoMixture the mixture's form.
    std::string ValueLine(const char* plainFormat);
    // The picture of the current value among count frames (count >= 1):
    // with bands the first band of exactly that value (the band count when
    // none is), else (count - 1) × value in single precision, truncated; at
    // least 0, not yet held to the frames.
    int32_t ValueFrame(int32_t count) const;

    std::vector<SBand> mBands;
    bool mHasBands = false;
    CLeverParts mLever;
    int32_t mTravelTop = -1;
    int32_t mTravelBottom = -1;
};

class CMixtureKnobGauge : public CPushPullKnobGauge {
public:
    void ShowHelp(int32_t x, int32_t y) override;
    // Ignored while the automatic mixture setting is on.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
};

class CPrimerKnobGauge : public CPushPullKnobGauge {
public:
    // The primer's fixed address: group 'prim', HARDWARE 7 (the engine's
    // controls), ENGINE 1.
    static constexpr int32_t kPrimerHardware = 7;
    static constexpr int32_t kPrimerEngine = 1;

    int MouseHeld(int32_t, int32_t, int32_t) override { return 0; }
    // One stroke a left-button press; never takes the mouse.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
};

class CFlapsSwitchGauge : public CPushPullKnobGauge {
public:
    void ShowHelp(int32_t x, int32_t y) override;
};

class CVerticalSliderGauge : public CGauge {
public:
    CVerticalSliderGauge();

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void Update() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetHandlePosition() const { return mHandlePosition; }
    float GetCurrentValue() const { return mLever.current; }
    CPackedBitmap& GetHandle() { return mHandle; }

private:
    // range × value × direction, truncated and kept on the panel.
    void PlaceHandle(double value);

    VRKStr mHandleName;
    CPackedBitmap mHandle;
    int32_t mHandleX = 0, mHandleY = 0;
    int32_t mHandlePosition = 0;
    int32_t mRange = 0;
    int32_t mDirection = 1;
    CLeverParts mLever;
};
