/*
 * Keeps a fixed-size row of characters and lets the mouse edit it cell by cell. The pointer's
 * position gives the hover state and the selected column; a press or a held button then steps that
 * character through its alphabet, or calls a derived field's own step. Setting a text forgets the
 * selected column, so it must be taken from the pointer again before the next step. Drawing goes
 * between beginLook and endLook, which switch a text mode shared by all fields on and off. The
 * repeat timing is shared as well.
 */
#include "gps/fields/gps_page_field.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "gps/radio/kln89_radio.h"
#include "gps/radio/gps_check.h"
#include "platform/assertion.h"
#include "shell/app/vrk_app.h"

namespace {

// Indexed by character set, so the order must match the set numbers; SET_NUM picks the digits.
constexpr const char* kAlphabets[CGPSPageField::CHARACTER_SET_COUNT] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
    "0123456789",
};

// A held button repeats after this much time, counted from the press.
constexpr float kRepeatDelay = 1.0F;
constexpr float kRepeatInterval = 0.4F;
constexpr int32_t kRepeatsBeforeFaster = 6;
// The repeat never comes faster than once a frame at 64 frames a second.
constexpr float kShortestInterval = 1.0F / 64.0F;

constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;

}  // namespace

CGPSPageField::CGPSPageField() = default;

// One state serves all fields, which works because each press starts it afresh.
CGPSPageField::SAutoRepeat& CGPSPageField::autoRepeat()
{
    static SAutoRepeat repeat;
    return repeat;
}

// SetCharacterSet reports a bad set but still stores it; falling back to set 1 here keeps the
// index within the table.
const char* CGPSPageField::Alphabet(int32_t set)
{
    return set >= 0 && set < CHARACTER_SET_COUNT ? kAlphabets[set] : kAlphabets[1];
}

void CGPSPageField::SetLength(int32_t count)
{
    if (count < 1) {
        GPS_REPORT("length >= 1");
        count = 1;
    }
    // text has room for MAX_CHARACTER_COUNT characters and the terminator, so a larger length
    // would make ClearText write past its end.
    if (count > MAX_CHARACTER_COUNT) {
        GPS_REPORT("length <= MAX_CHARACTER_COUNT");
        count = MAX_CHARACTER_COUNT;
    }
    length = count;
    ClearText();
    // Applies the new width at the same cell.
    SetCell(row, column);
}

void CGPSPageField::SetCell(int32_t cellRow, int32_t cellColumn)
{
    row = cellRow;
    column = cellColumn;
    // Placed once attached: the cell size is the receiver's.
    const CKLN89GPSRadio* radio = gpsRadioOwner;
    // Without an owner the cell is only remembered; a later SetCell or SetLength places the field.
    if (!radio) return;
    SetPosition(column * radio->getCellWidth(), row * radio->getCellHeight());
    SetSize(length * radio->getCellWidth(), radio->getCellHeight());
}

void CGPSPageField::SetCharacterSet(int32_t set)
{
    if (set >= CHARACTER_SET_COUNT || set < 0) GPS_REPORT("characterSet < CHARACTER_SET_COUNT");
    characterSet = set;
}

// A longer text is cut and a shorter one is padded with blanks by ClearText, which also writes the
// terminator.
void CGPSPageField::SetText(const std::string& value)
{
    ClearText();
    const size_t count = std::min(value.size(), static_cast<size_t>(length));
    std::memcpy(text, value.data(), count);
    selectedColumn = kNewText;
}

void CGPSPageField::ClearText()
{
    std::memset(text, ' ', static_cast<size_t>(length));
    text[length] = '\0';
}

void CGPSPageField::FillDashes() { std::memset(text, '-', static_cast<size_t>(length)); }

void CGPSPageField::ClearAfterCursor()
{
    if (selectedColumn < 0) return;
    for (int32_t i = selectedColumn + 1; i < length; ++i) text[i] = ' ';
}

// Both markers for a missing selection are negative, so the loop does not run and the result is
// empty. With "AB-D" and column 2 the result is "AB ".
std::string CGPSPageField::GetTextUpToCursor() const
{
    std::string out;
    for (int32_t i = 0; i <= selectedColumn && i < length; ++i) out += text[i] == '-' ? ' ' : text[i];
    return out;
}

