/*
 * Keeps a dialog's controls in one sequence, turns window messages into changes of their state,
 * and draws them. message() passes clicks, keys and characters to handlers that update a control
 * and call a hook such as onCommand or onSelect, which a derived form overrides to react. click,
 * type, choose and spin reach controls by id instead of by pixel and call hooks as well. Control
 * rectangles are relative to the area below the caption, and the form's position in mBounds is
 * added for hit-testing and painting. mFocus names the focused control by id, with 0 for none.
 */
#include "shell/toolkit/standard_form.h"

#include "shell/toolkit/form_paint.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace toolkit {

std::function<void(CStandardForm&)> gModalFormIdle;

namespace {

// The form's size in dialog units leaves the caption out, so this is added to the pixel height and
// to the y of each control.
constexpr int kCaptionHeight = 16;
constexpr int kHeaderHeight = 15;

// The right and bottom edges lie outside, so two controls that share an edge do not both claim a
// pixel.
bool inside(const platform::SRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

CStandardForm::SControl makeControl(CStandardForm::Kind kind, int id, const platform::SRect& rect, const std::string& text)
{
    CStandardForm::SControl control;
    control.kind = kind;
    control.id = id;
    control.rect = rect;
    control.text = text;
    return control;
}

}  // namespace

CStandardForm::CStandardForm(std::string caption, int width, int height)
    : mCaption(std::move(caption)), mWidth(width), mHeight(height)
{
    // An owner of exactly the form's own size puts the form at (0, 0) until it is placed again.
    placeOver(dialogUnitsX(width), dialogUnitsY(height) + kCaptionHeight);
}

platform::SRect CStandardForm::place(int left, int top, int right, int bottom) const
{
    // Edges are converted, not sizes, so controls that meet in dialog units also meet in pixels. A
    // span from 7 to 293 becomes 12 to 512.
    return {dialogUnitsX(left), dialogUnitsY(top), dialogUnitsX(right), dialogUnitsY(bottom)};
}

void CStandardForm::addLabel(const std::string& text, int left, int top, int right, int bottom, int id)
{
    mControls.push_back(makeControl(Kind::Label, id, place(left, top, right, bottom), text));
}

void CStandardForm::addGroup(const std::string& text, int left, int top, int right, int bottom)
{
    // Id 0 keeps a group out of lookups, clicks and the Tab order.
    mControls.push_back(makeControl(Kind::Group, 0, place(left, top, right, bottom), text));
}

void CStandardForm::addEdit(int id, int left, int top, int right, int bottom, size_t limit)
{
    mControls.push_back(makeControl(Kind::Edit, id, place(left, top, right, bottom), ""));
    mControls.back().limit = limit;
    // The first edit field added takes the focus, unless a control already has it.
    if (mFocus == 0) mFocus = id;
}

void CStandardForm::addRadio(int id, const std::string& text, int group, int left, int top, int right, int bottom)
{
    mControls.push_back(makeControl(Kind::Radio, id, place(left, top, right, bottom), text));
    // The group number is kept beside the controls; clickCheck uses it to find which radios to
    // clear.
    mRadioGroups.emplace_back(id, group);
}

void CStandardForm::addCombo(int id, std::vector<std::string> entries, int left, int top, int right, int bottom)
{
    SControl combo = makeControl(Kind::Combo, id, place(left, top, right, bottom), "");
    combo.entries = std::move(entries);
    mControls.push_back(combo);
}

void CStandardForm::addSpin(int id, int buddy, int left, int top, int right, int bottom)
{
    SControl spin = makeControl(Kind::Spin, id, place(left, top, right, bottom), "");
    // The buddy is looked up by id when the spin is used, so it may be added after the spin.
    spin.buddy = buddy;
    mControls.push_back(spin);
}

void CStandardForm::addCheck(int id, const std::string& text, int left, int top, int right, int bottom)
{
    mControls.push_back(makeControl(Kind::Check, id, place(left, top, right, bottom), text));
}

void CStandardForm::addButton(int id, const std::string& text, bool isDefault, int left, int top, int right, int bottom)
{
    SControl button = makeControl(Kind::Button, id, place(left, top, right, bottom), text);
    button.isDefault = isDefault;
    mControls.push_back(button);
}

void CStandardForm::addList(int id, std::vector<SFormColumn> columns, int left, int top, int right, int bottom)
{
    SControl list = makeControl(Kind::List, id, place(left, top, right, bottom), "");
    list.columns = std::move(columns);
    mControls.push_back(list);
}

CStandardForm::SControl* CStandardForm::control(int id)
{
    // With duplicate ids the first control added wins. Id 0 finds nothing, since several labels
    // and groups may share it.
    for (SControl& c : mControls)
        if (c.id == id && id != 0) return &c;
    return nullptr;
}

const CStandardForm::SControl* CStandardForm::control(int id) const
{
    return const_cast<CStandardForm*>(this)->control(id);
}

std::string CStandardForm::text(int id) const
{
    const SControl* c = control(id);
    return c ? c->text : std::string();
}

void CStandardForm::setText(int id, const std::string& text)
{
    // Unlike type(), this ignores the edit limit and calls no hook, so a form can use it inside
    // its own hooks without being called back.
    if (SControl* c = control(id)) c->text = text;
}

bool CStandardForm::checked(int id) const
{
    const SControl* c = control(id);
    return c && c->checked;
}

void CStandardForm::setChecked(int id, bool checked)
{
    // Sets this one control only: the other radios of a group are not cleared, and onClicked is
    // not called.
    if (SControl* c = control(id)) c->checked = checked;
}

void CStandardForm::setRows(int id, std::vector<std::vector<std::string>> rows)
{
    SControl* c = control(id);
    if (!c) return;
    c->rows = std::move(rows);
    // The selection and scroll position index the old rows, so both start over with the new ones.
    c->selected = -1;
    c->top = 0;
}

const std::vector<std::vector<std::string>>& CStandardForm::rows(int id) const
{
    // Static, so that the reference returned for an unknown id stays valid after the call.
    static const std::vector<std::vector<std::string>> kNone;
    const SControl* c = control(id);
    return c ? c->rows : kNone;
}

int CStandardForm::selectedRow(int id) const
{
    const SControl* c = control(id);
    return c ? c->selected : -1;
}

void CStandardForm::setSelection(int id, int index)
{
    SControl* c = control(id);
    if (!c) return;
    // Checked against entries, which addCombo fills, not against a list's rows. An index out of
    // range clears the selection, and onSelChange is not called.
    c->selected = index >= 0 && index < static_cast<int>(c->entries.size()) ? index : -1;
}

const std::vector<std::string>& CStandardForm::entries(int id) const
{
    static const std::vector<std::string> kNone;
    const SControl* c = control(id);
    return c ? c->entries : kNone;
}

void CStandardForm::setSpinRange(int id, int lower, int upper)
{
    if (SControl* c = control(id)) {
        // lower may be greater than upper; spin() takes its counting direction from their order.
        c->lower = lower;
        c->upper = upper;
    }
}

void CStandardForm::spinRange(int id, int& lower, int& upper) const
{
    const SControl* c = control(id);
    lower = c ? c->lower : 0;
    upper = c ? c->upper : 0;
}

bool CStandardForm::enabled(int id) const
{
    const SControl* c = control(id);
    return c && c->enabled;
}

void CStandardForm::enable(int id, bool on)
{
    if (SControl* c = control(id)) c->enabled = on;
}

void CStandardForm::clickCheck(SControl& c)
{
    if (c.kind == Kind::Check) {
        c.checked = !c.checked;
    } else {
        // Looks up the group of the clicked radio, then clears its other members. Radios with
        // another group number keep their state.
        int group = 0;
        for (const auto& [radio, its] : mRadioGroups)
            if (radio == c.id) group = its;
        for (const auto& [radio, its] : mRadioGroups)
            if (its == group && radio != c.id) setChecked(radio, false);
        c.checked = true;
    }
    // Called after the states are final, so the hook can read them. Clicking a radio that is
    // already chosen reports again.
    onClicked(c.id);
}

void CStandardForm::click(int id)
{
    SControl* c = control(id);
    if (!c || !c->enabled) return;
    // Focus moves here for a button too, whereas a mouse click on a button in clickAt leaves the
    // focus where it was.
    mFocus = id;
    if (c->kind == Kind::Button) {
        onCommand(id);
    } else if (c->kind == Kind::Check || c->kind == Kind::Radio) {
        clickCheck(*c);
    }
}

void CStandardForm::type(int id, const std::string& text)
{
    SControl* c = control(id);
    if (!c || !c->enabled || c->kind != Kind::Edit) return;
    // A limit of 0 means no limit; longer text is cut, not refused.
    c->text = c->limit ? text.substr(0, c->limit) : text;
    onChange(id);
}

void CStandardForm::choose(int id, int index)
{
    SControl* c = control(id);
    if (!c || !c->enabled || c->kind != Kind::Combo) return;
    // Closed before the index is checked, so even a choice that changes nothing folds the list
    // away.
    c->dropped = false;
    if (index < 0 || index >= static_cast<int>(c->entries.size()) || index == c->selected) return;
    c->selected = index;
    onSelChange(id);
}

void CStandardForm::spin(int id, int direction)
{
    SControl* c = control(id);
    if (!c || !c->enabled || c->kind != Kind::Spin) return;
    // The upper arrow counts towards the range's upper end: up with a range
    // given low to high, down with the default range of 100 to 0.
    const int toUpper = c->lower <= c->upper ? 1 : -1;
    // For a range of 100 to 0 the upper arrow gives -1, so 5 becomes 4; for 0 to 100 it gives 1,
    // so 5 becomes 6.
    const int step = direction > 0 ? toUpper : -toUpper;
    if (SControl* buddy = control(c->buddy)) {
        // Empty or non-numeric text reads as 0 and is then brought into range: with 1 to 31, a
        // step either way from an empty field shows 1.
        const long shown = std::strtol(buddy->text.c_str(), nullptr, 10);
        // std::clamp needs its lower bound first, hence the min and max for ranges given high to
        // low.
        const long counted = std::clamp<long>(shown + step, std::min(c->lower, c->upper), std::max(c->lower, c->upper));
        buddy->text = std::to_string(counted);
    }
    // Reported even when the number stayed at an end of the range or no buddy was found. onChange
    // is not called for the buddy.
    onSpin(id, step);
}

int CStandardForm::pixelWidth() const { return dialogUnitsX(mWidth); }
int CStandardForm::pixelHeight() const { return dialogUnitsY(mHeight) + kCaptionHeight; }

void CStandardForm::placeOver(int ownerWidth, int ownerHeight)
{
    const int width = pixelWidth();
    const int height = pixelHeight();
    // Centres the form, but keeps its top-left corner visible when it is larger than the owner. A
    // form 525 pixels wide over 640 starts at 115 / 2 = 57.
    const int left = std::max(0, (ownerWidth - width) / 2);
    const int top = std::max(0, (ownerHeight - height) / 2);
    mBounds = {left, top, left + width, top + height};
}

void CStandardForm::placeAt(int left, int top)
{
    mBounds = {left, top, left + pixelWidth(), top + pixelHeight()};
}

platform::SRect CStandardForm::controlRect(int id) const
{
    const SControl* c = control(id);
    if (!c) return {};
    const int x = mBounds.left;
    const int y = mBounds.top + kCaptionHeight;
    return {c->rect.left + x, c->rect.top + y, c->rect.right + x, c->rect.bottom + y};
}

void CStandardForm::onCommand(int id)
{
    // Other ids do nothing here. An override should pass on what it does not handle, or Cancel no
    // longer closes the form.
    if (id == IDOK || id == IDCANCEL) end(id);
}

void CStandardForm::message(uint32_t message, uintptr_t wParam, int x, int y)
{
    switch (message) {
    case platform::WM_LBUTTONDOWN: clickAt(x, y, false); break;
    case platform::WM_LBUTTONDBLCLK: clickAt(x, y, true); break;
    case platform::WM_KEYDOWN: key(wParam); break;
    case platform::WM_CHAR: character(wParam); break;
    case platform::WM_MOUSEWHEEL:
        // The wheel scrolls each list of the form, wherever the pointer is.
        for (SControl& c : mControls) {
            if (c.kind != Kind::List) continue;
            // The high word is signed: 0xFF88 is -120, one notch, which moves the list 3 rows
            // down. Movement of less than 120 divides to 0 and is dropped.
            const int notches = static_cast<int16_t>((wParam >> 16) & 0xFFFF) / 120;
            // The bound lets the last row rise to the top of the list but no further, so some row
            // stays in view.
            c.top = std::clamp(c.top - 3 * notches, 0, std::max(0, static_cast<int>(c.rows.size()) - 1));
        }
        break;
    default: break;
    }
}

void CStandardForm::clickAt(int x, int y, bool doubleClick)
{
    // An open drop-down lies over the controls below it.
    for (SControl& c : mControls) {
        if (c.kind != Kind::Combo || !c.dropped) continue;
        const platform::SRect r = controlRect(c.id);
        // Division rounds towards zero, so a point just above r.bottom also gives row 0; the test
        // of y below is what rules it out.
        const int row = (y - r.bottom) / lineHeight();
        c.dropped = false;
        if (x >= r.left && x < r.right && y >= r.bottom && row < static_cast<int>(c.entries.size())) {
            choose(c.id, row);
            return;
        }
    }
    // Where controls overlap, the first one added takes the click. A disabled control takes it
    // too, without acting, so nothing beneath reacts.
    for (SControl& c : mControls) {
        if (c.id == 0) continue;
        const platform::SRect r = controlRect(c.id);
        if (!inside(r, x, y)) continue;
        if (!c.enabled) return;
        switch (c.kind) {
        case Kind::Edit: mFocus = c.id; return;
        case Kind::Check:
        case Kind::Radio:
            mFocus = c.id;
            clickCheck(c);
            return;
        case Kind::Button: onCommand(c.id); return;
        case Kind::Combo:
            mFocus = c.id;
            c.dropped = !c.dropped;
            return;
        // The upper half of the control is the upper arrow.
        case Kind::Spin: spin(c.id, y < r.top + r.height() / 2 ? 1 : -1); return;
        case Kind::List: {
            mFocus = c.id;
            // A click on the column headers only moves the focus.
            if (y < r.top + kHeaderHeight) return;
            const int row = c.top + (y - r.top - kHeaderHeight) / lineHeight();
            // Below the last row the selection stays as it is.
            if (row >= static_cast<int>(c.rows.size())) return;
            const uint32_t now = SDL_GetTicks();
            // Either the window system reports the double click, or two presses on the same row of
            // the same list within 500 ticks make one.
            const bool twice = doubleClick || (mLastClickId == c.id && mLastClickRow == row &&
                                               now - mLastClickTicks < kDoubleClickTicks);
            // Id 0 after a double click makes a third quick click start afresh instead of
            // activating again, also when activation has filled the list with new rows.
            mLastClickId = twice ? 0 : c.id;
            mLastClickRow = row;
            mLastClickTicks = now;
            // Set before the hooks run, because a hook may replace the rows, and setRows then
            // clears the selection for the new ones.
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

void CStandardForm::moveFocus()
{
    std::vector<int> order;
    // Tab follows the order in which controls were added. Labels, groups, spins and disabled
    // controls are passed over.
    for (const SControl& c : mControls)
        if (c.id != 0 && c.enabled && c.kind != Kind::Label && c.kind != Kind::Group && c.kind != Kind::Spin)
            order.push_back(c.id);
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), mFocus);
    // After the last control, or when the focused one is no longer in the order, the focus returns
    // to the first.
    mFocus = at == order.end() || at + 1 == order.end() ? order.front() : *(at + 1);
}

void CStandardForm::key(uintptr_t key)
{
    switch (key) {
    case 0x09: moveFocus(); break;
    case 0x1B: onCommand(IDCANCEL); break;
    // Enter goes to a focused button first, then to a focused list's selected row, and otherwise
    // to the first default button. A list with nothing selected therefore falls through to the
    // default button.
    case 0x0D: {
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
    // Only checks and radios react to the space key here; a space typed into an edit field arrives
    // through character().
    case 0x20: {
        SControl* focused = control(mFocus);
        if (focused && focused->enabled && (focused->kind == Kind::Check || focused->kind == Kind::Radio))
            clickCheck(*focused);
        break;
    }
    case 0x26:  // Up and Down move a list's selection
    case 0x28: {
        SControl* focused = control(mFocus);
        if (focused && focused->kind == Kind::Combo && !focused->entries.empty()) {
            const int last = static_cast<int>(focused->entries.size()) - 1;
            // With nothing selected (-1), Down gives 0 and Up gives -2, clamped to 0, so either
            // key picks the first entry. At the ends choose() sees no change and calls no hook.
            choose(focused->id, std::clamp(focused->selected + (key == 0x28 ? 1 : -1), 0, last));
            break;
        }
        if (!focused || focused->kind != Kind::List || focused->rows.empty()) break;
        const int last = static_cast<int>(focused->rows.size()) - 1;
        focused->selected = std::clamp(focused->selected + (key == 0x28 ? 1 : -1), 0, last);
        // Unlike the combo above, a list reports here even when the selection was already at its
        // end and did not move.
        onSelect(focused->id, focused->selected);
        break;
    }
    default: break;
    }
}

void CStandardForm::character(uintptr_t character)
{
    SControl* focused = control(mFocus);
    if (!focused || focused->kind != Kind::Edit || !focused->enabled) return;
    if (character == 8) {
        if (focused->text.empty()) return;
        focused->text.pop_back();
    } else if (character >= 32 && character < 256 && character != 127) {
        // Characters are stored as single bytes, so the limit counts bytes, and backspace takes
        // off exactly one.
        if (focused->limit && focused->text.size() >= focused->limit) return;
        focused->text += static_cast<char>(character);
    } else {
        // Other control codes leave the text alone and must not reach onChange.
        return;
    }
    onChange(focused->id);
}

void CStandardForm::paint(CPainter& painter) const
{
    painter.fill(mBounds, kFaceColour);
    painter.frame(mBounds, kTextColour);
    const platform::SRect captionBar{mBounds.left + 1, mBounds.top + 1, mBounds.right - 1, mBounds.top + kCaptionHeight};
    painter.fill(captionBar, kHighlightColour);
    painter.text(mCaption, captionBar.left + 4, captionBar.top + 2, kWindowColour, captionBar);
    const int x = mBounds.left;
    const int y = mBounds.top + kCaptionHeight;
    for (const SControl& c : mControls) {
        const platform::SRect r{c.rect.left + x, c.rect.top + y, c.rect.right + x, c.rect.bottom + y};
        const bool focused = c.id != 0 && c.id == mFocus;
        const uint32_t ink = c.enabled ? kTextColour : kGreyColour;
        // A disabled control's text is grey, etched into the face as the
        // window system draws it, so that it does not read as clickable.
        const auto write = [&](const std::string& text, int left, int top, const platform::SRect& clip) {
            // The white copy goes first, one pixel down and to the right, so that the grey text
            // lies on top of it.
            if (!c.enabled) painter.text(text, left + 1, top + 1, kWindowColour, clip);
            painter.text(text, left, top, ink, clip);
        };
        switch (c.kind) {
        case Kind::Label: write(c.text, r.left, r.top + 2, mBounds); break;
        case Kind::Group: {
            // The frame's top edge runs 5 pixels down, through the middle of the title; the fill
            // that follows clears it behind the text.
            painter.frame({r.left, r.top + 5, r.right, r.bottom}, kGreyColour);
            const int right = r.left + 6 + consoleTextWidth(c.text) + 4;
            painter.fill({r.left + 6, r.top, right, r.top + 11}, kFaceColour);
            painter.text(c.text, r.left + 8, r.top, kTextColour, mBounds);
            break;
        }
        case Kind::Edit:
            painter.fill(r, c.enabled ? kWindowColour : kFaceColour);
            painter.frame(r, focused ? kTextColour : kGreyColour);
            // The bar after the text is the caret. It stands at the end because character() adds
            // and removes there only.
            painter.text(c.text + (focused && c.enabled ? "|" : ""), r.left + 3, r.top + 3, ink,
                         {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            break;
        case Kind::Check:
        case Kind::Radio: {
            const platform::SRect box{r.left, r.top + 1, r.left + 11, r.top + 12};
            painter.fill(box, c.enabled ? kWindowColour : kFaceColour);
            painter.frame(box, focused ? kTextColour : kGreyColour);
            // The box is 11 pixels square, so an inset of 3 leaves a mark of 5 by 5.
            if (c.checked) painter.fill({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, ink);
            write(c.text, r.left + 16, r.top + 1, r);
            break;
        }
        case Kind::Combo: {
            painter.fill(r, c.enabled ? kWindowColour : kFaceColour);
            painter.frame(r, focused ? kTextColour : kGreyColour);
            const std::string shown = c.selected >= 0 ? c.entries[static_cast<size_t>(c.selected)] : "";
            // The clip stops short of the arrow box, so a long entry does not run under it.
            painter.text(shown, r.left + 3, r.top + 3, ink, {r.left + 1, r.top + 1, r.right - 12, r.bottom - 1});
            painter.fill({r.right - 11, r.top + 1, r.right - 1, r.bottom - 1}, kFaceColour);
            painter.text("v", r.right - 9, r.top + 3, ink, r);
            break;
        }
        case Kind::Spin: {
            const int middle = r.top + r.height() / 2;
            painter.fill(r, kFaceColour);
            painter.frame({r.left, r.top, r.right, middle}, kGreyColour);
            painter.frame({r.left, middle, r.right, r.bottom}, kGreyColour);
            painter.text("^", r.left + (r.width() - 5) / 2, r.top + 1, ink, r);
            painter.text("v", r.left + (r.width() - 5) / 2, middle, ink, r);
            break;
        }
        case Kind::Button: {
            painter.frame(r, c.enabled && (c.isDefault || focused) ? kTextColour : kGreyColour);
            const int width = consoleTextWidth(c.text);
            // 11 is the height of the console font: in a button 20 pixels high the text starts (20
            // - 11) / 2 = 4 pixels down.
            write(c.text, r.left + (r.width() - width) / 2, r.top + (r.height() - 11) / 2, r);
            break;
        }
        case Kind::List: {
            painter.fill(r, kWindowColour);
            painter.frame(r, kGreyColour);
            const platform::SRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            int left = r.left;
            for (const SFormColumn& column : c.columns) {
                // Column widths are pixels, not dialog units, and a column that reaches past the
                // list is cut at its right edge.
                const platform::SRect header{left, r.top, std::min(left + column.width, r.right), r.top + kHeaderHeight};
                painter.fill(header, kFaceColour);
                painter.frame(header, kGreyColour);
                painter.text(column.title, left + 4, r.top + 2, kTextColour, in);
                left += column.width;
            }
            int top = r.top + kHeaderHeight;
            // Starts at the scroll position and goes on while a row's top is inside the list, so
            // the last row may show in part, cut off by the clip.
            for (int row = c.top; row < static_cast<int>(c.rows.size()) && top < r.bottom; ++row, top += lineHeight()) {
                const bool selected = row == c.selected;
                if (selected) painter.fill({in.left, top, in.right, std::min(top + lineHeight(), in.bottom)}, kHighlightColour);
                left = r.left;
                // A row may hold fewer cells than there are columns; the rest stay blank.
                for (size_t column = 0; column < c.columns.size() && column < c.rows[static_cast<size_t>(row)].size(); ++column) {
                    // Ending two pixels early keeps a long text from touching the next column.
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
    // An open drop-down's entries lie over the controls below it.
    for (const SControl& c : mControls) {
        if (c.kind != Kind::Combo || !c.dropped) continue;
        // The two extra pixels make room for the frame, which is why the first entry starts at
        // r.top + 1.
        const platform::SRect r{c.rect.left + x, c.rect.bottom + y, c.rect.right + x,
                                c.rect.bottom + y + lineHeight() * static_cast<int>(c.entries.size()) + 2};
        painter.fill(r, kWindowColour);
        painter.frame(r, kTextColour);
        for (size_t row = 0; row < c.entries.size(); ++row) {
            const int top = r.top + 1 + lineHeight() * static_cast<int>(row);
            const bool chosen = static_cast<int>(row) == c.selected;
            if (chosen) painter.fill({r.left + 1, top, r.right - 1, top + lineHeight()}, kHighlightColour);
            painter.text(c.entries[row], r.left + 3, top + 1, chosen ? kWindowColour : kTextColour, r);
        }
    }
}

}  // namespace toolkit
