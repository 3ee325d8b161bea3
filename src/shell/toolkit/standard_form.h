#pragma once
// The standard controls every program's dialogs are made of: a form of
// labels, group boxes, edit fields, check boxes, radio buttons, push
// buttons, drop-down lists, spin buttons and report-mode lists laid out in
// dialog units. A form is drawn by its owner window, modal over it or
// modeless beside the owner's other content. Keys go to the focused control;
// Tab moves the focus, Enter presses the default button and Escape cancels
// (IDCANCEL).
#include "platform/video_window.h"
#include "shell/toolkit/form_paint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace toolkit {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

struct SFormColumn {
    std::string title;
    int width;  // pixels
};

class CStandardForm {
public:
    enum class Kind { Label, Group, Edit, Check, Radio, Button, List, Combo, Spin };
    struct SControl {
        Kind kind = Kind::Label;
        int id = 0;
        platform::SRect rect;  // pixels, relative to the form's client area
        std::string text;
        bool checked = false;
        bool isDefault = false;
        bool enabled = true;
        size_t limit = 0;  // an edit field's most characters; 0 for no limit
        std::vector<SFormColumn> columns;
        std::vector<std::vector<std::string>> rows;
        // A drop-down list's entries; a list's or drop-down's chosen row.
        std::vector<std::string> entries;
        int selected = -1;
        int top = 0;
        bool dropped = false;
        // A spin button: the edit field it counts in and its range (the
        // window system's default runs from 100 down to 0).
        int buddy = 0;
        int lower = 100;
        int upper = 0;
    };

    // Size in dialog units.
    CStandardForm(std::string caption, int width, int height);
    virtual ~CStandardForm() = default;
    CStandardForm(const CStandardForm&) = delete;
    CStandardForm& operator=(const CStandardForm&) = delete;

    // Controls, with their places in dialog units.
    void addLabel(const std::string& text, int left, int top, int right, int bottom, int id = 0);
    void addGroup(const std::string& text, int left, int top, int right, int bottom);
    void addEdit(int id, int left, int top, int right, int bottom, size_t limit = 0);
    void addCheck(int id, const std::string& text, int left, int top, int right, int bottom);
    // A radio button; clicking it clears the other radios of its group.
    void addRadio(int id, const std::string& text, int group, int left, int top, int right, int bottom);
    void addButton(int id, const std::string& text, bool isDefault, int left, int top, int right, int bottom);
    void addList(int id, std::vector<SFormColumn> columns, int left, int top, int right, int bottom);
    // A drop-down list of fixed entries; nothing chosen at first.
    void addCombo(int id, std::vector<std::string> entries, int left, int top, int right, int bottom);
    // A spin button counting its buddy edit field (0 for none) by one
    // within its range, towards the range's upper end with its upper arrow.
    void addSpin(int id, int buddy, int left, int top, int right, int bottom);

    const std::string& caption() const { return mCaption; }
    std::string text(int id) const;
    void setText(int id, const std::string& text);
    bool checked(int id) const;
    void setChecked(int id, bool checked);
    void setRows(int id, std::vector<std::vector<std::string>> rows);
    const std::vector<std::vector<std::string>>& rows(int id) const;
    int selectedRow(int id) const;
    // A drop-down list's chosen entry (-1 for none), its entries.
    int selection(int id) const { return selectedRow(id); }
    void setSelection(int id, int index);
    const std::vector<std::string>& entries(int id) const;
    void setSpinRange(int id, int lower, int upper);
    void spinRange(int id, int& lower, int& upper) const;
    bool enabled(int id) const;
    void enable(int id, bool on);
    bool has(int id) const { return control(id) != nullptr; }
    int focus() const { return mFocus; }
    void setFocus(int id) { mFocus = id; }

    // What a user does, by control id: a click on a button, check box or
    // radio (a disabled control does nothing), typing into an edit field
    // (the whole new text), choosing a drop-down entry, an arrow of a spin
    // button (+1 the upper arrow, -1 the lower).
    void click(int id);
    void type(int id, const std::string& text);
    void choose(int id, int index);
    void spin(int id, int direction);

    // The form's size in pixels, its caption included.
    int pixelWidth() const;
    int pixelHeight() const;
    // Opening: the form's place over the owner's client area (centred).
    void placeOver(int ownerWidth, int ownerHeight);
    // A modeless form's place in the owner's client area.
    void placeAt(int left, int top);
    platform::SRect bounds() const { return mBounds; }
    // A control's place in the owner's client coordinates.
    platform::SRect controlRect(int id) const;

    // A message in the owner's client coordinates.
    void message(uint32_t message, uintptr_t wParam, int x, int y);
    void paint(CPainter& painter) const;

    void end(int result) { mResult = result; }
    bool ended() const { return mResult != 0; }
    int result() const { return mResult; }
    // A modeless form starts again after it ended (it is only hidden).
    void reopen() { mResult = 0; }
    // Whether a modeless form is on the screen (shown until hidden).
    bool isShown() const { return mShown; }
    void show(bool shown) { mShown = shown; }

protected:
    // A push button (OK and Cancel end the form by default).
    virtual void onCommand(int id);
    // An edit field's text changed.
    virtual void onChange(int id) { (void)id; }
    // A check box or radio button was clicked.
    virtual void onClicked(int id) { (void)id; }
    // A drop-down list's choice changed.
    virtual void onSelChange(int id) { (void)id; }
    // A spin button's arrow; the buddy has already been counted when the
    // spin has one. `step` is the change, +1 or -1: the upper arrow of a
    // spin with the default range (100 to 0) gives -1.
    virtual void onSpin(int id, int step)
    {
        (void)id;
        (void)step;
    }
    // A double click on a list line.
    virtual void onActivate(int id, int row)
    {
        (void)id;
        (void)row;
    }
    // A list line was selected by a click.
    virtual void onSelect(int id, int row)
    {
        (void)id;
        (void)row;
    }

    SControl* control(int id);
    const SControl* control(int id) const;

private:
    platform::SRect place(int left, int top, int right, int bottom) const;
    void clickAt(int x, int y, bool doubleClick);
    void key(uintptr_t key);
    void character(uintptr_t character);
    void moveFocus();
    void clickCheck(SControl& c);
    int lineHeight() const { return 13; }

    std::string mCaption;
    int mWidth;
    int mHeight;
    std::vector<SControl> mControls;
    std::vector<std::pair<int, int>> mRadioGroups;  // radio id, group
    platform::SRect mBounds;
    int mFocus = 0;
    int mResult = 0;
    bool mShown = true;
    int mLastClickId = 0;
    int mLastClickRow = -1;
    uint32_t mLastClickTicks = 0;
};

// Called by a program's modal loop whenever a modal form has no message
// waiting: a test looks at the form and may end it. Unset, the loop waits
// for the user.
extern std::function<void(CStandardForm&)> gModalFormIdle;

}  // namespace toolkit
