#pragma once
// Dialogs over the forms: CVRKDialog paints a UI bitmap as its background and
// carries the bitmap buttons of its dialog template; CVRKTransDialog takes the
// outline of its background (the magenta pixels are cut away) as its region,
// kept in a region file, and clips its drawing and hit tests to it. Both hear
// the main frame's display-change notice and centre themselves again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/sender.h"
#include "shell/ui/bitmap_button.h"
#include "shell/app/dib_section.h"
#include "shell/app/region.h"
#include "shell/app/window_stack.h"
#include "shell/startup/window_fonts.h"
#include "shell/app/window_timers.h"

namespace platform {
class FrameMemory;
}

// The main frame's display-change notice.
inline constexpr uint32_t kNoticeDisplay = 'disp';
inline constexpr uint32_t kNoticeMainFrame = 'mfrm';
// What a dialog announces through gUISender (with kNoticeUI and the dialog)
// when its window is made and when it is destroyed.
inline constexpr uint32_t kNoticeDialogOpen = 'dlog';
inline constexpr uint32_t kNoticeDialogClosed = '!dlg';
inline constexpr uint32_t kNoticeUI = ' UI ';

// The dialog result and the control id of the cancel button (IDCANCEL).
inline constexpr int32_t kIdCancel = 2;

class CVRKDialog : public CReceiver {
public:
    // With a template id the background is "dialog.bmp"; without, none.
    explicit CVRKDialog(int32_t templateId = 0);
    ~CVRKDialog() override;

    // Announces the dialog, loads the background, lays out the template's
    // buttons and hot zones and listens to the sender (the main frame) for
    // display changes; once only.
    virtual bool OnInitDialog(CSender* mainFrame);
    // With a focused bitmap button the dialog ends with its control id,
    // else with 1 (IDOK).
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(kIdCancel); }
    // A command of a child control: a button ends the dialog with its id, a
    // hot zone's command does nothing here.
    virtual void OnCommand(int32_t id);
    // Moves the dialog (same size) so that its centre is the desktop's.
    virtual void CenterOnDesktop();
    virtual void KillDialogTimers() { mTimers.KillTimers(); }
    virtual void LoadBackground();
    // Both forms make a font of the face and height (the five further
    // arguments are not used).
    virtual void AddFont(const std::string& faceName, int32_t height, int32_t, int32_t, int32_t, int32_t, int32_t)
    {
        AddFont(faceName, height);
    }
    virtual void AddFont(const std::string& faceName, int32_t height) { mFonts.AddFont(faceName, height); }
    // Null when the index is not below the count.
    virtual CWinFont* GetFont(int index) const { return mFonts.GetFont(index); }
    // WM_TIMER of one of the dialog's timers.
    virtual void OnTimer(uint32_t /*id*/) {}
    // WM_CONTEXTMENU over a control (null: the dialog itself): the help
    // context asked for. Help itself is not shown: there is no help file.
    virtual int32_t OnContextMenu(const CButton* control) { return contextHelpId(control, true); }
    // The background, in the dialog's client coordinates.
    virtual void DrawBackground(platform::FrameMemory& frame);
    // Whether the screen point lies on the dialog.
    virtual bool HitTest(int32_t x, int32_t y) const;
    void receive(uint32_t a, uint32_t b, uint32_t c) override;

    // Draws the background and the buttons at the dialog's place on the
    // screen, through its window region when it has one.
    void Draw(platform::FrameMemory& screen);
    // The visible part of the window in client coordinates; null when it is
    // the whole rectangle.
    virtual const CRgn* GetWindowRegion() const { return nullptr; }
    // Mouse messages in client coordinates: a press on an enabled button
    // takes the focus, its release on the same button clicks it; a move
    // also reaches the first hot zone under it, in its own client
    // coordinates.
    virtual void OnMouseButton(int32_t x, int32_t y, bool down);
    virtual void OnMouseMove(int32_t x, int32_t y);
    // Enter clicks the focused button (OnOK), Esc cancels unless the cancel
    // button is disabled; true when the dialog took the key.
    bool OnKey(int key);
    // Ends the dialog and destroys its window (announced when announcing).
    void EndDialog(int result);
    // Starts a timer in one of the five slots (0 when none is free).
    uint32_t SetTimer(uint32_t id, uint32_t periodMs) { return mTimers.SetTimer(id, periodMs); }
    const CWindowTimers& GetTimers() const { return mTimers; }
    int GetFontCount() const { return mFonts.GetCount(); }
    // Whether the dialog announces its window through gUISender (on unless
    // turned off before OnInitDialog).
    void SetAnnounce(bool announce) { mAnnounce = announce; }
    // The dialog that owns this one: it is centred on it while that one shows.
    void SetParentDialog(const CVRKDialog* parent) { mParentDialog = parent; }
    const CVRKDialog* GetParentDialog() const { return mParentDialog; }
    CUIMouseMove* FindZone(int32_t id);
    bool IsOpen() const { return mOpen; }
    int GetResult() const { return mResult; }
    CUISimpleButton* FindButton(int32_t id);
    void SetFocus(CUISimpleButton* button) { mFocus = button; }
    void SetBackgroundName(const std::string& name) { mBackgroundName = name; }
    const std::string& GetBackgroundName() const { return mBackgroundName; }
    const CDIBSection& GetBackground() const { return mBackground; }
    int32_t GetLeft() const { return mLeft; }
    int32_t GetTop() const { return mTop; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    void SetPlace(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        mLeft = left, mTop = top, mWidth = width, mHeight = height;
    }
    bool IsVisible() const { return mVisible; }

    // The number of live dialogs.
    static int GetLiveCount() { return sLiveCount; }

protected:
    std::vector<std::unique_ptr<CUISimpleButton>> mButtons;
    std::vector<std::unique_ptr<CUIMouseMove>> mZones;

private:
    // WM_DESTROY: the window goes; announced when announcing.
    void DestroyWindow();

    static int sLiveCount;
    int32_t mTemplateId;
    std::string mBackgroundName;
    CDIBSection mBackground;
    int32_t mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    bool mInitialised = false;
    bool mAnnounce = true;
    bool mOpen = false;
    bool mVisible = false;
    int mResult = 0;
    CUISimpleButton* mFocus = nullptr;
    CButtonMouse mMouse;
    const CVRKDialog* mParentDialog = nullptr;
    CWindowFonts mFonts;
    CWindowTimers mTimers{[this](uint32_t id) { OnTimer(id); }};
};

class CVRKTransDialog : public CVRKDialog {
public:
    using CVRKDialog::CVRKDialog;

    // The region comes from the background (building, written to the region
    // file in the current folder) or from the region file; without one the
    // dialog stays rectangular. Then the dialog takes the background's size
    // and is centred on its parent dialog when that shows, else on the
    // desktop, and kept on the desktop where it fits.
    bool OnInitDialog(CSender* mainFrame) override;
    bool HitTest(int32_t x, int32_t y) const override;
    const CRgn* GetWindowRegion() const override { return mRegion.IsEmpty() ? nullptr : &mRegion; }

    void SetBuildRegion(bool build) { mBuildRegion = build; }
    const CRgn& GetRegion() const { return mRegion; }

private:
    CRgn mRegion;
    bool mBuildRegion = false;
};
