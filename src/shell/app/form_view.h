#pragma once
// Form views: a view that fills the main frame, paints a UI bitmap as its
// whole background and carries bitmap buttons laid out by its dialog
// template. CVRKDefaultFormView is form 1000, the splash form.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/sender.h"
#include "shell/ui/bitmap_button.h"
#include "shell/app/dib_section.h"
#include "shell/app/vrk_view.h"
#include "shell/app/window_stack.h"
#include "shell/startup/window_fonts.h"
#include "shell/app/window_timers.h"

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
// Makes the bitmap buttons and hot zones of a dialog template, each sending
// its command to the given parent. Forms and dialogs both lay out this way.
void createTemplateControls(int32_t templateId, std::vector<std::unique_ptr<CUISimpleButton>>& buttons,
                            std::vector<std::unique_ptr<CUIMouseMove>>& zones,
                            const std::function<void(int32_t)>& parent);
// A mouse move at (x, y) of the client area goes to the first hot zone under
// it, in the zone's own coordinates.
void moveOverZones(const std::vector<std::unique_ptr<CUIMouseMove>>& zones, int32_t x, int32_t y);
// The zone with that control id, or null.
CUIMouseMove* findZone(const std::vector<std::unique_ptr<CUIMouseMove>>& zones, int32_t id);

class CVRKFormView : public CVRKView, public CReceiver {
public:
    explicit CVRKFormView(int32_t templateId = 0);
    ~CVRKFormView() override;

    bool IsFormView() const override { return true; }
    // Fits to the screen, loads the background, lays out the buttons and
    // shows the form; the first time it also listens to the main frame for
    // display changes.
    void OnInitialUpdate() override;
    // A display change hides the form and runs the initial update again.
    void receive(uint32_t a, uint32_t b, uint32_t c) override;
    // The background, then the buttons in their states.
    void OnDraw(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame) override;
    // A press on an enabled button takes the focus; its release on the
    // same button clicks it.
    void OnMouseButton(int32_t x, int32_t y, bool down) override;
    void OnMouseMove(int32_t x, int32_t y) override;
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

    // Draws the background and the buttons into memory of the form's size.
    void Draw(platform::FrameMemory& frame);
    CUISimpleButton* FindButton(int32_t id);
    CUIMouseMove* FindZone(int32_t id) { return findZone(mZones, id); }
    CUISimpleButton* GetFocus() const { return mFocus; }
    void SetFocus(CUISimpleButton* button) { mFocus = button; }
    void SetCancelButton(CUISimpleButton* button) { mCancelButton = button; }
    void SetRedirectForm(int32_t formId) { mRedirectForm = formId; }
    void SetBackgroundName(const std::string& name) { mBackgroundName = name; }
    const CDIBSection& GetBackground() const { return mBackground; }

protected:
    std::vector<std::unique_ptr<CUISimpleButton>> mButtons;
    std::vector<std::unique_ptr<CUIMouseMove>> mZones;

private:
    int32_t mTemplateId;
    std::string mBackgroundName;
    CDIBSection mBackground;
    int32_t mRedirectForm = 0;
    CUISimpleButton* mCancelButton = nullptr;
    CUISimpleButton* mFocus = nullptr;
    CButtonMouse mMouse;
    CSender* mDisplaySender = nullptr;
    bool mRegistered = false;
    bool mControlsMade = false;
    CWindowFonts mFonts;
    CWindowTimers mTimers{[this](uint32_t id) { OnTimer(id); }};
};

// The splash form's buttons (minimise, help, continue) and their images.
struct SButtonFace {
    int32_t id;
    const char* image;
};
inline constexpr SButtonFace kSplashButtonFaces[] = {{2001, "SplMin.bmp"}, {2000, "SplHelp.bmp"}, {1120, "SplCont.bmp"}};

class CVRKDefaultFormView : public CVRKFormView {
public:
    CVRKDefaultFormView();
    // The base's, then each button takes its image at the place its text gives.
    void OnInitialUpdate() override;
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
