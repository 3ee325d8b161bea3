#pragma once
// CFloatingWindow: the base of every window that floats over the running
// simulation's picture (camera and map views, information windows, popup
// menus and the menu bar, cockpit and instrument windows). It is an event
// handler, which the situation's window manager drives with the mouse, and a
// container, which passes mouse and focus events down to its children. It
// draws itself straight into the frame buffer: a tiled title bar, a close
// box, a two-pixel border and a size grip, then its children. Its key
// bindings act only while it is the active window.
#include "foundation/objects/event_message.h"
#include "foundation/streams/tag.h"
#include "render/draw2d/draw2d.h"
#include "shell/ui/container.h"

#include <cstdint>

class CControlManager;
class CMouseCursor;
class CPackedBitmap;
class CPackedBitmapSet;
class CPopupMenu;
class StringList;

class CFloatingWindow : public CEventHandler, public CContainer {
public:
    // Hit-test zones.
    enum EZone : int32_t {
        kZoneOutside = 0,
        kZoneClient = 1,
        kZoneTitle = 2,
        kZoneCloseBox = 3,
        kZoneSizeGrip = 4,
        kZoneRightEdge = 5,
        kZoneLeftEdge = 6,
        kZoneBottomEdge = 7,
    };
    // Frame flag bits.
    static constexpr uint32_t kClosePressed = 1;
    static constexpr uint32_t kShowTitle = 2;
    static constexpr uint32_t kShowClose = 4;
    static constexpr uint32_t kShowGrip = 8;
    static constexpr uint32_t kShowBorder = 16;
    static constexpr uint32_t kDefaultFrame = kShowTitle | kShowClose | kShowGrip | kShowBorder;
    // OnMouseUp's answers that ask the window manager to close the window
    // (and delete it) or only to remove it.
    static constexpr int kCloseRequest = 3;
    static constexpr int kRemoveRequest = 8;
    // The band along each edge that resizes the window.
    static constexpr int32_t kEdgeBand = 8;

    explicit CFloatingWindow(STag tag);
    // At (x, y); the size no larger than the screen less one pixel.
    CFloatingWindow(int32_t x, int32_t y, int32_t width, int32_t height, STag tag);
    ~CFloatingWindow() override;
    CFloatingWindow(const CFloatingWindow&) = delete;
    CFloatingWindow& operator=(const CFloatingWindow&) = delete;

    // An owned popup menu reports the chosen item here.
    virtual void OnMenuChoice(CPopupMenu* menu, int32_t itemIndex);
    // The zone pressed, or 0; the window goes into handler for every zone but
    // the client area (the manager reads it only for a non-zero answer).
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    // 1 when it asked for a cursor.
    int OnMouseMove(int32_t x, int32_t y) override;
    // The zone under the release point.
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    // Windows take no control values.
    int InvokeBindingValue(CControlEvent& binding, int32_t value) override;
    // The frame, then the children, over the whole screen.
    virtual void DrawWindow();
    virtual void Draw3DView() {}
    virtual int IsWindowVisible() { return 1; }
    virtual int Has3DView() { return 0; }
    virtual int HitTest(int32_t x, int32_t y);
    virtual void OnDoubleClick(int32_t /*zone*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual int WantsAutoPlacement() { return 1; }
    virtual int32_t GetUserValue() { return mUserValue; }
    virtual void SetUserValue(int32_t value) { mUserValue = value; }
    // Keeps the size within its limits and the screen, and the window on it.
    virtual void ClampGeometry();
    virtual void SetActive(int32_t on);
    virtual void CopyPlacement(CFloatingWindow* other);
    virtual void WindowHook1(int32_t /*argument*/) {}
    virtual void WindowHook2(int32_t /*argument*/) {}
    virtual void OnClose() {}
    virtual int SnapsToFourPixels() { return 0; }
    virtual int IsReducedView() { return 0; }
    virtual void FillBackground(int red, int green, int blue);
    virtual void ClearBackground() { FillBackground(0, 0, 0); }
    // Drawing over the whole screen: the viewport is saved and set to the
    // screen, and restored afterwards.
    virtual void BeginScreenDraw();
    virtual void EndScreenDraw();

    // 1, 2 or 4 for the lowest known button of the mask; a mask without one
    // is an internal failure and gives 0.
    static int32_t ButtonFlag(int32_t buttons);
    // Loads the shared frame bitmaps "titlebar.pbm", "sizebox.pbm" and
    // "closebox.pbg" from the art folder (the situation, once).
    static void LoadWindowBitmaps();
    // Forgets them (shut-down and the tests).
    static void ReleaseWindowBitmaps();
    // The three frame bitmaps with their companion files.
    static void AddWindowArtFiles(StringList& files);
    static const CPackedBitmap* TitleBitmap();
    static const CPackedBitmap* GripBitmap();
    static CPackedBitmapSet* CloseBoxBitmaps();

    bool IsActive() const { return mActive != 0; }
    bool IsResizable() const { return mResizable != 0; }
    bool IsMovable() const { return mMovable != 0; }
    void SetResizable(bool on) { mResizable = on ? 1 : 0; }
    void SetMovable(bool on) { mMovable = on ? 1 : 0; }
    uint32_t GetFrameFlags() const { return mFrameFlags; }
    void SetFrameFlags(uint32_t flags) { mFrameFlags = flags; }
    const char* GetWindowTag() const { return mTag; }
    CControlManager* GetControls() const { return mControls; }
    uint32_t GetLastPressTime() const { return mLastPressTime; }
    int32_t GetLastPressZone() const { return mLastPressZone; }
    // Places the window without keeping it on the screen (the manager's
    // moves, the menus under their titles).
    void PlaceAt(int32_t x, int32_t y);

protected:
    // Height of the title band, and the close box's and the grip's sizes:
    // those of the shared bitmaps, 0 while they are not loaded.
    static int32_t TitleHeight();
    static int32_t CloseWidth();
    static int32_t CloseHeight();
    static int32_t GripWidth();
    static int32_t GripHeight();

    // A mouse event to the container part, with coordinates made relative
    // to the window's surface.
    void SendComponentEvent(int32_t kind, int32_t buttons, int32_t x, int32_t y, int32_t count);

    CMouseCursor* mMoveCursor = nullptr;
    CMouseCursor* mSizeHCursor = nullptr;
    CMouseCursor* mSizeVCursor = nullptr;
    CMouseCursor* mSizeHVCursor = nullptr;
    CMouseCursor* mFingerCursor = nullptr;
    int32_t mActive = 0;
    int32_t mResizable = 1;
    int32_t mUserValue = 0;
    int32_t mMovable = 1;
    uint32_t mFrameFlags = kDefaultFrame;
    char mTag[5] = {};
    uint32_t mLastPressTime = 0;
    int32_t mLastPressZone = 0;
    CControlManager* mControls = nullptr;

private:
    void Init();
    void LoadCursors();
    void StoreTag(STag tag);
    void DrawFrame();

    SViewportState mSavedViewport{};
};
