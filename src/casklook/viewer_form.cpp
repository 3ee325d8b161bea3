/*
 * Keeps a dialog's controls in one vector and turns window messages into changes to them. Places
 * are stored in pixels relative to the area below the caption; drawing and hit tests add mBounds
 * and the caption height, so placeOver can move the form without touching the controls. Input goes
 * through message to click, key or character, which update a control and call the virtual
 * handlers. A nonzero mResult, set through end, marks the form as finished. Vector order decides
 * the Tab order, which control takes a click and what is painted on top.
 */
#include "casklook/viewer_form.h"

#include "casklook/keg_viewer_dlg.h"

#include <SDL.h>

#include <algorithm>

namespace casklook {
namespace {

constexpr int kCaptionHeight = 16;
constexpr int kHeaderHeight = 15;
constexpr uint32_t kDoubleClickTicks = 500;

bool inside(const platform::SRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

CViewerForm::SControl makeControl(CViewerForm::Kind kind, int id, const platform::SRect& rect, const std::string& text)
{
    CViewerForm::SControl control;
    control.kind = kind;
    control.id = id;
    control.rect = rect;
    control.text = text;
    return control;
}

}  // namespace

CViewerForm::CViewerForm(std::string caption, int width, int height)
    : mCaption(std::move(caption)), mWidth(width), mHeight(height)
{
    // Giving the form's own size as the owner's puts it at 0,0, so mBounds is usable before the
    // form is placed over a window. mWidth and mHeight must already be set, since placeOver reads
    // them through pixelWidth and pixelHeight.
    placeOver(dialogUnitsX(width), dialogUnitsY(height) + kCaptionHeight);
}

platform::SRect CViewerForm::place(int left, int top, int right, int bottom) const
{
    return {dialogUnitsX(left), dialogUnitsY(top), dialogUnitsX(right), dialogUnitsY(bottom)};
}

void CViewerForm::addLabel(const std::string& text, int left, int top, int right, int bottom, int id)
{
    mControls.push_back(makeControl(Kind::Label, id, place(left, top, right, bottom), text));
}

void CViewerForm::addGroup(const std::string& text, int left, int top, int right, int bottom)
{
    // Groups get id 0, which control() never finds and click skips, so a click inside a group box
    // reaches the controls it surrounds.
    mControls.push_back(makeControl(Kind::Group, 0, place(left, top, right, bottom), text));
}

void CViewerForm::addEdit(int id, int left, int top, int right, int bottom)
{
    mControls.push_back(makeControl(Kind::Edit, id, place(left, top, right, bottom), ""));
    // The first edit field added takes the focus unless another control already has it. A focus of
    // 0 means that no control has it.
    if (mFocus == 0) mFocus = id;
}

void CViewerForm::addCheck(int id, const std::string& text, int left, int top, int right, int bottom)
{
    mControls.push_back(makeControl(Kind::Check, id, place(left, top, right, bottom), text));
}

void CViewerForm::addButton(int id, const std::string& text, bool isDefault, int left, int top, int right, int bottom)
{
    SControl button = makeControl(Kind::Button, id, place(left, top, right, bottom), text);
    button.isDefault = isDefault;
    mControls.push_back(button);
}

void CViewerForm::addList(int id, std::vector<SFormColumn> columns, int left, int top, int right, int bottom)
{
    SControl list = makeControl(Kind::List, id, place(left, top, right, bottom), "");
    list.columns = std::move(columns);
    mControls.push_back(list);
}

CViewerForm::SControl* CViewerForm::control(int id)
{
    // Returns the first match, so ids have to be unique within a form. The pointer goes into
    // mControls and may dangle once another control is added. Id 0 marks controls without an id
    // and gives null even though such controls exist.
    for (SControl& c : mControls)
        if (c.id == id && id != 0) return &c;
    return nullptr;
}

const CViewerForm::SControl* CViewerForm::control(int id) const
{
    return const_cast<CViewerForm*>(this)->control(id);
}

std::string CViewerForm::text(int id) const
{
    const SControl* c = control(id);
    return c ? c->text : std::string();
}

void CViewerForm::setText(int id, const std::string& text)
{
    if (SControl* c = control(id)) c->text = text;
}

bool CViewerForm::checked(int id) const
{
    const SControl* c = control(id);
    return c && c->checked;
}

void CViewerForm::setChecked(int id, bool checked)
{
    if (SControl* c = control(id)) c->checked = checked;
}

void CViewerForm::setRows(int id, std::vector<std::vector<std::string>> rows)
{
    SControl* c = control(id);
    if (!c) return;
    // The old selection and scroll position could point past the end of the new rows, so both are
    // reset. onSelect is not called for this.
    c->rows = std::move(rows);
    c->selected = -1;
    c->top = 0;
}

const std::vector<std::vector<std::string>>& CViewerForm::rows(int id) const
{
    static const std::vector<std::vector<std::string>> kNone;
    const SControl* c = control(id);
    return c ? c->rows : kNone;
}

int CViewerForm::selectedRow(int id) const
{
    const SControl* c = control(id);
    return c ? c->selected : -1;
}

int CViewerForm::pixelWidth() const { return dialogUnitsX(mWidth); }
int CViewerForm::pixelHeight() const { return dialogUnitsY(mHeight) + kCaptionHeight; }

void CViewerForm::placeOver(int ownerWidth, int ownerHeight)
{
    const int width = pixelWidth();
    const int height = pixelHeight();
    // A form larger than its owner starts at 0 instead of a negative place, which keeps the start
    // of its caption in view. With an owner 640 wide and a form 400 wide, left is (640 - 400) / 2
    // = 120 and right is 520.
    const int left = std::max(0, (ownerWidth - width) / 2);
    const int top = std::max(0, (ownerHeight - height) / 2);
    mBounds = {left, top, left + width, top + height};
}

platform::SRect CViewerForm::controlRect(int id) const
{
    const SControl* c = control(id);
    if (!c) return {};
    const int x = mBounds.left;
    const int y = mBounds.top + kCaptionHeight;
    return {c->rect.left + x, c->rect.top + y, c->rect.right + x, c->rect.bottom + y};
}

void CViewerForm::onCommand(int id)
{
    if (id == IDOK || id == IDCANCEL) end(id);
}

void CViewerForm::message(uint32_t message, uintptr_t wParam, int x, int y)
{
    switch (message) {
    case platform::WM_LBUTTONDOWN: click(x, y, false); break;
    case WM_LBUTTONDBLCLK: click(x, y, true); break;
    case platform::WM_KEYDOWN: key(wParam); break;
    case platform::WM_CHAR: character(wParam); break;
    case platform::WM_MOUSEWHEEL:
        for (SControl& c : mControls) {
            if (c.kind != Kind::List) continue;
            // The high word of wParam is a signed distance, 120 for each notch: 120 moves the list
            // up 3 rows, and 0xFF88, read as -120, moves it down 3. Each list on the form scrolls,
            // wherever the pointer is. The inner max keeps the clamp's upper bound at 0 for an
            // empty list.
            const int notches = static_cast<int16_t>((wParam >> 16) & 0xFFFF) / 120;
            c.top = std::clamp(c.top - 3 * notches, 0, std::max(0, static_cast<int>(c.rows.size()) - 1));
        }
        break;
    default: break;
    }
}

void CViewerForm::click(int x, int y, bool doubleClick)
{
    for (SControl& c : mControls) {
        if (c.id == 0) continue;
        const platform::SRect r = controlRect(c.id);
        if (!inside(r, x, y)) continue;
        switch (c.kind) {
        case Kind::Edit: mFocus = c.id; return;
        case Kind::Check:
            mFocus = c.id;
            c.checked = !c.checked;
            return;
        case Kind::Button: onCommand(c.id); return;
        case Kind::List: {
            mFocus = c.id;
            if (y < r.top + kHeaderHeight) return;
            // This has to match the layout in paint, where rows start below the header and are
            // lineHeight() apart. With r.top 100, c.top 5 and y 141, (141 - 100 - 15) / 13 = 2, so
            // row 7 is hit.
            const int row = c.top + (y - r.top - kHeaderHeight) / lineHeight();
            if (row >= static_cast<int>(c.rows.size())) return;
            const uint32_t now = SDL_GetTicks();
            // Two single clicks on the same row also count as a double click when less than 500
            // ticks apart, for example at 1000 and 1400. The unsigned subtraction still gives the
            // right distance when the tick counter wraps.
            const bool twice = doubleClick || (mLastClickId == c.id && mLastClickRow == row &&
                                               now - mLastClickTicks < kDoubleClickTicks);
            // Clearing the id after a double click makes a quick third click a plain selection
            // instead of a second activation.
            mLastClickId = twice ? 0 : c.id;
            mLastClickRow = row;
            mLastClickTicks = now;
            c.selected = row;
            if (twice) {
                onActivate(c.id, row);
            } else {
                onSelect(c.id, row);
            }
            return;
        }
        default: return;
        }
    }
}

void CViewerForm::moveFocus()
{
    // Labels and groups take no focus; the other controls with an id follow in the order they were
    // added, and the last wraps to the first. In the audit trail dialog Tab goes from OK to the
    // list, the user filter, the file filter and back to OK.
    std::vector<int> order;
    for (const SControl& c : mControls)
        if (c.id != 0 && c.kind != Kind::Label && c.kind != Kind::Group) order.push_back(c.id);
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), mFocus);
    mFocus = at == order.end() || at + 1 == order.end() ? order.front() : *(at + 1);
}

