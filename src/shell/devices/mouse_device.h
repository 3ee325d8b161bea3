#pragma once
// The simulation's one source of pointer input: position, button state, a
// queue of button events and the visible cursor. CWinMouseInputDevice is fed
// by the main window's button messages and positioned by the system pointer;
// CDXMouseInputDevice reads the buffered relative mouse in exclusive
// foreground mode and keeps its own pointer position.
#include "foundation/containers/ds_list.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMouseCursor;

struct SMouseEvent {
    uint32_t mask = 0;  // 1 left, 2 right, 4 middle
    int32_t down = 0;   // 1 pressed, 0 released
    int32_t x = 0;
    int32_t y = 0;
};

class CMouseEventList : public DSTypedList<SMouseEvent> {
public:
    CMouseEventList() : DSTypedList<SMouseEvent>(false) {}
};

class CMouseInputDevice {
public:
    CMouseInputDevice();
    CMouseInputDevice(const CMouseInputDevice&) = delete;
    CMouseInputDevice& operator=(const CMouseInputDevice&) = delete;
    virtual ~CMouseInputDevice();

    virtual void Acquire() {}
    virtual void Unacquire() {}
    virtual void GetState(int32_t* x, int32_t* y, uint32_t* buttons);
    virtual void GetPosition(int32_t* x, int32_t* y);
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void PostEvent(int32_t x, int32_t y, uint32_t mask, int32_t down);
    virtual void PostButton(uint32_t mask, int32_t down);
    virtual int32_t GetEventCount();
    // Takes the oldest event: its position and the button state after it.
    // 0 when the queue is empty.
    virtual int32_t GetNextEvent(int32_t* x, int32_t* y, uint32_t* buttons);
    virtual void ClearEvents();
    virtual bool IsLeftDown();
    virtual bool IsMiddleDown();
    virtual bool IsRightDown();
    virtual void ReapplyCursor();
    virtual void SetCursor(CMouseCursor* cursor);
    virtual void ShowCursor();
    virtual void HideCursor();
    virtual void DrawCursor();
    virtual bool IsCursorVisible();
    virtual uint32_t GetDoubleClickTime() = 0;
    virtual void Poll() {}
    virtual void SetButtonState(uint32_t mask, int32_t down);
    virtual void CreateDevice() {}
    virtual void ReleaseDevice() {}

    int32_t x() const { return mX; }
    int32_t y() const { return mY; }
    uint32_t buttons() const { return mButtons; }
    bool acquired() const { return mAcquired != 0; }

protected:
    int32_t mX = 0;
    int32_t mY = 0;
    uint32_t mButtons = 0;
    int32_t mAcquired = 0;
    CMouseEventList mEvents;
};

class CWinMouseInputDevice : public CMouseInputDevice {
public:
    CWinMouseInputDevice();
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override;
    void ShowCursor() override;
    void HideCursor() override;
    uint32_t GetDoubleClickTime() override;
};

class CDXMouseInputDevice : public CMouseInputDevice {
public:
    static constexpr size_t kBufferRecords = 20;

    CDXMouseInputDevice();
    ~CDXMouseInputDevice() override;
    void Acquire() override;
    void Unacquire() override;
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override;
    void PostEvent(int32_t x, int32_t y, uint32_t mask, int32_t down) override;
    uint32_t GetDoubleClickTime() override;
    void Poll() override;
    void CreateDevice() override;
    void ReleaseDevice() override;

    bool hasDevice() const { return mDevice; }

private:
    bool mDevice = false;
    std::vector<uint8_t> mReceiveBuffer;
};

extern CMouseInputDevice* gMouseInputDevice;
extern CMouseCursor* gCurrentCursor;
extern int32_t gCursorVisible;

// The screen the pointer moves over: the frame buffer's size.
int32_t mouseScreenWidth();
int32_t mouseScreenHeight();
// Hands a button message of the main window (press, release or double
// click) to gMouseInputDevice: button 1 left, 2 right, 4 middle; a double
// click posts a press and a release. Presses capture the mouse and releases
// free it while the program runs in a window. Other messages are ignored.
void forwardMouseButton(uint32_t message, intptr_t lParam);

// Whether the engine runs full screen through the flip chain (cursors are
// then drawn into the frame).
bool mouseFullScreen();
