#pragma once
// The viewer's dialogs: a form of labels, group boxes, edit fields, check
// boxes, push buttons and report-mode lists laid out in dialog units, drawn
// over the main window and run modally by it. Keys go to the focused
// control; Tab moves the focus, Enter presses the default button and Escape
// cancels (IDCANCEL).
#include "casklook/viewer_paint.h"
#include "platform/video_window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace casklook {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

struct SFormColumn {
    std::string title;
    int width;  // pixels
};

class CViewerForm {
public:
    enum class Kind { Label, Group, Edit, Check, Button, List };
    struct SControl {
        Kind kind = Kind::Label;
        int id = 0;
        platform::SRect rect;  // pixels, relative to the form's client area
        std::string text;
        bool checked = false;
        bool isDefault = false;
        std::vector<SFormColumn> columns;
        std::vector<std::vector<std::string>> rows;
        int selected = -1;
        int top = 0;
    };

    // Size in dialog units.
    CViewerForm(std::string caption, int width, int height);
    virtual ~CViewerForm() = default;
    CViewerForm(const CViewerForm&) = delete;
    CViewerForm& operator=(const CViewerForm&) = delete;

    // Controls, with their places in dialog units.
    void addLabel(const std::string& text, int left, int top, int right, int bottom, int id = 0);
    void addGroup(const std::string& text, int left, int top, int right, int bottom);
    void addEdit(int id, int left, int top, int right, int bottom);
    void addCheck(int id, const std::string& text, int left, int top, int right, int bottom);
    void addButton(int id, const std::string& text, bool isDefault, int left, int top, int right, int bottom);
    void addList(int id, std::vector<SFormColumn> columns, int left, int top, int right, int bottom);

    const std::string& caption() const { return mCaption; }
    std::string text(int id) const;
    void setText(int id, const std::string& text);
    bool checked(int id) const;
    void setChecked(int id, bool checked);
    void setRows(int id, std::vector<std::vector<std::string>> rows);
    const std::vector<std::vector<std::string>>& rows(int id) const;
    int selectedRow(int id) const;
    int focus() const { return mFocus; }
    void setFocus(int id) { mFocus = id; }

    // The form's size in pixels, its caption included.
    int pixelWidth() const;
    int pixelHeight() const;
    // Opening: the form's place over the owner's client area (centred).
    void placeOver(int ownerWidth, int ownerHeight);
    platform::SRect bounds() const { return mBounds; }
    // A control's place in the owner's client coordinates.
    platform::SRect controlRect(int id) const;

    // A message in the owner's client coordinates.
    void message(uint32_t message, uintptr_t wParam, int x, int y);
    void paint(CPainter& painter) const;

    void end(int result) { mResult = result; }
    bool ended() const { return mResult != 0; }
    int result() const { return mResult; }

protected:
    // A push button (OK and Cancel end the form by default).
    virtual void onCommand(int id);
    // An edit field's text changed.
    virtual void onChange(int id) { (void)id; }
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
    void click(int x, int y, bool doubleClick);
    void key(uintptr_t key);
    void character(uintptr_t character);
    void moveFocus();
    int lineHeight() const { return 13; }

    std::string mCaption;
    int mWidth;
    int mHeight;
    std::vector<SControl> mControls;
    platform::SRect mBounds;
    int mFocus = 0;
    int mResult = 0;
    int mLastClickId = 0;
    int mLastClickRow = -1;
    uint32_t mLastClickTicks = 0;
};

}  // namespace casklook
