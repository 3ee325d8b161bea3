/*
 * Lays out buttons in a row and switches between the full row and a collapsed one. SetButtonHeight
 * must come before AddButton, and a button's images must be loaded by then, because their height
 * is checked. Layout assigns the positions and recomputes mFullWidth; a click on the toggle flips
 * mExpanded, changes which children are visible and lays out again.
 */
#include "shell/ui/control_strip.h"

#include "platform/assertion.h"

CControlStrip::CControlStrip()
{
    SetSize(20, 20);
}

CControlStrip::~CControlStrip()
{
    mBackground.free();
}

void CControlStrip::AddButton(CPBGButton* button)
{
    const int32_t buttonHeight = mButtonHeight;
    VRK_ASSERT(buttonHeight > 0);
    CPBGButton& component = *button;
    for (int32_t i = 0; i < component.GetStateCount(); ++i) {
        const int32_t height = component.GetBitmap(i).commonYSize();
        if (height <= 0 || height != buttonHeight) {
            platform::assertionFailed("component.GetBitmap(i).getYSize() == buttonHeight", __FILE__, __LINE__);
        }
    }
    // Called by its qualified name because this class's own AddChild only asserts.
    CContainer::AddChild(button);
    Layout();
}

void CControlStrip::SetToggleBitmaps(const char* collapsedFile, const char* expandedFile)
{
    mToggle.SetStateCount(2);
    mToggle.LoadState(expandedFile, 0);
    mToggle.LoadState(collapsedFile, 1);
    AddButton(&mToggle);
}

void CControlStrip::LoadBackground(const char* filename)
{
    VRK_ASSERT(filename != NULL);
    mBackground.loadPBM(filename, true);
}

int CControlStrip::AddChild(CComponent*)
{
    platform::assertionFailed("CControlStrip::AddChild - use AddButton", __FILE__, __LINE__);
}

void CControlStrip::Draw()
{
    drawBitmap(0, 0, mBackground);
}

int CControlStrip::OnMouseEvent(SComponentEvent& event)
{
    const int result = CContainer::OnMouseEvent(event);
    if (event.target != &mToggle || !event.IsSingleClick()) return result;
    // The toggle has already stepped its own state for this click, which keeps its image matching
    // mExpanded.
    mExpanded = !mExpanded;
    const int32_t collapsedWidth = mBackground.width() + mToggle.width();
    SetSize(mExpanded ? mFullWidth : collapsedWidth, height());
    SetChildrenVisible(mExpanded != 0);
    // SetChildrenVisible hid the toggle too, and hidden it could not be clicked to expand the
    // strip.
    if (!mExpanded) mToggle.SetVisible(true);
    Layout();
    return result;
}

void CControlStrip::SetButtonHeight(int32_t height)
{
    VRK_ASSERT(height > 0);
    mButtonHeight = height;
    SetSize(width(), height);
}

void CControlStrip::Layout()
{
    // With a background of 30, two visible buttons of 20 and a toggle of 12, the buttons go to 30
    // and 50, the toggle to 70, and mFullWidth becomes 82.
    int32_t x = mBackground.width();
    for (int i = 0; i < GetChildCount(); ++i) {
        CComponent* child = GetChild(i);
        if (!child->IsVisible() || child == &mToggle) continue;
        child->SetPosition(x, 0);
        x += child->width();
    }
    mToggle.SetPosition(x, 0);
    x += mToggle.width();
    mFullWidth = x;
    if (mExpanded) SetSize(mFullWidth, height());
}
