/*
 * Passes mouse and focus events from a container to its direct children and keeps its position and
 * size within limits. HandleMouseButton picks the focused child, converts the coordinates and
 * calls the child's handler; a child that is itself a container repeats this one level down. The
 * container's own OnMouseEvent runs afterwards. mFocus is chosen on button-down and kept for the
 * drags and releases that follow. Children are held by pointer and not owned.
 */
#include "shell/ui/container.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "render/video/frame_buffer.h"

CDesktop gDesktop;

int32_t screenWidth()
{
    return gFrameBuffer.xSize;
}

int32_t screenHeight()
{
    return gFrameBuffer.ySize;
}

CContainer::CContainer() = default;

CContainer::~CContainer() = default;

int32_t CContainer::GetMinWidth() const
{
    return mMinIsDefault ? kDefaultMinSize : mMinWidth;
}

int32_t CContainer::GetMinHeight() const
{
    return mMinIsDefault ? kDefaultMinSize : mMinHeight;
}

int32_t CContainer::GetMaxWidth() const
{
    return mMaxFollowsScreen ? screenWidth() : mMaxWidth;
}

int32_t CContainer::GetMaxHeight() const
{
    return mMaxFollowsScreen ? screenHeight() : mMaxHeight;
}

CComponent* CContainer::GetChild(int index) const
{
    if (index < 0 || index >= mChildCount) return nullptr;
    return mChildren[index];
}

// Its own surface comes first because the children's are placed inside it and clipped by it.
void CContainer::UpdateSurface()
{
    CComponent::UpdateSurface();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->UpdateSurface();
}

void CContainer::UpdateSurface(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent)
{
    setRect(x, y, width, height, parent);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->UpdateSurface();
}

void CContainer::KeepOnScreen(int32_t& x, int32_t& y, int32_t width, int32_t height) const
{
    if (!mKeepOnScreen) return;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // The far edge stops one pixel short: on a 640-pixel screen, a width of 100 at x 600 moves to
    // 539. This runs after the test for negative values, so a rectangle as wide as the screen ends
    // at -1.
    if (x + width >= screenWidth()) x = screenWidth() - width - 1;
    if (y + height >= screenHeight()) y = screenHeight() - height - 1;
}

void CContainer::SetPosition(int32_t x, int32_t y)
{
    KeepOnScreen(x, y, width(), height());
    CComponent::SetPosition(x, y);
}

void CContainer::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, GetMinWidth());
    height = std::max(height, GetMinHeight());
    // The maximum is applied last, so it wins over a larger minimum. The 1 taken off leaves the
    // room KeepOnScreen needs: on a 640-pixel screen the width is at most 639, which fits at x 0.
    width = std::min(width, GetMaxWidth() - 1);
    height = std::min(height, GetMaxHeight() - 1);
    int32_t x = mX;
    int32_t y = mY;
    if (mKeepOnScreen && (x + width >= screenWidth() || y + height >= screenHeight())) {
        KeepOnScreen(x, y, width, height);
        mX = x;
        mY = y;
    }
    CComponent::SetSize(width, height);
}

void CContainer::Render()
{
    Draw();
    for (int i = 0; i < mChildCount; ++i) {
        if (mChildren[i]->IsVisible()) mChildren[i]->Render();
    }
}

int CContainer::OnFocusEvent(SComponentEvent&)
{
    return 0;
}

int CContainer::OnMouseEvent(SComponentEvent&)
{
    return 0;
}

void CContainer::ReloadAllBitmaps()
{
    ReloadBitmaps();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ReloadAllBitmaps();
}

// The child hears of the change first, then the container, through the same event. Callers set
// mFocus beforehand, so handlers already find the new state in GetFocus.
void CContainer::SendFocus(CComponent* child, int32_t kind)
{
    SComponentEvent focus;
    focus.SetFocus(child, kind);
    child->HandleFocusEvent(focus);
    OnFocusEvent(focus);
}

