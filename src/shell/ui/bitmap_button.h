#pragma once
// The child controls of dialogs and forms. CUISimpleButton: an owner-drawn
// button whose four state images (normal, pressed, focused, disabled) are
// stacked top to bottom in one UI bitmap. It tells its listeners "snd " 1
// when it is pressed and 0 when it leaves the pressed state, which the shell
// uses for click sounds. CUIMouseMove: an invisible hot zone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/ui/attachable.h"
#include "shell/app/dib_section.h"

namespace platform {
class FrameMemory;
}

// Owner-draw item states.
inline constexpr uint32_t kItemSelected = 0x0001;
inline constexpr uint32_t kItemDisabled = 0x0004;
inline constexpr uint32_t kItemFocus = 0x0010;

inline constexpr uint32_t kSoundTag = 0x736E6420;  // "snd "

struct SButtonRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const SButtonRect&) const = default;
};

// The child-control part both bitmap buttons and hot zones share: control
// id, window text, rectangle in the parent's client area, enabled state and
// the parent that receives the control's commands (WM_COMMAND).
class CButton {
public:
    virtual ~CButton() = default;

    // BM_CLICK: the parent receives the button's command.
    void Click() { SendCommand(); }
    // Whether the point of the parent's client area lies on the control.
    bool HitTest(int32_t x, int32_t y) const
    {
        return x >= mRect.left && x < mRect.right && y >= mRect.top && y < mRect.bottom;
    }
    void SetParent(std::function<void(int32_t)> parent) { mParent = std::move(parent); }
    void SetControlId(int32_t id) { mControlId = id; }
    int32_t GetControlId() const { return mControlId; }
    void Enable(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    void SetWindowText(const std::string& text) { mText = text; }
    const std::string& GetWindowText() const { return mText; }
    void SetRect(const SButtonRect& rect) { mRect = rect; }
    const SButtonRect& GetRect() const { return mRect; }

protected:
    // WM_COMMAND with the control id to the parent.
    void SendCommand()
    {
        if (mParent) mParent(mControlId);
    }

private:
    std::string mText;
    SButtonRect mRect;
    int32_t mControlId = 0;
    bool mEnabled = true;
    std::function<void(int32_t)> mParent;
};

class CUISimpleButton : public CButton, public CAttachable {
public:
    static constexpr int kStateCount = 4;

    // Stores the file name, loads it and places the button at (x, y) with
    // the image's width and a quarter of its height.
    virtual void SetImage(const char* fileName, int32_t x, int32_t y);
    // The position from the window text: "#x,y" (a name before '#' is
    // ignored); without '#' the button keeps its place.
    virtual void SetupFromText(const char* fileName);
    // State and image row: 1 selected, else 2 focused, else 3 disabled, else 0.
    virtual void GetStateImage(uint32_t itemState, int& state, int& row) const;
    virtual void LoadImage();
    // Draws the state's image into the frame at the button's rectangle,
    // telling the listeners of a press or a release first.
    virtual void DrawItem(uint32_t itemState, platform::FrameMemory* frame);

    const CDIBSection* GetImage() const { return mImage.get(); }
    int GetLastState() const { return mLastState; }

private:
    std::unique_ptr<CDIBSection> mImage;
    std::string mImageName;
    int mLastState = -1;
};

// CUIMouseMove: an invisible hot zone that tells its parent (WM_COMMAND with
// its id) and its listeners ("snd ": 0 on entering, 1 on leaving) when the
// cursor moves onto it or off it. Only one zone at a time counts as entered:
// the one that changed last; any other zone forgets its inside flag when the
// cursor reaches it, so coming back to a zone reports again.
class CUIMouseMove : public CButton, public CAttachable {
public:
    ~CUIMouseMove() override;

    // Moves the zone to (x, y) with that size in the parent's client area.
    virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height);
    // The rectangle from the window text: "#left,top,right,bottom" (a name
    // before '#' is ignored); without '#' the zone keeps its rectangle.
    virtual void SetupFromText();
    // WM_MOUSEMOVE at the point of the zone's own client area.
    virtual void OnMouseMove(int32_t x, int32_t y);

    bool IsInside() const { return mInside; }

private:
    bool mInside = false;
};

// The zone that changed its inside flag last (null before any did).
extern CUIMouseMove* gLastMouseMoveZone;

// The help context of a control: its control id; a hot zone stands for its
// dialog (id 0) when zoneIsDialog is set; ids 0 and 0xE900 (the frame's
// view) become the general topic 9999. Null is the window itself (id 0).
int32_t contextHelpId(const CButton* control, bool zoneIsDialog);

// Parses "[name]#a,b,..." into up to count integers; false without '#' or
// when fewer numbers follow.
bool parsePlacementText(const std::string& text, int32_t* values, int count);
