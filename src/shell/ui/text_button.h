#pragma once
// Buttons drawn without bitmaps: CInvisibleButton, a clickable rectangle
// its owner polls, and CTextButton, a grey bevelled button with a caption.
#include <cstdint>

#include "shell/ui/component.h"

class CInvisibleButton : public CComponent {
public:
    CInvisibleButton();

    // Gained writes 1, lost 0 into the owner's focus flag (the user word).
    int OnFocusEvent(SComponentEvent& event) override;
    // Tracks hover and pressed, and sets clicked on a single click.
    int OnMouseEvent(SComponentEvent& event) override;

    // The owner's int that reflects the focus.
    void SetFocusFlag(int32_t* flag) { SetUserWord(flag); }
    bool IsClicked() const { return mClicked != 0; }
    void ClearClicked() { mClicked = 0; }
    bool IsHovered() const { return mHover != 0; }
    bool IsPressed() const { return mPressed != 0; }

private:
    int32_t mClicked = 0;
    int32_t mHover = 0;
    int32_t mPressed = 0;
};

class CTextButton : public CInvisibleButton {
public:
    static constexpr int kCaptionSize = 256;

    CTextButton();
    void Draw() override;

    // Copies at most 255 characters.
    void SetCaption(const char* caption);
    const char* GetCaption() const { return mCaption; }

private:
    char mCaption[kCaptionSize] = {};
};
