#pragma once
// CUIAlert: the UI library's alert, a modal message box with an icon, a
// text and one button, in three sizes. Its factory is registered under the
// tag 'lert' when the program starts.
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "shell/ui/ui_modal_dialog.h"

class CUIAlert : public CUIModalDialog {
public:
    enum Size : int32_t { kExtraSmall = 0, kSmall = 1, kLarge = 2 };
    enum Button : int32_t { kButtonOk = 0, kButtonCancel = 1 };

    // An extra-small alert with no text, the default icon and OK.
    CUIAlert();
    ~CUIAlert() override;

    // The background by size: "D-xsmall.bmp", "D-Small.bmp", "D-Large.bmp".
    void SetBackground() override;
    // The layout "Alert.UIE" when the UI library has it; otherwise the icon,
    // the button and the text by size, then the layout is written.
    bool BuildGroup(CUIGroup& group) override;
    // Shows the text in a system message box.
    int RunWithoutLibrary() override;

    // 0 "D-OK.bmp", 1 "D-Cancel.bmp"; any other raises and keeps the button.
    virtual void SetButton(int32_t button);
    // Null or empty: "D-Aler-T.bmp".
    virtual void SetIcon(const char* imageName);
    virtual void SetContents(const char* text, const char* iconName, int32_t button, int32_t size);

    int32_t GetSize() const { return mSize; }
    const VRKStr& GetButtonImage() const { return mButtonImage; }
    const VRKStr& GetIconImage() const { return mIconImage; }
    const VRKStr& GetText() const { return mText; }

private:
    int32_t mSize = kExtraSmall;
    VRKStr mButtonImage;
    VRKStr mIconImage;
    VRKStr mText;
};

// The alert's factory: a new CUIAlert, null when it cannot be allocated.
CUIGroup* createAlert();

// Runs an extra-small alert with the text, the default icon and OK.
void showAlert(const char* text);
