#pragma once
// Form views: a view that fills the main frame, paints a UI bitmap as its
// whole background and carries bitmap buttons laid out by its dialog
// template. CVRKDefaultFormView is form 1000, the splash form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/sender.h"
#include "shell/bitmap_button.h"
#include "shell/dib_section.h"
#include "shell/vrk_view.h"
#include "shell/window_fonts.h"
#include "shell/window_timers.h"

namespace platform {
class FrameMemory;
}

// Key codes the forms answer.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// One control of a dialog template: id, kind, window text and rectangle.
enum class EControlKind { kButton, kMouseMove, kStatic };
struct SDialogControl {
    int32_t id;
    EControlKind kind;
    const char* text;
    SButtonRect rect;
};
// The controls of a dialog template; empty for an unknown id.
std::vector<SDialogControl> dialogTemplate(int32_t templateId);

class CVRKFormView : public CVRKView, public CReceiver {
public:
    explicit CVRKFormView(int32_t templateId = 0);
    ~CVRKFormView() override;

    bool IsFormView() const override { return true; }
    // Fits to the screen, loads the background and lays out the buttons; the
    // first time it also listens to the main frame for display changes.
    void OnInitialUpdate() override;
    // A display change fits the form to the new screen again.
    void receive(uint32_t a, uint32_t b, uint32_t c) override;
    // The sender of display changes (the main frame unless set).
    void SetDisplaySender(CSender* sender) { mDisplaySender = sender; }

    virtual CVRKView* GetActiveChild() { return nullptr; }
    virtual void KillFormTimers() { mTimers.KillTimers(); }
    virtual bool GetRedirectForm(int32_t& formId) const
    {
        formId = mRedirectForm;
        return mRedirectForm != 0;
    }
    // Enter clicks the focused button, Esc the enabled cancel button, unless
    // a dialog is active; true when the key was used.
    virtual bool PreTranslateFormMessage(int key);
    virtual void OnFormLeave() { KillFormTimers(); }
    virtual void OnFormEnter() {}
    virtual void OnViewRebuilt() {}
    virtual void LoadBackground();
    virtual void DrawBackground(platform::FrameMemory& frame);
    virtual void RequestForm(int32_t formId);
    virtual void LeaveForm();
    virtual void ReturnToForm(int32_t formId);
    virtual bool IsDialogActive() const;
    virtual void FitToScreen();
    virtual void ClickCancelButton();
    virtual void ClickButton(CUISimpleButton* button, int32_t id);
    // A command from a child control (BM_CLICK of a button).
    virtual void OnCommand(int32_t id);
    // Command 2001.
    virtual void MinimizeMainWindow();
    // Both forms make a font of the face and height (the five further
    // arguments are not used); GetFont is null past the count.
    virtual void AddFont(const std::string& faceName, int32_t height, int32_t, int32_t, int32_t, int32_t, int32_t)
    {
        AddFont(faceName, height);
    }
    virtual void AddFont(const std::string& faceName, int32_t height) { mFonts.AddFont(faceName, height); }
    virtual CWinFont* GetFont(int index) const { return mFonts.GetFont(index); }
    // WM_TIMER of one of the form's timers.
    virtual void OnTimer(uint32_t /*id*/) {}
    // WM_CONTEXTMENU over a control (null: the form): the help context asked
    // for; no help is shown, there is no help file.
    virtual int32_t OnContextMenu(const CButton* control) { return contextHelpId(control, false); }
    // Starts a timer in one of the five slots (0 when none is free).
    uint32_t SetTimer(uint32_t id, uint32_t periodMs) { return mTimers.SetTimer(id, periodMs); }
    const CWindowTimers& GetTimers() const { return mTimers; }
    int GetFontCount() const { return mFonts.GetCount(); }

    // Draws the background and the buttons.
    void Draw(platform::FrameMemory& frame);
    // A mouse button at (x, y) of the client area: the button under it takes
    // the focus and is clicked on release.
    void OnMouseButton(int32_t x, int32_t y, bool down);
    CUISimpleButton* FindButton(int32_t id);
    CUISimpleButton* GetFocus() const { return mFocus; }
    void SetFocus(CUISimpleButton* button) { mFocus = button; }
    void SetCancelButton(CUISimpleButton* button) { mCancelButton = button; }
    void SetRedirectForm(int32_t formId) { mRedirectForm = formId; }
    void SetBackgroundName(const std::string& name) { mBackgroundName = name; }
    const CDIBSection& GetBackground() const { return mBackground; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }

protected:
    std::vector<std::unique_ptr<CUISimpleButton>> mButtons;

private:
    int32_t mTemplateId;
    std::string mBackgroundName;
    CDIBSection mBackground;
    int32_t mRedirectForm = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    CUISimpleButton* mCancelButton = nullptr;
    CUISimpleButton* mFocus = nullptr;
    CUISimpleButton* mPressed = nullptr;
    CSender* mDisplaySender = nullptr;
    bool mRegistered = false;
    CWindowFonts mFonts;
    CWindowTimers mTimers{[this](uint32_t id) { OnTimer(id); }};
};

class CVRKDefaultFormView : public CVRKFormView {
public:
    CVRKDefaultFormView();
    void OnCommand(int32_t id) override;
};

std::unique_ptr<CVRKView> createDefaultFormView();

// The form view in the main frame; null when the view is no form.
extern CVRKFormView* gActiveFormView;
// Set when a form view has loaded its background.
extern int gFormBitmapReady;
// Counts the modal dialogs open over the forms.
extern int gActiveDialogCount;
// The screen size forms fit to without a UI controller.
void getFormScreenSize(int32_t& width, int32_t& height);
