/*
 * Sets up a form's background and buttons, draws them, and turns mouse and key input into button
 * clicks. A button's command reaches OnCommand through the callback it gets in OnInitialUpdate,
 * and may then ask gApp for another form. A display change runs OnInitialUpdate again, so its
 * steps must be repeatable. The focus and pressed pointers borrow from the button list, so a
 * button must not be removed while either points at it.
 */
#include "shell/form_view.h"

#include "platform/frame_memory.h"
#include "render/frame_buffer.h"
#include "shell/main_frame.h"
#include "shell/ui_controller.h"
#include "shell/vrk_app.h"

CVRKFormView* gActiveFormView = nullptr;
int gFormBitmapReady = 0;
int gActiveDialogCount = 0;

// The numbers after # repeat the left and top of the rectangle, so moving a button means changing
// both: Help has 600,10 in each.
std::vector<SDialogControl> dialogTemplate(int32_t templateId)
{
    switch (templateId) {
    case 250:
        // The splash form: minimise, help and continue; the text places each
        // button's face on the background.
        return {
            {2001, EControlKind::kButton, "Minimize#575,10", {575, 10, 595, 30}},
            {2000, EControlKind::kButton, "Help#600,10", {600, 10, 620, 30}},
            {1120, EControlKind::kButton, "Continue#270,400", {270, 400, 370, 430}},
        };
    default: return {};
    }
}

void getFormScreenSize(int32_t& width, int32_t& height)
{
    if (gUIController) {
        if (const SUIRect* screen = gUIController->GetScreen()) {
            // Right and bottom serve as the size, which holds for a screen rectangle that starts
            // at 0, 0.
            width = screen->right, height = screen->bottom;
            return;
        }
    }
    width = gFrameBuffer.xSize, height = gFrameBuffer.ySize;
}

CVRKFormView::CVRKFormView(int32_t templateId) : mTemplateId(templateId) { gActiveFormView = this; }

CVRKFormView::~CVRKFormView()
{
    // Another form may have been constructed since and taken the pointer over; then it is left
    // alone.
    if (gActiveFormView == this) gActiveFormView = nullptr;
    gFormBitmapReady = 0;
    gViewPalette = nullptr;
    // Inside a destructor this runs the version of this class, not an override in a derived form.
    KillFormTimers();
}

void CVRKFormView::OnInitialUpdate()
{
    FitToScreen();
    LoadBackground();
    if (!mRegistered) {
        CSender* sender = mDisplaySender;
        if (!sender && gApp) sender = gApp->GetMainWindow();
        if (sender) sender->addReceiver(this);
        // Stays false when no sender was found, so the next call tries again; once true, no second
        // registration is made.
        mRegistered = sender != nullptr;
    }
    // Existing buttons are kept on a repeated call, which avoids duplicates and keeps mFocus and
    // mPressed valid.
    if (!mButtons.empty()) return;
    for (const SDialogControl& control : dialogTemplate(mTemplateId)) {
        if (control.kind != EControlKind::kButton) continue;
        auto button = std::make_unique<CUISimpleButton>();
        button->SetControlId(control.id);
        button->SetRect(control.rect);
        button->SetWindowText(control.text);
        button->SetParent([this](int32_t id) { OnCommand(id); });
        mButtons.push_back(std::move(button));
    }
}

void CVRKFormView::receive(uint32_t a, uint32_t b, uint32_t)
{
    if (a == 'disp' && b == 'mfrm') OnInitialUpdate();
}

void CVRKFormView::LoadBackground()
{
    if (mBackgroundName.empty()) return;
    mBackground.Load(mBackgroundName.c_str());
    gFormBitmapReady = 1;
    gViewPalette = mBackground.GetPalette();
}

void CVRKFormView::DrawBackground(platform::FrameMemory& frame)
{
    if (mBackground.HasBits()) mBackground.Draw(frame, 0, 0);
}

void CVRKFormView::Draw(platform::FrameMemory& frame)
{
    DrawBackground(frame);
    for (const auto& button : mButtons) {
        uint32_t state = 0;
        if (button.get() == mPressed) state |= kItemSelected;
        if (button.get() == mFocus) state |= kItemFocus;
        if (!button->IsEnabled()) state |= kItemDisabled;
        button->DrawItem(state, &frame);
    }
}

CUISimpleButton* CVRKFormView::FindButton(int32_t id)
{
    for (const auto& button : mButtons)
        if (button->GetControlId() == id) return button.get();
    return nullptr;
}

void CVRKFormView::OnMouseButton(int32_t x, int32_t y, bool down)
{
    CUISimpleButton* hit = nullptr;
    // No break: the last match wins, which is the button Draw paints on top where two overlap.
    for (const auto& button : mButtons)
        if (button->IsEnabled() && button->HitTest(x, y)) hit = button.get();
    if (down) {
        mPressed = hit;
        if (hit) mFocus = hit;
        return;
    }
    CUISimpleButton* pressed = mPressed;
    // Cleared before the click, whose command may change the form. A press on Help released over
    // Continue finds a different button and clicks neither.
    mPressed = nullptr;
    if (pressed && pressed == hit) ClickButton(pressed, pressed->GetControlId());
}

bool CVRKFormView::PreTranslateFormMessage(int key)
{
    if (key == kKeyEnter) {
        if (IsDialogActive() || !mFocus) return false;
        ClickButton(mFocus, mFocus->GetControlId());
        return true;
    }
    if (key == kKeyEscape) {
        if (!mCancelButton || IsDialogActive() || !mCancelButton->IsEnabled()) return false;
        ClickCancelButton();
        return true;
    }
    return false;
}

void CVRKFormView::RequestForm(int32_t formId)
{
    // Timers stop first, so those already running do not tick on while the switch is pending.
    KillFormTimers();
    if (gApp) gApp->SetPendingForm(formId);
}

void CVRKFormView::LeaveForm()
{
    KillFormTimers();
    if (gApp) gApp->GoBack();
}

void CVRKFormView::ReturnToForm(int32_t formId)
{
    KillFormTimers();
    if (gApp) gApp->GoBackTo(formId);
}

bool CVRKFormView::IsDialogActive() const { return gActiveDialogCount > 0; }

void CVRKFormView::FitToScreen() { getFormScreenSize(mWidth, mHeight); }

void CVRKFormView::ClickCancelButton()
{
    if (mCancelButton && mCancelButton->IsEnabled()) mCancelButton->Click();
}

void CVRKFormView::ClickButton(CUISimpleButton* button, int32_t)
{
    if (button) button->Click();
}

void CVRKFormView::OnCommand(int32_t id)
{
    // Context help (2000) has no help file to show.
    if (id == 2001) MinimizeMainWindow();
}

void CVRKFormView::MinimizeMainWindow()
{
    if (gApp && gApp->GetMainWindow()) gApp->GetMainWindow()->minimize();
}

CVRKDefaultFormView::CVRKDefaultFormView() : CVRKFormView(250) { SetBackgroundName("splash.bmp"); }

void CVRKDefaultFormView::OnCommand(int32_t id)
{
    if (id == 1120) {
        RequestForm(1001);
        return;
    }
    // Passing other ids on keeps the minimise button working.
    CVRKFormView::OnCommand(id);
}

std::unique_ptr<CVRKView> createDefaultFormView() { return std::make_unique<CVRKDefaultFormView>(); }