void CViewerForm::key(uintptr_t key)
{
    switch (key) {
    case 0x09: moveFocus(); break;
    case 0x1B: onCommand(IDCANCEL); break;
    case 0x0D: {
        // Enter presses a focused button, or activates the selected row of a focused list. In the
        // remaining cases, a list without a selection included, it presses the first default
        // button.
        SControl* focused = control(mFocus);
        if (focused && focused->kind == Kind::Button) {
            onCommand(focused->id);
            break;
        }
        if (focused && focused->kind == Kind::List && focused->selected >= 0) {
            onActivate(focused->id, focused->selected);
            break;
        }
        for (const SControl& c : mControls)
            if (c.kind == Kind::Button && c.isDefault) {
                onCommand(c.id);
                break;
            }
        break;
    }
    case 0x20: {
        SControl* focused = control(mFocus);
        if (focused && focused->kind == Kind::Check) focused->checked = !focused->checked;
        break;
    }
    case 0x26:  // Up and Down move a list's selection
    case 0x28: {
        SControl* focused = control(mFocus);
        if (!focused || focused->kind != Kind::List || focused->rows.empty()) break;
        const int last = static_cast<int>(focused->rows.size()) - 1;
        // From no selection (-1), Down gives 0 and Up gives -2, which is clamped to 0, so either
        // key selects the first row. onSelect also runs when the selection is already at an end
        // and stays where it is.
        focused->selected = std::clamp(focused->selected + (key == 0x28 ? 1 : -1), 0, last);
        onSelect(focused->id, focused->selected);
        break;
    }
    default: break;
    }
}

