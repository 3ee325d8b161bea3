#pragma once
// Bitmap widgets from packed bitmap sets (PBG files): CPBGButton, a button
// with up to five states that a click steps through, each state a set of a
// normal, a pressed and a disabled image; and CPBGCheckBox, a box with
// unchecked and checked images (and their disabled forms).
#include <cstdint>

#include "render/images/packed_bitmap_set.h"
#include "shell/ui/component.h"

class CPBGButton : public CComponent {
public:
    static constexpr int32_t MAX_STATE_COUNT = 5;

    CPBGButton();
    ~CPBGButton() override;

    // Reads the state's set from a PBG file and sizes the button to it.
    void LoadState(const char* filename, int32_t state);
    void SetStateCount(int32_t count);
    void SetState(int32_t state);
    CPackedBitmapSet& GetBitmap(int32_t index);

    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void ReloadBitmaps() override;

    int32_t GetStateCount() const { return mStateCount; }
    int32_t GetState() const { return mState; }
    bool IsPressed() const { return mPressed != 0; }

private:
    CPackedBitmapSet mSets[MAX_STATE_COUNT];
    int32_t mStateCount = 1;
    int32_t mState = 0;
    int32_t mPressed = 0;
};

class CPBGCheckBox : public CComponent {
public:
    CPBGCheckBox();
    ~CPBGCheckBox() override;

    // Reads the set from a PBG file and sizes the box to it.
    void Load(const char* filename);
    void Draw() override;
    // A single click toggles it while enabled.
    int OnMouseEvent(SComponentEvent& event) override;
    void ReloadBitmaps() override;

    bool IsChecked() const { return mChecked != 0; }
    void SetChecked(bool checked) { mChecked = checked ? 1 : 0; }
    CPackedBitmapSet& GetBitmap() { return mSet; }

private:
    CPackedBitmapSet mSet;
    int32_t mChecked = 0;
};
