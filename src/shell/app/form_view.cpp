/*
 * Runs a form: controls made from a template over a background bitmap, drawn into frame memory,
 * with mouse and keys turned into button clicks. OnInitialUpdate fits the form to the screen,
 * loads the background and makes the controls once; a display change runs it again through
 * receive. Controls report their ids to OnCommand, where a derived form picks its own and passes
 * the rest to the base. Changes of form go to gApp after the form's timers are stopped. While a
 * form shows, gViewPalette points into its background bitmap, so the destructor resets it.
 */
#include "shell/app/form_view.h"

#include "platform/frame_memory.h"
#include "render/video/frame_buffer.h"
#include "shell/app/main_frame.h"
#include "shell/ui/ui_controller.h"
#include "shell/app/vrk_app.h"

CVRKFormView* gActiveFormView = nullptr;
int gFormBitmapReady = 0;
// Above zero, forms leave Enter and Escape unhandled.
int gActiveDialogCount = 0;

// The numbers after "#" repeat the left and top of the rectangle, so both must change together. An
// unknown id gives no controls.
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

// Appends to both lists. Zones are set up from their text here, but buttons only receive it: their
// faces need an image, which CVRKDefaultFormView supplies later.
void createTemplateControls(int32_t templateId, std::vector<std::unique_ptr<CUISimpleButton>>& buttons,
                            std::vector<std::unique_ptr<CUIMouseMove>>& zones,
                            const std::function<void(int32_t)>& parent)
{
    for (const SDialogControl& control : dialogTemplate(templateId)) {
        if (control.kind == EControlKind::kMouseMove) {
            auto zone = std::make_unique<CUIMouseMove>();
            zone->SetControlId(control.id);
            zone->SetRect(control.rect);
            zone->SetWindowText(control.text);
            zone->SetupFromText();
            zone->SetParent(parent);
            zones.push_back(std::move(zone));
            continue;
        }
        if (control.kind != EControlKind::kButton) continue;
        auto button = std::make_unique<CUISimpleButton>();
        button->SetControlId(control.id);
        button->SetRect(control.rect);
        button->SetWindowText(control.text);
        button->SetParent(parent);
        buttons.push_back(std::move(button));
    }
}

void moveOverZones(const std::vector<std::unique_ptr<CUIMouseMove>>& zones, int32_t x, int32_t y)
{
    for (const auto& zone : zones) {
        if (!zone->HitTest(x, y)) continue;
        // The zone gets coordinates relative to its own corner: x 110 over a zone with left 100
        // arrives as 10. Only the first zone hit is told, so list order decides where zones
        // overlap.
        zone->OnMouseMove(x - zone->GetRect().left, y - zone->GetRect().top);
        return;
    }
}

CUIMouseMove* findZone(const std::vector<std::unique_ptr<CUIMouseMove>>& zones, int32_t id)
{
    for (const auto& zone : zones)
        if (zone->GetControlId() == id) return zone.get();
    return nullptr;
}

void getFormScreenSize(int32_t& width, int32_t& height)
{
    if (gUIController) {
        if (const SUIRect* screen = gUIController->GetScreen()) {
            // Right and bottom serve as the size, which holds for a screen rectangle that starts
            // at 0,0.
            width = screen->right, height = screen->bottom;
            return;
        }
    }
    width = gFrameBuffer.xSize, height = gFrameBuffer.ySize;
}

CVRKFormView::CVRKFormView(int32_t templateId) : mTemplateId(templateId) { gActiveFormView = this; }

CVRKFormView::~CVRKFormView()
{
    // Cleared only when still this form, since a newer one may have taken the pointer in its
    // constructor before this one goes.
    if (gActiveFormView == this) gActiveFormView = nullptr;
    gFormBitmapReady = 0;
    gViewPalette = nullptr;
    KillFormTimers();
}

void CVRKFormView::OnInitialUpdate()
{
    FitToScreen();
    LoadBackground();
    ShowWindow(true);
    // Registers with one sender only: the form's own if set, else the main window. With neither,
    // the flag stays false and the next update tries again.
    if (!mRegistered) {
        CSender* sender = mDisplaySender;
        if (!sender && gApp) sender = gApp->GetMainWindow();
        if (sender) sender->addReceiver(this);
        mRegistered = sender != nullptr;
    }
    // The template's controls are made once; a display change runs this
    // again on the same form.
    if (mControlsMade) return;
    mControlsMade = true;
    // The lambda holds this form's pointer and calls OnCommand, so a click reaches a derived
    // form's handler.
    createTemplateControls(mTemplateId, mButtons, mZones, [this](int32_t id) { OnCommand(id); });
}

