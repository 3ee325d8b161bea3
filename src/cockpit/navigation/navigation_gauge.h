#pragma once
// CNavigationGauge ('navg'): the course deviation indicator of a navigation
// receiver. A course card turned by the OBS knob, a localizer needle, an
// optional glide-slope needle, TO, FROM and warning flags. The gauge finds
// its source (a nav radio, or a GPS receiver) by 'radi' or by the selector
// message 'fcs_', hands the source's station and the selected course to the
// vehicle, which computes the indication, and turns the results into frames.
// The selected course is the aircraft system's that answers the OBS message
// ('getd'/'setd' with DATATAG 'obs_', HARDWARE 6), or the GPS receiver's.
//
// CNavGaugeGroup ('ogrp'): no art; "Select OBS" followed by the key 1 or 2
// gives the keyboard focus to the navigation gauge whose unit id 'nav1' or
// 'nav2' names, whose "Increase Value" and "Decrease Value" then turn its OBS.
#include <array>
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/navigation/nav_common.h"
#include "foundation/objects/event_message.h"
#include "shell/controls/key.h"

class CNeedle;
class CPackedBitmap;
class CPackedBitmapSet;
class CRadio;

class CNavigationGauge : public CBitmapGauge {
public:
    // The OBS message's hardware field.
    static constexpr int32_t kObsHardware = 6;
    // Each "Increase Value" or "Decrease Value" key steps the OBS this often.
    static constexpr int32_t kKeySteps = 3;

    CNavigationGauge();
    ~CNavigationGauge() override;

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
    // "Increase Value" and "Decrease Value" while the gauge has the focus.
    int InvokeBinding(CControlEvent& binding) override;
    int InvokeBindingValue(CControlEvent& binding, int32_t value) override;

    virtual void IncreaseCourse();
    virtual void DecreaseCourse();

    int32_t GetCourse() const { return mCourse; }
    CRadio* GetSource() const { return mSource; }
    EventMessage& GetObsMessage() { return mObsMessage; }
    EventMessage& GetSelectorMessage() { return mSelectorMessage; }
    STag GetObsGroup() const { return mObsGroup; }
    // The knob rectangle in panel coordinates (after EndRead).
    int32_t GetKnobLeft() const { return mKnobLeft; }
    int32_t GetKnobTop() const { return mKnobTop; }
    int32_t GetKnobRight() const { return mKnobRight; }
    int32_t GetKnobBottom() const { return mKnobBottom; }
    int32_t GetKnobFrame() const { return mKnobFrame; }
    // What the last draw showed: the localizer and glide-slope frames (-1
    // when not drawn) and the flag at 'ntpl' ('to__', 'from', 'warn' or 0).
    int32_t GetShownLocalizerFrame() const { return mShownLocalizer; }
    int32_t GetShownGlideFrame() const { return mShownGlide; }
    uint32_t GetShownNavFlag() const { return mShownNavFlag; }
    const nav_gauges::SNavIndication& GetIndication() const { return mIndication; }

    // The frame of a needle set of n frames for a deviation: c + c × d with
    // c = (n - 1) / 2, limited to 0 .. n - 1.
    static int32_t DeviationFrame(int32_t frames, double deviation);

private:
    struct SNeedleArt {
        CPackedBitmapSet* set = nullptr;  // the packed-bitmap manager's
        VRKStr name;
        STag tag;
        int32_t x = 0, y = 0;
    };
    struct SFlagArt {
        CPackedBitmap* bitmap = nullptr;  // the packed-bitmap manager's
        VRKStr name;
    };

    // The binding's key is one of the focus keys: its work done.
    bool TakeFocusKey(const CControlEvent& binding);
    bool InKnob(int32_t x, int32_t y) const;
    // One OBS 'setd' with the action, to the OBS message's receiver.
    void SendObsStep(int32_t action);
    void StepKnobFrame(bool forward);
    // Steps the OBS (or a GPS source's course) by the step; the knob turns.
    void TurnKnob(bool up, int32_t step);
    // The flag at a position: the bitmap drawn whole.
    void DrawFlag(const SFlagArt& flag, int32_t x, int32_t y);
    void DrawNeedleFrame(const SNeedleArt& needle, double deviation, int32_t originX, int32_t originY,
        int32_t& shown);

    CNeedle* mCard = nullptr;  // the needle manager's
    STag mCardTag;
    SNeedleArt mLocalizer;
    SNeedleArt mGlide;
    SFlagArt mWarning;
    SFlagArt mTo;
    SFlagArt mFrom;
    int32_t mGlideFlagX = 0, mGlideFlagY = 0;
    int32_t mNavFlagX = 0, mNavFlagY = 0;
    CPackedBitmapSet* mKnobSet = nullptr;  // the packed-bitmap manager's
    VRKStr mKnobName;
    int32_t mKnobLeft = 0, mKnobTop = 0, mKnobRight = 0, mKnobBottom = 0;
    STag mObsGroup;
    EventMessage mObsMessage;
    int32_t mKnobFrame = 0;
    nav_gauges::SKnobRepeat mRepeat;
    int32_t mNeedleFlags = 0;
    int32_t mCourse = 0;
    CRadio* mSource = nullptr;  // the vehicle's
    STag mRadioTag;
    int32_t mRadioNumber = 0;
    int32_t mSelectorFlags = 0;
    EventMessage mSelectorMessage;
    nav_gauges::SNavIndication mIndication;
    int32_t mShownLocalizer = -1;
    int32_t mShownGlide = -1;
    uint32_t mShownNavFlag = 0;
    // The focus manager's bindings of the two keys (null: unbound).
    CControlEvent* mIncreaseBinding = nullptr;
    CControlEvent* mDecreaseBinding = nullptr;
};

class CNavGaugeGroup : public CGauge {
public:
    CNavGaugeGroup();
    ~CNavGaugeGroup() override;

    int ReadTag(STag tag, CStream& stream) override;
    // Finds the two gauges by their unit ids in the panel.
    void Update() override;
    // The sequence's last key: 2 picks the first gauge, 3 the second.
    virtual void SelectGauge(CKeySequence& sequence);
    // The group's sequences select; other bindings act as for every gauge.
    int InvokeBinding(CControlEvent& binding) override;
    int InvokeBindingValue(CControlEvent& binding, int32_t value) override;

    CGauge* GetFirstGauge() const { return mFirst; }
    CGauge* GetSecondGauge() const { return mSecond; }
    STag GetFirstId() const { return mFirstId; }
    STag GetSecondId() const { return mSecondId; }

private:
    // The sequence of the binding when it is one of the group's, else null.
    CKeySequence* SequenceOf(const CControlEvent& binding);

    CGauge* mFirst = nullptr;
    CGauge* mSecond = nullptr;
    std::array<CKeySequence, 2> mSequences;
    STag mFirstId{'nav1'};
    STag mSecondId{'nav2'};
};
