#pragma once
// CContainer: a component that holds up to 40 child components, gives them
// their surfaces inside its own, keeps itself on the screen within its size
// limits, and passes mouse and focus events down to its children. CDesktop
// is the root container of the screen.
#include <cstdint>

#include "shell/ui/component.h"

class CContainer : public CComponent {
public:
    static constexpr int kMaxChildren = 40;
    static constexpr int32_t kDefaultMinSize = 10;

    CContainer();
    ~CContainer() override;

    // The maximum follows the screen when it should; then its own surface
    // and every child's.
    void UpdateSurface() override;
    // Kept on screen: moved back inside it.
    void SetPosition(int32_t x, int32_t y) override;
    // Within the size limits, and kept on screen.
    void SetSize(int32_t width, int32_t height) override;
    // Its own Draw, then every visible child's Render.
    void Render() override;
    int OnFocusEvent(SComponentEvent& event) override;
    int OnMouseEvent(SComponentEvent& event) override;
    void ReloadAllBitmaps() override;
    // Focus on button-down, a click on button-up over the focused child,
    // drags to the focused child.
    int HandleMouseButton(SComponentEvent& event) override;
    // To the first visible, enabled child under the pointer.
    int HandleMouseMove(SComponentEvent& event) override;
    int HandleFocusEvent(SComponentEvent& event) override;

    // Appends a child (null is ignored); a 41st raises the engine exception
    // "Too many max children!". Returns the child count.
    virtual int AddChild(CComponent* child);
    // Forgets one child, keeping the others in order; the focus goes if it
    // was that child. The child is not deleted; its owner may delete it
    // afterwards. A component that is no child is ignored.
    void RemoveChild(CComponent* child);
    virtual void SetMinSize(int32_t width, int32_t height);
    virtual void SetMaxSize(int32_t width, int32_t height);
    virtual void ResetMaxSize();
    virtual void ResetMinSize();

    // The last visible child that contains the point, or null.
    CComponent* FindChildAt(int32_t x, int32_t y) const;
    void SetChildrenVisible(bool visible);
    void SetChildrenEnabled(bool enabled);
    void SetKeepOnScreen(bool keep) { mKeepOnScreen = keep ? 1 : 0; }
    // The surface set to an explicit rectangle inside a parent surface, then
    // every child's.
    void UpdateSurface(int32_t x, int32_t y, int32_t width, int32_t height, const CDrawSurface* parent);

    int GetChildCount() const { return mChildCount; }
    // Index 0 .. count - 1; null outside.
    CComponent* GetChild(int index) const;
    CComponent* GetFocus() const { return mFocus; }
    int32_t GetMinWidth() const;
    int32_t GetMinHeight() const;
    // The screen's size while the maximum follows the screen, else the
    // maximum set.
    int32_t GetMaxWidth() const;
    int32_t GetMaxHeight() const;

private:
    // Moves x and y back so that the rectangle stays on the screen.
    void KeepOnScreen(int32_t& x, int32_t& y, int32_t width, int32_t height) const;
    void SendFocus(CComponent* child, int32_t kind);

    int32_t mMinWidth = 0;
    int32_t mMinHeight = 0;
    int32_t mMinIsDefault = 1;
    int32_t mMaxWidth = 0;  // set by SetMaxSize; unused while following the screen
    int32_t mMaxHeight = 0;
    int32_t mMaxFollowsScreen = 1;
    int32_t mKeepOnScreen = 1;
    CComponent* mChildren[kMaxChildren] = {};
    int32_t mChildCount = 0;
    CComponent* mFocus = nullptr;
};

// The screen's root container, at (0, 0) and its own parent.
class CDesktop : public CContainer {
public:
    CDesktop();

    // Where the pointer last moved over a floating window (screen pixels).
    void SetLastPointer(int32_t x, int32_t y)
    {
        mLastPointerX = x;
        mLastPointerY = y;
    }
    int32_t GetLastPointerX() const { return mLastPointerX; }
    int32_t GetLastPointerY() const { return mLastPointerY; }

private:
    int32_t mLastPointerX = 0;
    int32_t mLastPointerY = 0;
};

extern CDesktop gDesktop;

// The screen's size in pixels (the frame buffer's).
int32_t screenWidth();
int32_t screenHeight();
