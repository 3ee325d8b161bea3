/*
 * Runs a dialog from opening to closing and draws it over the forms. OnInitDialog loads, registers
 * and opens it; buttons, Enter and Esc end in EndDialog, which stores the result and closes the
 * window through DestroyWindow. Drawing goes through an off-screen frame, so a region can cut the
 * outline when the picture is copied to the screen. CVRKTransDialog adds that region and its own
 * placing on top of the base steps.
 */
#include "shell/app/dialog_view.h"

#include <algorithm>

#include "platform/frame_memory.h"
#include "shell/app/form_view.h"
#include "shell/app/vrk_app.h"

// Counts dialog objects, open or not; gActiveDialogCount counts the open ones.
int CVRKDialog::sLiveCount = 0;

namespace {

// The sender's parameter carries the low 32 bits of the object's address,
// as the main frame's display-change notice does.
uint32_t noticeParameter(const void* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

CVRKDialog::CVRKDialog(int32_t templateId) : mTemplateId(templateId)
{
    if (templateId != 0) mBackgroundName = "dialog.bmp";
    ++sLiveCount;
}

CVRKDialog::~CVRKDialog()
{
    // Needed here too, because DestroyWindow returns at once for a dialog that is not open.
    closeDialogWindow(this);
    DestroyWindow();
    --sLiveCount;
}

bool CVRKDialog::OnInitDialog(CSender* mainFrame)
{
    // The flag is not reset on closing, so a dialog object opens only once.
    if (mInitialised) return true;
    if (mAnnounce) gUISender.send(kNoticeDialogOpen, kNoticeUI, noticeParameter(this));
    LoadBackground();
    // A size set earlier through SetPlace wins over the bitmap's.
    if (mWidth == 0 && mHeight == 0 && mBackground.HasBits()) {
        mWidth = mBackground.GetWidth();
        mHeight = mBackground.GetHeight();
    }
    createTemplateControls(mTemplateId, mButtons, mZones, [this](int32_t id) { OnCommand(id); });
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
    DestroyWindow();
}

void CVRKDialog::DestroyWindow()
{
    // This guard lets EndDialog and the destructor both come here while the count drops and the
    // notice goes out only once.
    if (!mOpen) return;
    --gActiveDialogCount;
    mOpen = false;
    mVisible = false;
    closeDialogWindow(this);
    // The window's timers end with it.
    mTimers.KillTimers();
    if (mAnnounce) gUISender.send(kNoticeDialogClosed, kNoticeUI, noticeParameter(this));
}

void CVRKDialog::OnCommand(int32_t id)
{
    if (FindZone(id)) return;
    EndDialog(id);
}

void CVRKDialog::OnMouseMove(int32_t x, int32_t y)
{
    mMouse.Move(x, y);
    moveOverZones(mZones, x, y);
}

CUIMouseMove* CVRKDialog::FindZone(int32_t id) { return findZone(mZones, id); }

void CVRKDialog::OnOK()
{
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
        // As the window system's dialog manager does: a disabled cancel
        // button (IDCANCEL) takes Esc away.
        const CUISimpleButton* cancel = FindButton(kIdCancel);
        // Esc counts as taken even when the disabled button keeps the dialog open.
        if (!cancel || cancel->IsEnabled()) OnCancel();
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
    // A dialog larger than the desktop gets a negative place: 800 wide on 640 gives -80.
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
    // The right and bottom edges are outside: left 10 and width 100 cover x from 10 to 109.
    return x >= mLeft && x < mLeft + mWidth && y >= mTop && y < mTop + mHeight;
}

void CVRKDialog::receive(uint32_t a, uint32_t b, uint32_t)
{
    if (a != kNoticeDisplay || b != kNoticeMainFrame) return;
    const bool visible = mVisible;
    // Hidden while it is moved and reloaded; the old state comes back afterwards, so a hidden
    // dialog stays hidden.
    mVisible = false;
    CenterOnDesktop();
    LoadBackground();
    mVisible = visible;
}

void CVRKDialog::Draw(platform::FrameMemory& screen)
{
    if (!mVisible || mWidth <= 0 || mHeight <= 0) return;
    platform::FrameMemory client;
    if (!createLikeFrame(client, screen, mWidth, mHeight)) return;
    DrawBackground(client);
    for (const auto& button : mButtons) button->DrawItem(mMouse.ItemState(button.get(), mFocus), &client);
    copyFrameMemory(client, screen, mLeft, mTop, GetWindowRegion());
}

bool CVRKTransDialog::OnInitDialog(CSender* mainFrame)
{
    // The base goes first, since the region is built from the background it loads.
    const bool result = CVRKDialog::OnInitDialog(mainFrame);
    const std::string& name = GetBackgroundName();
    if (mBuildRegion) {
        buildRegionFromBackground(GetBackground(), mRegion);
        if (!mRegion.IsEmpty()) writeRegionFile(name, mRegion);
    } else if (!name.empty()) {
        loadRegionFile(name, mRegion);
    }
    // The window reaches to the region's right and bottom edges.
    if (!mRegion.IsEmpty()) {
        const SRgnRect box = mRegion.GetBoundingBox();
        SetPlace(GetLeft(), GetTop(), box.right, box.bottom);
    }
    // A loaded background overrides the size taken from the region's box.
    if (GetBackground().HasBits()) SetPlace(GetLeft(), GetTop(), GetBackground().GetWidth(), GetBackground().GetHeight());
    const CVRKDialog* parent = GetParentDialog();
    if (parent && parent->IsVisible()) {
        // A parent at 100 that is 400 wide puts a dialog 200 wide at 100 + (400 - 200) / 2 = 200.
        SetPlace(parent->GetLeft() + (parent->GetWidth() - GetWidth()) / 2,
                 parent->GetTop() + (parent->GetHeight() - GetHeight()) / 2, GetWidth(), GetHeight());
    } else {
        CenterOnDesktop();
    }
    // Kept on the desktop when it fits there.
    int32_t width = 0, height = 0;
    getFormScreenSize(width, height);
    int32_t left = GetLeft(), top = GetTop();
    // With a desktop of 800 and a width of 300, a left of 600 becomes 500. A dialog wider than the
    // desktop keeps its centred place.
    if (GetWidth() <= width) left = std::max(0, std::min(left, width - GetWidth()));
    if (GetHeight() <= height) top = std::max(0, std::min(top, height - GetHeight()));
    SetPlace(left, top, GetWidth(), GetHeight());
    return result;
}

bool CVRKTransDialog::HitTest(int32_t x, int32_t y) const
{
    if (!CVRKDialog::HitTest(x, y)) return false;
    // The region is in client coordinates, so the dialog's place is taken off first.
    return mRegion.IsEmpty() || mRegion.Contains(x - GetLeft(), y - GetTop());
}

void CVRKDialog::OnMouseButton(int32_t x, int32_t y, bool down)
{
    if (down) {
        mMouse.Press(mButtons, x, y, mFocus);
        return;
    }
    if (CUISimpleButton* clicked = mMouse.Release(mButtons, x, y)) clicked->Click();
}
