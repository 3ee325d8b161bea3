#pragma once
// CControlStrip: a row of bitmap buttons of one common height on a
// background bitmap, that a toggle button at its end collapses to the
// background and the toggle alone, and expands again.
#include <cstdint>

#include "render/images/packed_bitmap.h"
#include "shell/ui/container.h"
#include "shell/ui/pbg_button.h"

class CControlStrip : public CContainer {
public:
    // 20 x 20, expanded, without a button height.
    CControlStrip();
    ~CControlStrip() override;

    // Adds a button whose every state's images are the button height high,
    // and lays the strip out.
    virtual void AddButton(CPBGButton* button);
    // The toggle's two states: the expanded image (state 0) and the
    // collapsed one (state 1); then adds it.
    virtual void SetToggleBitmaps(const char* collapsedFile, const char* expandedFile);
    virtual void LoadBackground(const char* filename);

    // Buttons are added with AddButton only.
    int AddChild(CComponent* child) override;
    void Draw() override;
    // A single click on the toggle collapses or expands the strip.
    int OnMouseEvent(SComponentEvent& event) override;

    void SetButtonHeight(int32_t height);
    int32_t GetButtonHeight() const { return mButtonHeight; }
    bool IsExpanded() const { return mExpanded != 0; }
    int32_t GetFullWidth() const { return mFullWidth; }
    CPBGButton& GetToggle() { return mToggle; }
    CPackedBitmap& GetBackground() { return mBackground; }

    // Places the visible buttons after the background and the toggle last.
    void Layout();

private:
    CPackedBitmap mBackground;
    CPBGButton mToggle;
    int32_t mFullWidth = 0;
    int32_t mButtonHeight = -1;
    int32_t mExpanded = 1;
};
