#pragma once
// The first King autopilot face ('atop'): six buttons (ALT, HDG, NAV, APR,
// BC, ENGA), each a rectangle in panel coordinates with a lamp picture and
// the tag of the group its mode answers under, and a pitch rocker 'updn'
// that bumps the pitch of two targets by 500. The face talks to the
// autopilot only by messages to those groups: it asks for the modes when it
// is read, follows their 'chan' notices, and toggles a mode at a button's
// release. A command goes out only when an autopilot panel answers its group.
#include <array>
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"

class CMouseCursor;

class CBasicKingAutopilotGauge : public CBitmapGauge {
public:
    enum EButton { kAlt, kHdg, kNav, kApr, kBc, kEnga, kButtonCount };
    // The state word: per button an on bit (2 b) and a pressed bit (2 b +
    // 1); then the rocker's halves.
    static constexpr uint32_t kUpperPressed = 1u << 12;
    static constexpr uint32_t kLowerPressed = 1u << 13;
    static constexpr int32_t kPitchBump = 500;

    CBasicKingAutopilotGauge();
    ~CBasicKingAutopilotGauge() override;

    int ReadTag(STag tag, CStream& stream) override;
    // Asks the ALT group for its mode and then its answerer for the others;
    // loads the pictures and cursors.
    int EndRead() override;
    // A 'chan' of a button's group sets its on bit.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    // Every button released on toggles its mode; then nothing is pressed.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int MouseOver(int32_t x, int32_t y) override;
    void CollectArtFiles(StringList& files) override;

    uint32_t GetState() const { return mState; }
    static constexpr uint32_t OnBit(int button) { return 1u << (2 * button); }
    static constexpr uint32_t PressedBit(int button) { return 1u << (2 * button + 1); }

    struct SRect {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool Contains(int32_t x, int32_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    };
    struct SButton {
        SRect rect;
        VRKStr lampName;
        CPackedBitmap lamp;
        STag target;
    };
    const SButton& GetButton(int index) const { return mButtons[static_cast<size_t>(index)]; }

private:
    SRect ReadRect(CStream& stream);
    // 'setd' of the value to the group, when an autopilot panel answers it.
    void Command(STag group, int32_t value);
    int ButtonAt(int32_t x, int32_t y) const;

    std::array<SButton, kButtonCount> mButtons;
    SRect mRocker;
    bool mHasRocker = false;
    VRKStr mRockerName;
    CPackedBitmapSet mRockerFrames;
    STag mTargetA, mTargetB;
    VRKStr mUpperCursorName, mLowerCursorName;
    CMouseCursor* mUpperCursor = nullptr;  // owned by the cursor manager
    CMouseCursor* mLowerCursor = nullptr;
    uint32_t mState = 0;
};