std::string CGPSPageField::GetTrimmedText() const
{
    std::string out(text, static_cast<size_t>(length));
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

bool CGPSPageField::IsBlank() const { return std::all_of(text, text + length, [](char c) { return c == ' '; }); }

bool CGPSPageField::IsAllDashes() const
{
    return std::all_of(text, text + length, [](char c) { return c == '-'; });
}

void CGPSPageField::UpdateHover()
{
    int32_t x = 0;
    int32_t y = 0;
    pointerInSurface(x, y);
    const CKLN89GPSRadio* radio = gpsRadioOwner;
    const int32_t cellWidth = radio ? radio->getCellWidth() : 14;
    const int32_t cellHeight = radio ? radio->getCellHeight() : 18;
    // The sign has to be tested first, because -5 / 14 would give column 0. The width test keeps
    // the column below length: with 14-pixel cells, x = 30 selects column 2.
    if (x >= 0 && y >= 0 && x < length * cellWidth && y < cellHeight) {
        hovered = 1;
        selectedColumn = x / cellWidth;
    } else {
        hovered = 0;
        selectedColumn = kNoColumn;
    }
}

namespace {

int32_t indexIn(const char* alphabet, char c)
{
    // strchr also finds the terminator, so a zero character must be ruled out first.
    const char* at = c ? std::strchr(alphabet, c) : nullptr;
    return at ? static_cast<int32_t>(at - alphabet) : -1;
}

}  // namespace

// Changes text in place and so keeps the selected column, unlike SetText. The following character
// code is tried first ('A' to 'B'); where it is not in the alphabet, the table order decides, so
// 'Z' goes to '0' and '9' to ' '. The last character, or one not in the alphabet, goes to the
// first.
void CGPSPageField::Increment()
{
    UpdateHover();
    if (selectedColumn < 0 || selectedColumn >= length) return;
    const char* alphabet = Alphabet(characterSet);
    const int32_t count = static_cast<int32_t>(std::strlen(alphabet));
    char& c = text[selectedColumn];
    if (indexIn(alphabet, static_cast<char>(c + 1)) >= 0) {
        c = static_cast<char>(c + 1);
        return;
    }
    const int32_t at = indexIn(alphabet, c);
    c = at < 0 || at == count - 1 ? alphabet[0] : alphabet[at + 1];
}

void CGPSPageField::Decrement()
{
    UpdateHover();
    if (selectedColumn < 0 || selectedColumn >= length) return;
    const char* alphabet = Alphabet(characterSet);
    const int32_t count = static_cast<int32_t>(std::strlen(alphabet));
    char& c = text[selectedColumn];
    const int32_t at = indexIn(alphabet, c);
    // An index of 0 or -1 gives the last character, so in the digit set both '0' and '-' step down
    // to '9'.
    c = at <= 0 ? alphabet[count - 1] : alphabet[at - 1];
}

// Each call needs its endLook, with highlighted unchanged in between; otherwise the highlight bit
// stays set in the shared text mode and affects later drawing. At a display scale other than 0 the
// hover state is left as it was.
void CGPSPageField::beginLook()
{
    useHighlightColor();
    if (getRadio()->getDisplayScale() == 0) UpdateHover();
    if (highlighted) CKLN89GPSRadio::setTextMode(CKLN89GPSRadio::getTextMode() | CKLN89GPSRadio::kTextHighlightField);
}

void CGPSPageField::endLook()
{
    if (highlighted) CKLN89GPSRadio::setTextMode(CKLN89GPSRadio::getTextMode() & ~CKLN89GPSRadio::kTextHighlightField);
}

void CGPSPageField::drawShown(const char* shown, bool blinking)
{
    if (!blinking || CKLN89GPSRadio::isBlinkOn()) getRadio()->drawTextAt(*this, 0, 0, shown);
}

void CGPSPageField::drawStandard(const char* shown, bool steady, bool blinkWhileEditing)
{
    beginLook();
    if (steady) {
        // Overrides the highlight colour that beginLook has just chosen.
        getRadio()->setDisplayColor();
        drawShown(shown, false);
    } else {
        // Read after beginLook, which may have updated hovered.
        const bool blinking = hovered || (blinkWhileEditing && editing);
        drawShown(shown, blinking);
        if (hovered) DrawUnderline(0, 0, length);
    }
    endLook();
}

void CGPSPageField::Draw()
{
    if (!hasRadio()) return;
    drawStandard(text, false, false);
}

bool CGPSPageField::handleClick(SComponentEvent& event)
{
    lastEvent = event;
    // Comes before the enabled check, so a click on a disabled field reaches the receiver too.
    if (event.IsSingleClick() && hasRadio()) getRadio()->pressButton(29);
    return IsEnabled();
}

void CGPSPageField::handleEditing(SComponentEvent& event)
{
    SAutoRepeat& repeat = autoRepeat();
    if ((event.kind & kMouseButtonDown) && event.HasButton()) {
        UpdateHover();
        // A new press restarts the delay and the interval, so speed gained in an earlier hold is
        // not carried over.
        repeat = SAutoRepeat{};
        if (event.buttons & kRightButton) {
            Increment();
        } else if (event.buttons & kLeftButton) {
            Decrement();
        }
        return;
    }
    if (!(event.kind & kMouseDrag) || !event.HasButton()) return;
    const bool inside = event.x >= 0 && event.y >= 0 && event.x < width() && event.y < height();
    // Time spent outside the field is not counted, but the time gathered so far is kept.
    if (!inside) return;
    repeat.accumulator += gApp ? gApp->GetFrameTime() : 0.0F;
    if (repeat.accumulator <= kRepeatDelay) return;
    // A step shows a new text, which forgets the selected character: take
    // it from the pointer again.
    UpdateHover();
    if (event.buttons & kLeftButton) {
        Decrement();
    } else if (event.buttons & kRightButton) {
        Increment();
    }
    // Takes off one interval and not the whole sum: just over 1.0 s leaves about 0.6, so the next
    // step comes 0.4 s later. The seventh repeat halves the interval to 0.2 s, the next to 0.1 s,
    // down to 1/64 s.
    repeat.accumulator -= repeat.interval;
    if (++repeat.count > kRepeatsBeforeFaster) repeat.interval = std::max(repeat.interval * 0.5F, kShortestInterval);
}

int CGPSPageField::OnMouseEvent(SComponentEvent& event)
{
    handleClick(event);
    return 1;
}

// ---------------------------------------------------------------- blink field

void CGPSBlinkField::Draw()
{
    if (!hasRadio()) return;
    drawStandard(text, !IsEnabled(), true);
    // Cleared after drawing, so a request lasts from the press to the next Draw.
    blinkRequested = 0;
}

int CGPSBlinkField::OnMouseEvent(SComponentEvent& event)
{
    if (!handleClick(event)) return 1;
    if ((event.kind & kMouseButtonDown) && event.HasButton()) blinkRequested = 1;
    return 1;
}

// ---------------------------------------------------------------- string fields

CGPSStringField::CGPSStringField()
{
    characterSet = 1;
    // length is still 0 here, so this writes just the terminator.
    ClearText();
}

// Number fields inherit this handler; the virtual Increment and Decrement lead to their own
// stepping.
int CGPSStringField::OnMouseEvent(SComponentEvent& event)
{
    if (handleClick(event)) handleEditing(event);
    return 1;
}

void CGPSStringField::Draw()
{
    if (!hasRadio()) return;
    CKLN89GPSRadio* radio = getRadio();
    if (!IsEnabled()) {
        radio->setDisplayColor();
        radio->drawTextAt(*this, 0, 0, text);
        return;
    }
    if (hovered) {
        radio->setDisplayColor();
        DrawUnderline(0, 0, length);
    }
    beginLook();
    const bool blank = IsBlank();
    for (int32_t i = 0; i < length; ++i) {
        // An entirely blank field shows underscores so that its cells can be seen. The unsigned
        // cast keeps character codes above 127 from turning negative.
        const int32_t ch = blank ? '_' : static_cast<unsigned char>(text[i]);
        const int32_t x = i * radio->getCellWidth();
        // While editing, every character takes the blinking path below; otherwise only the
        // selected one does, and the rest are drawn steadily. The negative markers match no index.
        if (i != selectedColumn && !editing) {
            radio->drawCharAt(*this, x, 0, ch);
            continue;
        }
        if ((!hovered && !editing) || CKLN89GPSRadio::isBlinkOn()) radio->drawCharAt(*this, x, 0, ch);
        if (!editing) DrawUnderline(0, i, 1);
    }
    endLook();
}
