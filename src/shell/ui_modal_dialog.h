#pragma once
// The parts of the dialog-style UI library that its dialogs build on: the
// group (CUIGroup) that holds a dialog's element records, and the modal
// dialog (CUIModalDialog) with its background, layout and on-show hooks.
//
// The library itself (the controller that loads .UIE layouts, draws the
// elements and runs a dialog modally) plugs in through SUILibraryHooks.
// Without it a layout never loads, finishing a layout does nothing, and a
// dialog runs as its plain stand-in (RunWithoutLibrary).
#include <cstdint>
#include <vector>

#include "foundation/tag.h"
#include "foundation/vrk_str.h"

// One element of a dialog's layout.
struct SUIElement {
    STag type;       // 'abtn' animated button, 'sbtn' simple button, 'list', 'stat' static text
    int32_t id = 0;  // control id
    STag group;      // the dialog's group tag
    VRKStr image;    // image name, or the text of a static text
    VRKStr text2;    // second text (empty)
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = -1;  // -1: the natural size
    int32_t height = -1;
    int32_t flag1 = 0;
    int32_t flag2 = 0;
    int32_t animation[6] = {}; // the six further values of an animated button
    STag style;                // a static text's style ('dstt', 'fstt')
};

class CUIGroup {
public:
    // The dialog tag, the group kind ('dlog' for a modal dialog) and a flag
    // byte; the state flag starts clear.
    CUIGroup(STag dialogTag, STag kind, uint8_t flags);
    virtual ~CUIGroup();
    CUIGroup(const CUIGroup&) = delete;
    CUIGroup& operator=(const CUIGroup&) = delete;

    STag GetDialogTag() const { return mDialogTag; }
    STag GetKind() const { return mKind; }
    uint8_t GetFlags() const { return mFlags; }
    bool GetState() const { return mState; }
    void SetState(bool state) { mState = state; }

    void AddElement(const SUIElement& element) { mElements.push_back(element); }
    const std::vector<SUIElement>& GetElements() const { return mElements; }
    void ClearElements() { mElements.clear(); }

private:
    STag mDialogTag;
    STag mKind;
    uint8_t mFlags;
    bool mState = false;
    std::vector<SUIElement> mElements;
};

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

    // A modal dialog: kind 'dlog', flag byte 1.
    CUIModalDialog(STag identifier, int32_t value);
    ~CUIModalDialog() override;

    // Sets the background image (element of kind 14). Empty here.
    virtual void SetBackground();
    // Builds the dialog's group; true when it was built. Empty here.
    virtual bool BuildGroup(CUIGroup& group);
    virtual void OnShow();
    // Shown without the UI library; answers OK.
    virtual int RunWithoutLibrary();

    // SetBackground, BuildGroup into this group, then the library's modal
    // run (which calls OnShow), or OnShow and RunWithoutLibrary.
    int RunModal();

    int32_t GetValue() const { return mValue; }
    const VRKStr& GetBackgroundImage() const { return mBackground; }

protected:
    void SetBackgroundImage(const char* name) { mBackground = name; }
    bool LoadLayout(CUIGroup& group, const char* layoutFile);
    void FinishLayout(CUIGroup& group, const char* layoutFile);

private:
    int32_t mValue;
    VRKStr mBackground;
};
