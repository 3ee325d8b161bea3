/*
 * Runs bitmap-backed dialogs from setup to result. OnInitDialog loads the picture, builds buttons
 * from the template and opens the dialog; a click or key then leads to EndDialog, which stores the
 * result and closes it. mOpen records whether this dialog is counted in gActiveDialogCount, so
 * each change of that count is paired with it. CVRKTransDialog adds a region that limits where the
 * dialog can be hit.
 */
#include "shell/dialog_view.h"

#include <algorithm>

#include "platform/frame_memory.h"
#include "shell/form_view.h"

int CVRKDialog::sLiveCount = 0;

CVRKDialog::CVRKDialog(int32_t templateId) : mTemplateId(templateId)
{
    if (templateId != 0) mBackgroundName = "dialog.bmp";
    ++sLiveCount;
}

CVRKDialog::~CVRKDialog()
{
    closeDialogWindow(this);
    // A dialog already ended has left the count, so only an open one is subtracted.
    if (mOpen) --gActiveDialogCount;
    --sLiveCount;
}

bool CVRKDialog::OnInitDialog(CSender* mainFrame)
{
    // Setup happens once: later calls add no second set of buttons, and do not reopen a dialog
    // that has ended.
    if (mInitialised) return true;
    LoadBackground();
    // The picture sets the size only if none was given before.
    if (mWidth == 0 && mHeight == 0 && mBackground.HasBits()) {
        mWidth = mBackground.GetWidth();
        mHeight = mBackground.GetHeight();
    }
    for (const SDialogControl& control : dialogTemplate(mTemplateId)) {
        if (control.kind != EControlKind::kButton) continue;
        auto button = std::make_unique<CUISimpleButton>();
        button->SetControlId(control.id);
        button->SetRect(control.rect);
        button->SetWindowText(control.text);
        // The button reports its id through this callback, so a click ends the dialog with that id
        // as the result. The captured pointer stays valid because the dialog owns its buttons.
        button->SetParent([this](int32_t id) { EndDialog(id); });
        mButtons.push_back(std::move(button));
    }
    if (mainFrame) mainFrame->addReceiver(this);
    mInitialised = true;
    if (!mOpen) ++gActiveDialogCount;
    mOpen = true;
    mVisible = true;
    openDialogWindow(this);
    return true;
}

void CVRKDialog::EndDialog(int result)
{
    mResult = result;
    if (mOpen) --gActiveDialogCount;
    mOpen = false;
    mVisible = false;
    closeDialogWindow(this);
}

void CVRKDialog::OnOK()
{
    // Enter acts for the focused button by using its id as the result; without a focus the result
    // is 1.
    if (mFocus) {
        EndDialog(mFocus->GetControlId());
        return;
    }
    EndDialog(1);
}

bool CVRKDialog::OnKey(int key)
{
    if (!mOpen) return false;
    if (key == kKeyEnter) {
        OnOK();
        return true;
    }
    if (key == kKeyEscape) {
        OnCancel();
        return true;
    }
    return false;
}

CUISimpleButton* CVRKDialog::FindButton(int32_t id)
{
    for (const auto& button : mButtons)
        if (button->GetControlId() == id) return button.get();
    return nullptr;
}

void CVRKDialog::CenterOnDesktop()
{
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    // A dialog wider than the screen gets a negative left: 640 and 800 give -80.
    mLeft = (width - mWidth) / 2;
    mTop = (height - mHeight) / 2;
}

void CVRKDialog::LoadBackground()
{
    if (!mBackgroundName.empty()) mBackground.Load(mBackgroundName.c_str());
}

void CVRKDialog::DrawBackground(platform::FrameMemory& frame)
{
    if (mBackground.HasBits()) mBackground.Blit(frame, 0, 0, mWidth, mHeight, 0, 0);
}

bool CVRKDialog::HitTest(int32_t x, int32_t y) const
{
    return x >= mLeft && x < mLeft + mWidth && y >= mTop && y < mTop + mHeight;
}

void CVRKDialog::receive(uint32_t a, uint32_t b, uint32_t)
{
    if (a != kNoticeDisplay || b != kNoticeMainFrame) return;
    // Hidden while it is moved and its picture reloaded, then given back its former visibility, so
    // an ended dialog stays hidden.
    const bool visible = mVisible;
    mVisible = false;
    CenterOnDesktop();
    LoadBackground();
    mVisible = visible;
}

void CVRKDialog::Draw(platform::FrameMemory& screen)
{
    if (!mVisible || mWidth <= 0 || mHeight <= 0) return;
    // Drawn into a frame of its own, where the dialog's corner is 0,0, then copied to its place
    // through the window region. If that frame cannot be made, the screen is left unchanged.
    platform::FrameMemory client;
    if (!createLikeFrame(client, screen, mWidth, mHeight)) return;
    DrawBackground(client);
    for (const auto& button : mButtons) button->DrawItem(mMouse.ItemState(button.get(), mFocus), &client);
    copyFrameMemory(client, screen, mLeft, mTop, GetWindowRegion());
}

bool CVRKTransDialog::OnInitDialog(CSender* mainFrame)
{
    const bool result = CVRKDialog::OnInitDialog(mainFrame);
    const std::string& name = GetBackgroundName();
    if (mBuildRegion) {
        buildRegionFromBackground(GetBackground(), mRegion);
        if (!mRegion.IsEmpty()) writeRegionFile(name, mRegion);
    } else if (!name.empty()) {
        loadRegionFile(name, mRegion);
    }
    // The picture's size replaces any earlier one, and must be set before centring, which depends
    // on it.
    if (GetBackground().HasBits()) SetPlace(GetLeft(), GetTop(), GetBackground().GetWidth(), GetBackground().GetHeight());
    CenterOnDesktop();
    // Kept on the desktop when it fits there.
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    int32_t left = GetLeft(), top = GetTop();
    // With a screen of 800 and a width of 300, left is held between 0 and 500. An oversized dialog
    // stays centred.
    if (GetWidth() <= width) left = std::max(0, std::min(left, width - GetWidth()));
    if (GetHeight() <= height) top = std::max(0, std::min(top, height - GetHeight()));
    SetPlace(left, top, GetWidth(), GetHeight());
    return result;
}

bool CVRKTransDialog::HitTest(int32_t x, int32_t y) const
{
    if (!CVRKDialog::HitTest(x, y)) return false;
    // The region uses dialog coordinates: with left at 250, x 260 is tested as 10. An empty region
    // leaves the whole rectangle active.
    return mRegion.IsEmpty() || mRegion.Contains(x - GetLeft(), y - GetTop());
}

void CVRKDialog::OnMouseButton(int32_t x, int32_t y, bool down)
{
    if (down) {
        mMouse.Press(mButtons, x, y, mFocus);
        return;
    }
    // The click fires on release, and only if the tracker returns a button for it.
    if (CUISimpleButton* clicked = mMouse.Release(mButtons, x, y)) clicked->Click();
}

void CVRKDialog::OnMouseMove(int32_t x, int32_t y) { mMouse.Move(x, y); }
