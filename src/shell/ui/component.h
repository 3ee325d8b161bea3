#pragma once
// The in-simulation UI toolkit's component: a rectangle of the frame buffer
// with its own draw surface, placed relative to its parent container, that
// draws itself and takes mouse and focus events. SComponentEvent is the
// event that travels down the tree.
#include <cstdint>

#include "render/draw2d/draw_surface.h"

class CComponent;
class CContainer;

// Kinds of mouse events (bits).
inline constexpr int32_t kMouseClick = 1;
inline constexpr int32_t kMouseButtonDown = 2;
inline constexpr int32_t kMouseButtonUp = 4;
inline constexpr int32_t kMouseDrag = 8; // moved with a button held
inline constexpr int32_t kMouseReset = 32;
inline constexpr int32_t kMouseMove = 64;
// Kinds of focus events.
inline constexpr int32_t kFocusGained = 1;
inline constexpr int32_t kFocusLost = 2;
// Mouse buttons (bits).
inline constexpr int32_t kMouseButtons = 7;

struct SComponentEvent {
    CComponent* target = nullptr; // the component the event is meant for
    int32_t kind = 0;
    int32_t count = 0; // clicks: 1 single, 2 double
    int32_t x = 0;     // relative to the component that receives the event
    int32_t y = 0;
    int32_t buttons = 0;
    float time = 0.0f; // situation milliseconds

    void Set(CComponent* eventTarget, int32_t eventKind, float eventTime, int32_t eventButtons, int32_t eventX,
        int32_t eventY, int32_t eventCount);
    // A focus event: target and kind, the rest 0.
    void SetFocus(CComponent* eventTarget, int32_t eventKind);
    void Clear();
    bool HasButton() const { return (buttons & kMouseButtons) != 0; }
    bool IsSingleClick() const { return (kind & kMouseClick) && count == 1 && HasButton(); }
};

class CComponent : public CDrawSurface {
public:
    // Enabled and visible, without a parent.
    CComponent();
    virtual ~CComponent();
    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent&) = delete;

    // The surface becomes the component's rectangle inside the parent's
    // surface (the screen without a parent), clipped by it.
    virtual void UpdateSurface();
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void SetSize(int32_t width, int32_t height);
    // Two operations no toolkit class gives a body.
    virtual void Reserved1();
    virtual void Reserved2();
    virtual void Draw();
    virtual void Render();
    // 0: not handled.
    virtual int OnFocusEvent(SComponentEvent& event);
    virtual int OnMouseEvent(SComponentEvent& event);
    // Bitmap widgets read their images again (after a palette change).
    virtual void ReloadBitmaps();
    virtual void ReloadAllBitmaps();
    virtual int HandleMouseButton(SComponentEvent& event);
    virtual int HandleMouseMove(SComponentEvent& event);
    virtual int HandleFocusEvent(SComponentEvent& event);

    // Raises the engine exception for a null parent.
    void SetParent(CContainer* parent);
    CContainer* GetParent() const { return mParent; }
    // The point (in the parent's coordinates) lies inside the component.
    bool Contains(int32_t x, int32_t y) const;
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    bool IsVisible() const { return mVisible != 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // A parent-relative coordinate made relative to the component.
    int32_t ToLocalX(int32_t x) const { return x - mX; }
    int32_t ToLocalY(int32_t y) const { return y - mY; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    void* GetUserWord() const { return mUserWord; }
    void SetUserWord(void* word) { mUserWord = word; }

protected:
    // The surface the component lies in: its parent's, null for the screen.
    const CDrawSurface* ParentSurface() const;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mEnabled = 1;
    int32_t mVisible = 1;
    void* mUserWord = nullptr;
    CContainer* mParent = nullptr;
};
