/*
 * Builds a one-button message box from a layout file or, without one, from a table of positions.
 * SetContents stores the image names, text and size, which BuildGroup and SetBackground then read,
 * so the contents must be set before the dialog is built. The factory is registered during static
 * initialisation, which lets the alert be created by tag, while showAlert runs one directly from
 * the stack.
 */
#include "shell/ui/ui_alert.h"

#include <new>

#include "foundation/errors/vrk_exception.h"
#include "platform/message_box.h"
#include "render/video/engine_timer.h"
#include "shell/ui/ui_window_registry.h"

namespace {

constexpr char kLayoutFile[] = "Alert.UIE";
constexpr uint32_t kAlertTag = 'lert';

// Placement of the three elements by size: icon (x, y), button (x, y), text
// rectangle (x, y, width, height).
struct SAlertLayout {
    int32_t iconX, iconY;
    int32_t buttonX, buttonY;
    int32_t textX, textY, textWidth, textHeight;
};

// Indexed by Size, so the rows must stay in the order extra small, small, large. For kLarge (2)
// the icon goes to (121, 12), the button to (262, 388) and the text into 545 by 264 at (46, 88).
constexpr SAlertLayout kLayouts[3] = {
    {64, 8, 202, 212, 68, 103, 374, 66},
    {61, 10, 202, 292, 68, 103, 374, 145},
    {121, 12, 262, 388, 46, 88, 545, 264},
};

// The comma expression registers the factory and yields true just to give the variable a value;
// the call is a side effect of its initialisation.
[[maybe_unused]] const bool gAlertRegistered = (registerDialogFactory(kAlertTag, createAlert), true);

} // namespace

CUIAlert::CUIAlert()
    : CUIModalDialog(kAlertTag, 6)
{
    // Virtual calls in a constructor reach this class's versions, so a derived alert's
    // SetContents, SetIcon or SetButton is not used here.
    SetContents("", nullptr, kButtonOk, kExtraSmall);
}

CUIAlert::~CUIAlert() = default;

void CUIAlert::SetBackground()
{
    // A size outside the three leaves the background untouched.
    switch (mSize) {
    case kExtraSmall:
        SetBackgroundImage("D-xsmall.bmp");
        break;
    case kSmall:
        SetBackgroundImage("D-Small.bmp");
        break;
    case kLarge:
        SetBackgroundImage("D-Large.bmp");
        break;
    default:
        break;
    }
}

bool CUIAlert::BuildGroup(CUIGroup& group)
{
    if (LoadLayout(group, kLayoutFile)) return true;
    // An unlisted size gets all-zero coordinates instead of reading outside the table.
    const SAlertLayout layout = (mSize >= 0 && mSize < 3) ? kLayouts[mSize] : SAlertLayout{};

    SUIElement icon;
    icon.type = 'abtn';
    icon.id = 4;
    icon.group = kAlertTag;
    icon.image = mIconImage;
    icon.x = layout.iconX;
    icon.y = layout.iconY;
    icon.flag1 = 1;
    icon.flag2 = 0;
    const int32_t animation[6] = {0, 0, 0, 3, 1, 300};
    for (int i = 0; i < 6; ++i) icon.animation[i] = animation[i];
    group.AddElement(icon);

    SUIElement button;
    button.type = 'sbtn';
    button.id = 3;
    button.group = kAlertTag;
    button.image = mButtonImage;
    button.x = layout.buttonX;
    button.y = layout.buttonY;
    button.flag1 = 1;
    button.flag2 = 1;
    group.AddElement(button);

    SUIElement text;
    text.type = 'stat';
    text.id = 5;
    text.group = kAlertTag;
    text.image = mText;
    text.style = 'dstt';
    text.x = layout.textX;
    text.y = layout.textY;
    text.width = layout.textWidth;
    text.height = layout.textHeight;
    text.flag1 = 1;
    text.flag2 = 0;
    group.AddElement(text);

    FinishLayout(group, kLayoutFile);
    return true;
}

int CUIAlert::RunWithoutLibrary()
{
    platform::showMessageBox(gTimerAppHooks.caption ? gTimerAppHooks.caption : "", mText.getText(),
        platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    return kResultOk;
}

void CUIAlert::SetButton(int32_t button)
{
    switch (button) {
    case kButtonOk:
        mButtonImage = "D-OK.bmp";
        break;
    case kButtonCancel:
        mButtonImage = "D-Cancel.bmp";
        break;
    default:
        // Reported with the alert module's own source name and line, the
        // place the error reports of the system have always named.
        raiseException("Requested button is not defined", gMsgInternalError, "ui/Alert", 28);
    }
}

void CUIAlert::SetIcon(const char* imageName)
{
    mIconImage = (imageName && imageName[0]) ? imageName : "D-Aler-T.bmp";
}

void CUIAlert::SetContents(const char* text, const char* iconName, int32_t button, int32_t size)
{
    mText = text;
    SetIcon(iconName);
    SetButton(button);
    mSize = size;
}

CUIGroup* createAlert()
{
    return new (std::nothrow) CUIAlert();
}

void showAlert(const char* text)
{
    CUIAlert alert;
    alert.SetContents(text, nullptr, CUIAlert::kButtonOk, CUIAlert::kExtraSmall);
    alert.RunModal();
}
