/*
 * Gives screen elements a position, a size and default event handling. The position is kept here
 * and the size in the underlying surface; each move, resize or change of parent goes through
 * UpdateSurface, which passes both on with the parent's surface. Mouse buttons and moves both
 * arrive at OnMouseEvent and focus events at OnFocusEvent, where the defaults return 0, so a
 * derived class can override just those two.
 */
#include "shell/ui/component.h"

#include "foundation/errors/vrk_exception.h"
#include "shell/ui/container.h"

void SComponentEvent::Set(CComponent* eventTarget, int32_t eventKind, float eventTime, int32_t eventButtons,
    int32_t eventX, int32_t eventY, int32_t eventCount)
{
    target = eventTarget;
    kind = eventKind;
    time = eventTime;
    buttons = eventButtons;
    x = eventX;
    y = eventY;
    count = eventCount;
}

void SComponentEvent::SetFocus(CComponent* eventTarget, int32_t eventKind)
{
    // Clearing first keeps the time, buttons and coordinates of an earlier event from surviving in
    // a reused object.
    Clear();
    target = eventTarget;
    kind = eventKind;
}

void SComponentEvent::Clear()
{
    *this = SComponentEvent();
}

CComponent::CComponent() = default;

CComponent::~CComponent() = default;

const CDrawSurface* CComponent::ParentSurface() const
{
    // The desktop is its own parent and lies in the screen.
    if (!mParent || static_cast<const CComponent*>(mParent) == this) return nullptr;
    return mParent;
}

void CComponent::UpdateSurface()
{
    setRect(mX, mY, width(), height(), ParentSurface());
}

void CComponent::SetPosition(int32_t x, int32_t y)
{
    mX = x;
    mY = y;
    UpdateSurface();
}

void CComponent::SetSize(int32_t width, int32_t height)
{
    // The new size must be set first, because UpdateSurface reads width() and height() back.
    setRect(mX, mY, width, height, ParentSurface());
    UpdateSurface();
}

void CComponent::Reserved1() { }

void CComponent::Reserved2() { }

void CComponent::Draw() { }

void CComponent::Render()
{
    Draw();
}

int CComponent::OnFocusEvent(SComponentEvent&)
{
    return 0;
}

int CComponent::OnMouseEvent(SComponentEvent&)
{
    return 0;
}

void CComponent::ReloadBitmaps() { }

void CComponent::ReloadAllBitmaps() { }

int CComponent::HandleMouseButton(SComponentEvent& event)
{
    return OnMouseEvent(event);
}

int CComponent::HandleMouseMove(SComponentEvent& event)
{
    return OnMouseEvent(event);
}

int CComponent::HandleFocusEvent(SComponentEvent& event)
{
    return OnFocusEvent(event);
}

void CComponent::SetParent(CContainer* parent)
{
    // Null is refused, so this call cannot detach a component from its parent.
    if (!parent) VRK_RAISE("ERROR: CComponent::parent == NULL.", gMsgUnexpectedError);
    mParent = parent;
    UpdateSurface();
}

bool CComponent::Contains(int32_t x, int32_t y) const
{
    // At x 10 with width 5, columns 10 to 14 hit and 15 misses; a zero width never hits.
    return x >= mX && x <= mX + width() - 1 && y >= mY && y <= mY + height() - 1;
}

void CComponent::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mX = left;
    mY = top;
    setRect(left, top, right - left, bottom - top, ParentSurface());
    UpdateSurface();
}

void CComponent::GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = mX;
    y = mY;
    width = this->width();
    height = this->height();
}