void CVRKFormView::receive(uint32_t a, uint32_t b, uint32_t)
{
    // Only the main frame's display message counts. The form is hidden, then fitted and given its
    // background again, keeping its controls.
    if (a != 'disp' || b != 'mfrm') return;
    ShowWindow(false);
    OnInitialUpdate();
}

void CVRKFormView::LoadBackground()
{
    if (mBackgroundName.empty()) return;
    mBackground.Load(mBackgroundName.c_str());
    gFormBitmapReady = 1;
    // The palette belongs to mBackground, so the pointer has to be set again after each load. Null
    // makes 8-bit drawing use the frame's own table.
    gViewPalette = mBackground.GetPalette();
}

void CVRKFormView::DrawBackground(platform::FrameMemory& frame)
{
    if (mBackground.HasBits()) mBackground.Draw(frame, 0, 0);
}

void CVRKFormView::Draw(platform::FrameMemory& frame)
{
    DrawBackground(frame);
    for (const auto& button : mButtons) button->DrawItem(mMouse.ItemState(button.get(), mFocus), &frame);
}

void CVRKFormView::OnDraw(platform::FrameMemory& screen, const platform::FrameMemory&)
{
    if (GetLeft() == 0 && GetTop() == 0) {
        Draw(screen);
        return;
    }
    // A form away from the corner draws in its own coordinates into a buffer of its size, which is
    // then copied to its place. If the buffer cannot be made, nothing is drawn.
    platform::FrameMemory client;
    if (!createLikeFrame(client, screen, GetWidth(), GetHeight())) return;
    Draw(client);
    copyFrameMemory(client, screen, GetLeft(), GetTop());
}

CUISimpleButton* CVRKFormView::FindButton(int32_t id)
{
    for (const auto& button : mButtons)
        if (button->GetControlId() == id) return button.get();
    return nullptr;
}

void CVRKFormView::OnMouseButton(int32_t x, int32_t y, bool down)
{
    if (down) {
        mMouse.Press(mButtons, x, y, mFocus);
        return;
    }
    // The click comes on release, and only when the mouse tracker hands back a button.
    if (CUISimpleButton* clicked = mMouse.Release(mButtons, x, y)) ClickButton(clicked, clicked->GetControlId());
}

void CVRKFormView::OnMouseMove(int32_t x, int32_t y)
{
    mMouse.Move(x, y);
    moveOverZones(mZones, x, y);
}

// Enter clicks the focused button and Escape the cancel button. False means the key was not used,
// as when a dialog is open or there is no such button.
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
    // Timers stop before the change is asked for, so none belonging to this form fires while it
    // waits; LeaveForm and ReturnToForm keep the same order.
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

void CVRKFormView::FitToScreen()
{
    // Child windows here have no border to hide outside the client area.
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    Place(0, 0, width, height);
}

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

// The name must be set before the first update, since LoadBackground does nothing without one.
CVRKDefaultFormView::CVRKDefaultFormView() : CVRKFormView(250) { SetBackgroundName("splash.bmp"); }

void CVRKDefaultFormView::OnInitialUpdate()
{
    // The base goes first because it makes the buttons FindButton looks up. After a display change
    // the faces are set up again on the same buttons.
    CVRKFormView::OnInitialUpdate();
    for (const SButtonFace& face : kSplashButtonFaces)
        if (CUISimpleButton* button = FindButton(face.id)) button->SetupFromText(face.image);
}

void CVRKDefaultFormView::OnCommand(int32_t id)
{
    // Continue asks for form 1001, which the register maps to the plain view; other ids, such as
    // 2001 for minimise, go on to the base.
    if (id == 1120) {
        RequestForm(1001);
        return;
    }
    CVRKFormView::OnCommand(id);
}

std::unique_ptr<CVRKView> createDefaultFormView() { return std::make_unique<CVRKDefaultFormView>(); }
