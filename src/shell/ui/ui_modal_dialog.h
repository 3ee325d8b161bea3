#pragma once
// Modal dialogs of the dialog-style UI library: a CUIModalDialog is a group
// of kind 'dlog' that the UI controller shows while it is locked, and
// CUIFSDialog a modal dialog that carries a text (the file selector).
//
// How a dialog is drawn is the library's business and plugs in through
// SUILibraryHooks (loading a .UIE layout, writing one, running the dialog).
// Without it a layout never loads, finishing a layout does nothing, and a
// dialog runs as its plain stand-in (RunWithoutLibrary).
#include <cstdint>

#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "shell/ui/ui_group.h"

class CUIModalDialog;

// What the UI library supplies; unset hooks act as described above.
struct SUILibraryHooks {
    // Builds the group from a layout file; false when it cannot.
    bool (*loadLayout)(CUIGroup& group, const char* layoutFile) = nullptr;
    // Writes the group's elements to a layout file.
    void (*finishLayout)(CUIGroup& group, const char* layoutFile) = nullptr;
    // Runs the dialog modally; the result id that closed it (2 for OK).
    int (*runModal)(CUIModalDialog& dialog) = nullptr;
};
extern SUILibraryHooks gUILibraryHooks;

class CUIModalDialog : public CUIGroup {
public:
    static constexpr int kResultOk = 2;
    static constexpr int kResultCancel = 3;

    // A modal dialog (kind 'dlog', modal) with its tag and channel count;
    // joins gUIController's groups when a controller exists.
    CUIModalDialog(STag identifier, int32_t channelCount);
    // Leaves the controller's groups.
    ~CUIModalDialog() override;

    // Sets the background image (element of kind 14). Empty here.
    virtual void SetBackground();
    // Builds the dialog's group; true when it was built. Empty here.
    virtual bool BuildGroup(CUIGroup& group);
    virtual void OnShow();
    // Shown without the UI library; answers OK.
    virtual int RunWithoutLibrary();

    // Under gUIController: leaves a full-screen mode, has the controller show
    // the dialog modally (its group maker runs it), goes back to full screen
    // when it left it and the program is not quitting, and lets go of every
    // key of scan code 0 to 127 so that none pressed in the dialog reaches
    // the simulation. Without a controller the dialog runs as its stand-in.
    // The result id that closed it.
    virtual int RunModal();

    // One run of the dialog as the library or its stand-in shows it:
    // SetBackground, BuildGroup into this group, then the library's modal run
    // (which calls OnShow), or OnShow and RunWithoutLibrary.
    int RunStandIn();

    int32_t GetValue() const { return mChannelCount; }
    int GetResult() const { return mResult; }
    bool GetRestoreFullScreen() const { return mRestoreFullScreen != 0; }
    void SetRestoreFullScreen(bool restore) { mRestoreFullScreen = restore ? 1 : 0; }
    const VRKStr& GetBackgroundImage() const { return mBackground; }

protected:
    void SetBackgroundImage(const char* name) { mBackground = name; }
    bool LoadLayout(CUIGroup& group, const char* layoutFile);
    void FinishLayout(CUIGroup& group, const char* layoutFile);

private:
    int32_t mChannelCount;
    uint8_t mRestoreFullScreen = 1;
    int mResult = kResultOk;
    VRKStr mBackground;
};

// The UI library's file selector: a modal dialog with a style (0 new file,
// 1 open file), three values for the group that shows it, and the text it
// was given or chose.
class CUIFSDialog : public CUIModalDialog {
public:
    static constexpr uint32_t kTag = 1600;

    CUIFSDialog(uint8_t style, int32_t value1, int32_t value2, int32_t value3);

    void SetText(const char* text) { mText = text; }
    void GetText(VRKStr& text) const { text = mText; }

    uint8_t GetStyle() const { return mStyle; }
    uint8_t GetSecond() const { return mSecond; }
    int32_t GetValue1() const { return mValue1; }
    int32_t GetValue2() const { return mValue2; }
    int32_t GetValue3() const { return mValue3; }

private:
    uint8_t mStyle;
    uint8_t mSecond = 0;
    int32_t mValue1;
    int32_t mValue2;
    int32_t mValue3;
    VRKStr mText;
};