int CContainer::HandleMouseButton(SComponentEvent& event)
{
    SComponentEvent built;
    if ((event.kind & kMouseButtonDown) && event.HasButton()) {
        if (mFocus) {
            CComponent* previous = mFocus;
            mFocus = nullptr;
            SendFocus(previous, kFocusLost);
        }
        // The first match in child order takes the focus. If none matches, mFocus stays null and
        // only the container's OnMouseEvent gets the press.
        for (int i = 0; i < mChildCount; ++i) {
            CComponent* child = mChildren[i];
            if (child->IsVisible() && child->Contains(event.x, event.y) && child->IsEnabled()) {
                mFocus = child;
                SendFocus(child, kFocusGained);
                break;
            }
        }
        built.Set(mFocus, kMouseButtonDown, event.time, event.buttons, event.x, event.y, event.count);
    } else if ((event.kind & kMouseButtonUp) && event.HasButton()) {
        if (mFocus && mFocus->IsVisible() && mFocus->Contains(event.x, event.y)) {
            SComponentEvent click;
            click.Set(mFocus, kMouseClick, event.time, event.buttons, event.x, event.y, event.count);
            // The click precedes the button-up and goes straight to OnMouseEvent, of the child and
            // then of the container; CControlStrip relies on the second call to notice its toggle.
            mFocus->OnMouseEvent(click);
            OnMouseEvent(click);
        }
        built.Set(mFocus, kMouseButtonUp, event.time, event.buttons, event.x, event.y, event.count);
    } else if ((event.kind & kMouseDrag) && event.HasButton()) {
        built.Set(mFocus, kMouseDrag, event.time, event.buttons, event.x, event.y, event.count);
    } else {
        return 0;
    }
    // A handler above may have taken the focus away meanwhile.
    if (CComponent* target = built.target; target && target == mFocus) {
        // A point at x 50 in the container becomes 20 for a child at x 30.
        built.x = target->ToLocalX(built.x);
        built.y = target->ToLocalY(built.y);
        target->HandleMouseButton(built);
    }
    return OnMouseEvent(built);
}

int CContainer::HandleMouseMove(SComponentEvent& event)
{
    CComponent* under = nullptr;
    for (int i = 0; i < mChildCount; ++i) {
        CComponent* child = mChildren[i];
        if (child->IsVisible() && child->IsEnabled() && child->Contains(event.x, event.y)) {
            under = child;
            break;
        }
    }
    SComponentEvent built;
    built.Set(under, kMouseMove, event.time, event.buttons, event.x, event.y, event.count);
    if (under) {
        built.x = under->ToLocalX(built.x);
        built.y = under->ToLocalY(built.y);
        under->HandleMouseMove(built);
    }
    // Runs with a null target too, when no child is under the pointer.
    return OnMouseEvent(built);
}

int CContainer::HandleFocusEvent(SComponentEvent& event)
{
    return OnFocusEvent(event);
}

int CContainer::AddChild(CComponent* child)
{
    if (!child) return mChildCount;
    // Checked before the limit, so adding a child again to a full container raises nothing.
    for (int i = 0; i < mChildCount; ++i) {
        if (mChildren[i] == child) return mChildCount;
    }
    if (mChildCount >= kMaxChildren) VRK_RAISE("Too many max children!", gMsgUnexpectedError);
    mChildren[mChildCount++] = child;
    child->SetParent(this);
    UpdateSurface();
    return mChildCount;
}

void CContainer::RemoveChild(CComponent* child)
{
    if (!child) return;
    for (int i = 0; i < mChildCount; ++i) {
        if (mChildren[i] != child) continue;
        // Closes the gap: removing B from A, B, C, D leaves A, C, D and a null fourth slot. No
        // focus-lost event is sent.
        for (int j = i + 1; j < mChildCount; ++j) mChildren[j - 1] = mChildren[j];
        mChildren[--mChildCount] = nullptr;
        if (mFocus == child) mFocus = nullptr;
        return;
    }
}

// Takes effect at the next SetSize; the current size is left alone.
void CContainer::SetMinSize(int32_t width, int32_t height)
{
    mMinIsDefault = 0;
    mMinWidth = std::max(width, 1);
    mMinHeight = std::max(height, 1);
}

// SetSize stays one below this limit: a maximum of 200 allows a width of 199.
void CContainer::SetMaxSize(int32_t width, int32_t height)
{
    mMaxFollowsScreen = 0;
    mMaxWidth = std::min(width, screenWidth() - 1);
    mMaxHeight = std::min(height, screenHeight() - 1);
}

void CContainer::ResetMaxSize()
{
    mMaxFollowsScreen = 1;
}

void CContainer::ResetMinSize()
{
    mMinIsDefault = 1;
    mMinWidth = kDefaultMinSize;
    mMinHeight = kDefaultMinSize;
}

// Searches backwards, so of overlapping children it gives the one Render draws last. Disabled
// children count too.
CComponent* CContainer::FindChildAt(int32_t x, int32_t y) const
{
    for (int i = mChildCount - 1; i >= 0; --i) {
        if (mChildren[i]->IsVisible() && mChildren[i]->Contains(x, y)) return mChildren[i];
    }
    return nullptr;
}

void CContainer::SetChildrenVisible(bool visible)
{
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->SetVisible(visible);
}

void CContainer::SetChildrenEnabled(bool enabled)
{
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->SetEnabled(enabled);
}

// The root is its own parent, so a walk up GetParent does not end in null here.
CDesktop::CDesktop()
{
    // At (0, 0), which the constructors left; the screen may not exist yet.
    mParent = this;
}
