#pragma once
// The switch gauges: a picture of one frame per position whose position
// stands for a subsystem's value. The pilot's press asks the subsystem for a
// new value through the gauge's message; the gauge then follows what the
// subsystem reports in its change notices ('chan'), so a switch also moves
// when a key, another gauge or the simulation changes the value.
//
//   'swit' CSimpleSwitchGauge       1 to 8 integer positions, stepped by a
//                                   press on one half; optional spring-back
//   'fswi' CSimpleFloatSwitchGauge  the same with float values
//   'tswi' CTurnSwitchGauge         rotary, 1 to 32 positions, left button
//                                   down, right button up
//   'dswi' CDualSwitchGauge         three positions over two messages, the
//                                   first end sets the first, the last end
//                                   the second
//
// The halves of a gauge: a point at or above (y + height / 2) - in screen
// rows, so at most that row - is on the upper half, below it on the lower;
// the same with x and width gives the left and right half.
#include <cstdint>

#include "cockpit/switches/frame_set_gauge.h"

class CMouseCursor;

// What the simple and dual switches share: two cursors (over the upper or
// left half and over the lower or right half), the texts of the positions
// shown in the help box and the orientation that splits the gauge.
class CCursorSwitchGauge : public CFrameSetGauge {
public:
    static constexpr int32_t kMaxTexts = 8;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The lower cursor over the stepping-down half, else the upper one.
    int MouseOver(int32_t x, int32_t y) override;
    // The help text and the current position's text.
    void ShowHelp(int32_t x, int32_t y) override;

    int32_t GetIndex() const { return mIndex; }
    int32_t GetOrientation() const { return mOrientation; }
    const VRKStr& GetPositionText(int32_t position) const { return mTexts[position]; }
    CMouseCursor* GetUpperCursor() const { return mUpperCursor; }
    CMouseCursor* GetLowerCursor() const { return mLowerCursor; }

protected:
    // Orientation 1: the lower half; 2: the right half. Any other
    // orientation has no stepping-down half.
    bool IsOnLowerHalf(int32_t y) const { return y > mY + mHeight / 2; }
    bool IsOnRightHalf(int32_t x) const { return x > mX + mWidth / 2; }
    virtual bool IsSteppingDown(int32_t x, int32_t y) const;
    virtual int32_t GetPositionCount() const = 0;

    VRKStr mUpperCursorName, mLowerCursorName;
    CMouseCursor* mUpperCursor = nullptr;
    CMouseCursor* mLowerCursor = nullptr;
    VRKStr mTexts[kMaxTexts];
    int32_t mOrientation = 1;
    int32_t mIndex = 0;
};

class CSimpleSwitchGauge : public CCursorSwitchGauge {
public:
    static constexpr int32_t kMaxPositions = 8;
    // Flag bits: spring back from the last position ('mmnt'), from the
    // first ('mntO').
    static constexpr int32_t kSpringFromLast = 1;
    static constexpr int32_t kSpringFromFirst = 2;

    CSimpleSwitchGauge();

    // The index kept to the positions.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // Follows the value the subsystem answers.
    void RequestData() override;
    // The frame of the position, then the re-read after a press.
    void DrawNeedles() override;
    // A held button does not repeat the press.
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    // The spring-back of the end positions.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetPositionCount() const override { return mCount; }
    double GetPositionValue(int32_t position) const { return mValues[position]; }
    int32_t GetOrder() const { return mOrder; }
    int32_t GetSwitchFlags() const { return mSwitchFlags; }
    bool IsRereadPending() const { return mRereadPending; }

protected:
    // The value a message reports, and the set of a position's value.
    virtual double ReportedValue(const EventMessage& message) const { return messageInteger(message); }
    virtual void SetPositionValue(int32_t position) { SetIntByConnection(static_cast<int32_t>(mValues[position])); }
    // The first position holding the value, -1 when none does.
    int32_t FindPosition(double value) const;
    // One step from the index toward the stepping-down or the stepping-up
    // side; -1 when that is past an end.
    int32_t StepTarget(bool down) const;
    // The value of the target (of the index when the target is -1) set when
    // the subsystem reports another; true when it was set.
    bool SetTargetValue(int32_t target);
    // Reads 'stat': a clamped count and that many values.
    void ReadValues(CStream& stream);
    virtual double ReadPositionValue(CStream& stream);
    // A notice of the gauge's own message as the subsystem would send it.
    void NotifySelf();

    VRKStr mRisingSound, mFallingSound;
    int32_t mCount = 2;
    double mValues[kMaxPositions] = { 0.0, 1.0 };
    int32_t mOrder = 1;
    int32_t mSwitchFlags = 0;
    // The value changed by the mouse: the next frame reads it again.
    bool mRereadPending = false;
};

// Float positions sent as reals; it moves only while its message has a
// receiver, and springs back only from the last position.
class CSimpleFloatSwitchGauge : public CSimpleSwitchGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

protected:
    double ReportedValue(const EventMessage& message) const override { return messageNumber(message); }
    void SetPositionValue(int32_t position) override { SetRealByConnection(mValues[position]); }
    double ReadPositionValue(CStream& stream) override;
};

class CTurnSwitchGauge : public CFrameSetGauge {
public:
    static constexpr int32_t kMaxPositions = 32;

    CTurnSwitchGauge();

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    // The set takes the brightness given.
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetIndex() const { return mIndex; }
    int32_t GetPositionCount() const { return mCount; }

private:
    VRKStr mDownSound, mUpSound;
    int32_t mCount = 2;
    int32_t mValues[kMaxPositions] = { 0, 1 };
    VRKStr mTexts[kMaxPositions];
    int32_t mIndex = 0;
};

class CDualSwitchGauge : public CCursorSwitchGauge {
public:
    static constexpr int32_t kMaxPositions = 8;

    CDualSwitchGauge();

    // The index starts at the default position when the panel gives one (a
    // spring-loaded switch whose default is 0 at 1), else in the middle.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // Both messages ask their subsystems again.
    void RequestData() override;
    void DrawNeedles() override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // While held, the value of the end pressed is sent again each poll.
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;

    int32_t GetPositionCount() const override { return mCount; }
    int32_t GetDefaultPosition() const { return mDefault; }
    bool IsSpringLoaded() const { return mSpringLoaded; }
    EventMessage& GetFirstMessage() { return mFirst; }
    EventMessage& GetSecondMessage() { return mSecond; }

private:
    // A one-argument set when the message has a receiver.
    static void SetMessage(EventMessage& message, int32_t value);

    EventMessage mFirst;
    EventMessage mSecond;
    VRKStr mFirstEndSound, mLastEndSound;
    int32_t mCount = 3;
    int32_t mDefault = 0;
    bool mDefaultGiven = false;
    bool mSpringLoaded = false;
    // The press is setting the messages.
    bool mSetting = false;
};