void CViewerForm::character(uintptr_t character)
{
    SControl* focused = control(mFocus);
    if (!focused || focused->kind != Kind::Edit) return;
    // Backspace arrives as character 8 and removes one byte. Backspace in an empty field and other
    // control characters, such as 9 for Tab or 13 for Enter, return early, so onChange runs just
    // when the text has changed.
    if (character == 8) {
        if (focused->text.empty()) return;
        focused->text.pop_back();
    } else if (character >= 32 && character < 256 && character != 127) {
        focused->text += static_cast<char>(character);
    } else {
        return;
    }
    onChange(focused->id);
}

void CViewerForm::paint(CPainter& painter) const
{
    painter.fill(mBounds, kFaceColour);
    painter.frame(mBounds, kTextColour);
    const platform::SRect captionBar{mBounds.left + 1, mBounds.top + 1, mBounds.right - 1, mBounds.top + kCaptionHeight};
    painter.fill(captionBar, kHighlightColour);
    painter.text(mCaption, captionBar.left + 4, captionBar.top + 2, kWindowColour, captionBar);
    const int x = mBounds.left;
    const int y = mBounds.top + kCaptionHeight;
    for (const SControl& c : mControls) {
        // The same offsets as in controlRect, worked out here because controls with id 0 can't be
        // looked up by id.
        const platform::SRect r{c.rect.left + x, c.rect.top + y, c.rect.right + x, c.rect.bottom + y};
        const bool focused = c.id != 0 && c.id == mFocus;
        switch (c.kind) {
        case Kind::Label: painter.text(c.text, r.left, r.top + 2, kTextColour, mBounds); break;
        case Kind::Group: {
            // The frame starts 5 pixels down so that its upper line runs behind the title. The
            // fill then wipes that stretch of the line before the text is drawn, so the three
            // calls must stay in this order.
            painter.frame({r.left, r.top + 5, r.right, r.bottom}, kGreyColour);
            const int right = r.left + 6 + consoleTextWidth(c.text) + 4;
            painter.fill({r.left + 6, r.top, right, r.top + 11}, kFaceColour);
            painter.text(c.text, r.left + 8, r.top, kTextColour, mBounds);
            break;
        }
        case Kind::Edit:
            painter.fill(r, kWindowColour);
            painter.frame(r, focused ? kTextColour : kGreyColour);
            painter.text(c.text + (focused ? "|" : ""), r.left + 3, r.top + 3, kTextColour,
                         {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            break;
        case Kind::Check: {
            const platform::SRect box{r.left, r.top + 1, r.left + 11, r.top + 12};
            painter.fill(box, kWindowColour);
            painter.frame(box, focused ? kTextColour : kGreyColour);
            if (c.checked) painter.fill({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, kTextColour);
            painter.text(c.text, r.left + 16, r.top + 1, kTextColour, r);
            break;
        }
        case Kind::Button: {
            painter.frame(r, c.isDefault || focused ? kTextColour : kGreyColour);
            const int width = consoleTextWidth(c.text);
            painter.text(c.text, r.left + (r.width() - width) / 2, r.top + (r.height() - 11) / 2, kTextColour, r);
            break;
        }
        case Kind::List: {
            painter.fill(r, kWindowColour);
            painter.frame(r, kGreyColour);
            const platform::SRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            int left = r.left;
            for (const SFormColumn& column : c.columns) {
                const platform::SRect header{left, r.top, std::min(left + column.width, r.right), r.top + kHeaderHeight};
                painter.fill(header, kFaceColour);
                painter.frame(header, kGreyColour);
                painter.text(column.title, left + 4, r.top + 2, kTextColour, in);
                left += column.width;
            }
            int top = r.top + kHeaderHeight;
            for (int row = c.top; row < static_cast<int>(c.rows.size()) && top < r.bottom; ++row, top += lineHeight()) {
                const bool selected = row == c.selected;
                if (selected) painter.fill({in.left, top, in.right, std::min(top + lineHeight(), in.bottom)}, kHighlightColour);
                left = r.left;
                // A row may hold fewer or more cells than there are columns; the loop stops at the
                // shorter of the two.
                for (size_t column = 0; column < c.columns.size() && column < c.rows[static_cast<size_t>(row)].size(); ++column) {
                    const platform::SRect cell{left, top, std::min(left + c.columns[column].width - 2, in.right), in.bottom};
                    painter.text(c.rows[static_cast<size_t>(row)][column], left + 4, top + 1,
                                 selected ? kWindowColour : kTextColour, cell);
                    left += c.columns[column].width;
                }
            }
            break;
        }
        }
    }
}

}  // namespace casklook
