/*
 * Runs the face of a combined nav and comm radio. Update fetches the radio afresh, and drawing,
 * mouse and keys then work on that pointer and do nothing of their own when it is null. A press
 * picks an area, holding it steps digits and knobs by a repeat count, and the release works the
 * buttons unless the hold has already done so. The highlight array is shared: keys mark the
 * selected field, the pointer flashes the one under it, and drawing colours by both. The radio's
 * modes decide which areas and fields are live.
 */
#include "cockpit/king/king_navcomm_gauge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "avionics/radio/kx155_radio.h"
#include "cockpit/king/king_fields.h"
#include "foundation/math/frequency.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr uint32_t kKX155Buttons[] = {'ca13', 'ca11', 'ca14', 'ca12'};
constexpr uint32_t kKX155Lit[] = {'ca11', 'ca12', 'ca13', 'ca14'};
constexpr double kKX155Pi = 3.1415926535898;

// The area's number, 'ca01' being 1; 0 for a tag of another form.
int kx155AreaNumber(const CClickArea& area)
{
    const uint32_t code = area.GetTag().getCode();
    // The upper two characters must be 'ca'; 'ca14' then gives 1 * 10 + 4 = 14.
    if ((code >> 16) != (('c' << 8) | 'a')) return 0;
    const int tens = static_cast<int>((code >> 8) & 0xFF) - '0';
    const int ones = static_cast<int>(code & 0xFF) - '0';
    if (tens < 0 || tens > 9 || ones < 0 || ones > 9) return 0;
    return tens * 10 + ones;
}

// The reverse of kx155AreaNumber: 7 becomes the characters '0' and '7', hence 'ca07'. It holds for
// numbers of at most two digits.
uint32_t kx155AreaTag(int number)
{
    return ('c' << 24) | ('a' << 16) | static_cast<uint32_t>(('0' + number / 10) << 8) |
        static_cast<uint32_t>('0' + number % 10);
}

// The face's areas in the order a press or the help looks for them: each of
// the 21 areas at most once, so the list has a fixed room and never grows.
class CKX155AreaOrder {
public:
    void Add(std::initializer_list<int> numbers)
    {
        // The longest list built here has 2 + 2 + 10 + 3 = 17 entries; at() would throw rather
        // than write past the 21.
        for (const int number : numbers) mTags.at(mCount++) = kx155AreaTag(number);
    }
    // A view into this object, valid only while the order itself lives.
    std::span<const uint32_t> Tags() const { return {mTags.data(), mCount}; }

private:
    std::array<uint32_t, 21> mTags{};
    size_t mCount = 0;
};

// Without a situation each reading is 0, so no time seems to pass between two of them.
int32_t kx155Clock() { return gSituation ? gSituation->GetSituationClock() : 0; }

// Both numbers are always passed; a format with one field ignores the second. Text is cut at 31
// characters.
std::string kx155Format(const char* format, int a, int b = 0)
{
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// The base class takes the nav select key 'anav'; the comm key 'acom' is bound here, and the face
// goes without it if the key manager has no such cell.
CBKNavCommKX155Gauge::CBKNavCommKX155Gauge()
    : CGenericRadioGauge({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11',
                             'ca12', 'ca13', 'ca14', 'ca15', 'ca16', 'ca17', 'ca18', 'ca19', 'ca20', 'ca21'},
          21, kFieldCount, 'anav', false)
{
    // The comm side's select key, like the nav side's, only with the focus.
    if (int32_t* cell = gKeyManager.FindCellById(STag('acom')))
        mFocusManager->AddBinding(cell, bindingHandler<&CBKNavCommKX155Gauge::KeyCommSelect>, 0, 0);
}

CBKNavCommKX155Gauge::~CBKNavCommKX155Gauge() = default;

int CBKNavCommKX155Gauge::KeyCommSelect(CKey*, int32_t)
{
    SelectNextCommGroup();
    return 1;
}

// The cast is unchecked: it relies on Update leaving either a radio of this class or null in
// mRadio.
CBKNavCommKX155Radio* CBKNavCommKX155Gauge::GetSet() const { return static_cast<CBKNavCommKX155Radio*>(mRadio); }

bool CBKNavCommKX155Gauge::IsOn() const { return mRadio && mRadio->IsPowered(); }

// Answers null unless both the type tag and the actual class match, which is what GetSet's plain
// cast depends on.
CBKNavCommKX155Radio* CBKNavCommKX155Gauge::LookUpSet() const
{
    CRadio* radio = LookUpRadio();
    return radio && radio->GetTypeTag() == 'kx15' ? dynamic_cast<CBKNavCommKX155Radio*>(radio) : nullptr;
}

void CBKNavCommKX155Gauge::Update()
{
    CGenericRadioGauge::Update();
    // Must follow the base update, so that this stricter lookup is the one that stays. A radio of
    // another type leaves null here, and the face then draws nothing and takes no press.
    mRadio = LookUpSet();
}

CBKNavCommKX155Gauge::SNavigation CBKNavCommKX155Gauge::ComputeNavigation() const
{
    SNavigation nav;
    CBKNavCommKX155Radio* set = GetSet();
    const CVehicle* vehicle = gaugeVehicle(mOwner);
    // Without a radio or a vehicle the caller gets the default indications.
    if (!set || !vehicle) return nav;
    double distance = 0.0, glide = 0.0;
    int32_t glideFlag = 0;
    // An unpowered set passes no station. Distance and glide slope results are received only
    // because the call needs somewhere to put them; the face does not show them.
    vehicle->ComputeNavIndications(set->IsPowered() ? set->GetStation() : nullptr, set->GetStationILS(),
        set->GetILSRecord(), set->GetObs(), distance, nav.bearingTo, nav.bearingFrom, nav.toFrom, glide, glideFlag,
        nav.deviation, nav.flag);
    return nav;
}

void CBKNavCommKX155Gauge::SetBrightness(float brightness)
{
    CGenericRadioGauge::SetBrightness(brightness);
    SetAreasBrightness(kKX155Lit, brightness);
}

// ---------------------------------------------------------------- focus and keys

void CBKNavCommKX155Gauge::ClearFrequencyFlags()
{
    // Clears every field numbered below kCourseHundreds, so the eight frequency fields must stay
    // ahead of it in the enumeration.
    std::fill(mHighlights.begin(), mHighlights.begin() + kCourseHundreds, kNotHighlighted);
}

void CBKNavCommKX155Gauge::TakeFocus()
{
    CBitmapGauge::TakeFocus();
    // Cleared first so that the nav active MHz is the only frequency field marked when the focus
    // arrives.
    ClearFrequencyFlags();
    mHighlights[kNavActiveMhz] = kSelected;
    mFocusCountdown = kFocusTime;
}

void CBKNavCommKX155Gauge::ReleaseFocus()
{
    CBitmapGauge::ReleaseFocus();
    ClearFrequencyFlags();
}

void CBKNavCommKX155Gauge::OnSelectCommand(STag command)
{
    // With the flags cleared, CycleGroup finds nothing to advance from, so an 'acom' command lands
    // on the comm active MHz, whereas the key moves on from the current field.
    ClearFrequencyFlags();
    if (command.getCode() == 'anav') SelectNextNavGroup();
    else if (command.getCode() == 'acom') SelectNextCommGroup();
}

void CBKNavCommKX155Gauge::CycleGroup(int first, int other)
{
    // Read before the fills below wipe it. Both groups are cleared, so at most one of the eight
    // fields is selected afterwards.
    const int selected = SelectedIn(first, first + 4);
    std::fill(mHighlights.begin() + other, mHighlights.begin() + other + 4, kNotHighlighted);
    std::fill(mHighlights.begin() + first, mHighlights.begin() + first + 4, kNotHighlighted);
    // Wraps within the group: with first 4, a selected 6 gives 4 + 3 % 4 = 7, and a selected 7
    // gives 4 + 4 % 4 = 4. No selection starts at the first field.
    const int next = selected < 0 ? first : first + (selected - first + 1) % 4;
    mHighlights[static_cast<size_t>(next)] = kSelected;
}

void CBKNavCommKX155Gauge::MoveSelection()
{
    // With the power off the selection stays as it was.
    if (IsOn()) CycleGroup(kNavActiveMhz, kCommActiveMhz);
}

void CBKNavCommKX155Gauge::SelectNextNavGroup() { SelectNextGroup(); }

void CBKNavCommKX155Gauge::SelectNextCommGroup()
{
    BeginKey('acom');
    if (IsOn()) CycleGroup(kCommActiveMhz, kNavActiveMhz);
}

void CBKNavCommKX155Gauge::StepSelected(int direction)
{
    CBKNavCommKX155Radio* set = GetSet();
    if (!set || !set->IsPowered()) return;
    const bool up = direction > 0;
    // Nav before comm.
    static constexpr int kOrder[] = {kNavActiveMhz, kNavActiveKhz, kNavStandbyMhz, kNavStandbyKhz, kCommActiveMhz,
        kCommActiveKhz, kCommStandbyMhz, kCommStandbyKhz};
    for (int field : kOrder) {
        // A field that is merely hovered does not count, so the pointer cannot divert the keys.
        if (mHighlights[static_cast<size_t>(field)] != kSelected) continue;
        // The numbering carries the meaning: each group starts at a multiple of four and runs
        // active MHz, active kHz, standby MHz, standby kHz. A remainder of 3 gives 3 / 2 = 1, the
        // standby, and being odd it means kHz.
        const int32_t which = (field % 4) / 2;
        const bool mhz = field % 2 == 0;
        if (field >= kNavActiveMhz) {
            if (mhz) up ? set->NavMHzUp(which) : set->NavMHzDown(which);
            else up ? set->NavKHzUp(which) : set->NavKHzDown(which);
        } else {
            if (mhz) up ? set->CommMHzUp(which) : set->CommMHzDown(which);
            else up ? set->CommKHzUp(which) : set->CommKHzDown(which);
        }
        // Only the first selected field in the order is stepped.
        return;
    }
}

// ---------------------------------------------------------------- drawing

void CBKNavCommKX155Gauge::DrawNumber(CBitFont& font, const char* text, int32_t x, int32_t y, const uint8_t* flags,
    size_t split)
{
    // Characters before `split` take flags[0], after it flags[1]; the one at
    // the split (the point or the colon) is normal.
    for (size_t i = 0; text[i]; ++i) {
        const uint8_t flag = i < split ? flags[0] : i > split ? flags[1] : kNotHighlighted;
        const SRadioColour& colour = flag != kNotHighlighted ? kKingHighlightColour : kKingDigitColour;
        CBitFont::setTrueColor(colour.red, colour.green, colour.blue);
        x += font.drawChar(static_cast<unsigned char>(text[i]), x, y, kFontTrueColor, kNoShadow);
    }
}

void CBKNavCommKX155Gauge::DrawFrequency(CBitFont& font, double mhz, int32_t anchor, int32_t y, int mhzField)
{
    const std::string channel = radioChannelText(mhz);
    const char* text = channel.c_str();
    const char* point = std::strchr(text, '.');
    // Text without a point puts the split at its end, so all of it takes the MHz flag.
    const size_t split = point ? static_cast<size_t>(point - text) : channel.size();
    const int32_t right = anchor - 5;
    // Right-aligned: with anchor 100 and a text 30 wide, right is 95 and drawing starts at 66,
    // filling 66 to 95. DrawNumber also reads the flag after this one, so each kHz field must
    // directly follow its MHz field.
    DrawNumber(font, text, right - font.getTextWidth(text) + 1, y, &mHighlights[static_cast<size_t>(mhzField)], split);
}

// Each colour part is cut to five bits to index the table: 215, 90 and 0 become 26, 11 and 0,
// giving 26 * 1024 + 11 * 32 = 26976. gColor keeps the new value afterwards.
void CBKNavCommKX155Gauge::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    // The palette colour nearest the digits' amber.
    gColor = gColorMap[(kKingDigitColour.red >> 3) * 1024 + (kKingDigitColour.green >> 3) * 32 +
        (kKingDigitColour.blue >> 3)];
    drawClippedLine(x0, y0, x1, y1);
}

// Fills the last quarter of the window according to the nav mode: the standby frequency, the
// course with its deviation bar, the bearing to or from the station, or the timer. The labels font
// may be null, and then only the labels are left out.
void CBKNavCommKX155Gauge::DrawNavField(CBitFont& digits, CBitFont* labels, CBKNavCommKX155Radio& set, int32_t x,
    int32_t y)
{
    const int32_t t = kWindowTop, r = kWindowRight, b = kWindowBottom;
    // The division comes first and drops the remainder: edges adding up to 203 give 50 * 3 = 150.
    // DrawNeedles computes the same value to anchor the nav active frequency, so the two must
    // change together.
    const int32_t T = (kWindowLeft + kWindowRight) / 4 * 3;
    const int32_t row = y + t + 2;
    const int32_t middle = (2 * x + T + r) / 2;
    const uint32_t bits = set.GetKXBits();
    auto normal = [] { CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue); };
    switch (set.GetNavMode()) {
    case 0:
        // While the transfer is held the standby is hidden, and OnMouseDown drops its click areas
        // too.
        if (!(bits & CBKNavCommKX155Radio::kNavTransferHeld))
            DrawFrequency(digits, set.GetNavFrequency(1), x + r, row, kNavStandbyMhz);
        return;
    case 1: {
        const SNavigation nav = ComputeNavigation();
        const std::string course = kx155Format("%03d", set.GetObs());
        int32_t cx = middle - digits.getTextWidth(course.c_str()) / 2;
        for (size_t i = 0; i < course.size(); ++i) {
            // Each course digit has its own flag, so the three course fields must be numbered in a
            // row from hundreds to ones.
            const uint8_t flag = i < 3 ? mHighlights[kCourseHundreds + i] : kNotHighlighted;
            const SRadioColour& colour = flag != kNotHighlighted ? kKingHighlightColour : kKingDigitColour;
            CBitFont::setTrueColor(colour.red, colour.green, colour.blue);
            cx += digits.drawChar(static_cast<unsigned char>(course[i]), cx, row, kFontTrueColor, kNoShadow);
        }
        normal();
        // Steady while the second spacing is 0; otherwise it blinks with the radio's phase. At
        // spacing 1 the nav knob turns the course instead of tuning, so the blinking tells the two
        // apart.
        if (labels && (set.GetSecondSpacing() == 0 || set.GetBlinkPhase() != 0)) {
            labels->drawText("O", x + T + 10, y + t, kFontTrueColor, 0);
            labels->drawText("B", x + T + 10, y + t + 5, kFontTrueColor, 0);
            labels->drawText("S", x + T + 10, y + t + 10, kFontTrueColor, 0);
        }
        // With the flag up there is no deviation to show: dashes replace the bar, and the needle
        // is skipped.
        if (nav.flag > 0) {
            digits.drawRight(x + T - 5, y + t + 15, kFontTrueColor, 0, "FLAG");
            digits.drawRight(x + r - 10, y + t + 18, kFontTrueColor, 0, "------");
            return;
        }
        const bool localizer = set.HasStationILS();
        if (localizer) digits.drawCenteredBetween(x + T + 5, x + r - 5, row, kFontTrueColor, 0, "LOC");
        const char* bar = localizer ? "------><------" : "------^------";
        const int32_t half = digits.getTextWidth(bar) / 2;
        const int32_t centre = (2 * x + r + 127) / 2;
        const int32_t left = centre - half;
        digits.drawText(bar, left, y + t + 18, kFontTrueColor, 0);
        // Any other value of toFrom draws neither label.
        if (labels && (nav.toFrom == 0 || nav.toFrom == 1))
            labels->drawRight(left - 3, y + t + 18, kFontTrueColor, 0, nav.toFrom == 0 ? "FR" : "TO");
        // A positive deviation moves the needle left: with the centre at 200 and half the bar 40,
        // a deviation of 0.5 gives 180, and 1 reaches the bar's left end.
        const auto needle = static_cast<int32_t>(centre - static_cast<double>(half) * nav.deviation);
        DrawLine(needle, y + t + 18, needle, y + b - 2);
        return;
    }
    case 2:
    case 3: {
        const bool to = set.GetNavMode() == 2;
        const SNavigation nav = ComputeNavigation();
        // The dashes stay when the flag is up or the station is a localizer.
        std::string text = "----";
        // Radians become whole degrees by cutting off the fraction: 1.0 gives 57.29 and shows as
        // "057".
        if (nav.flag <= 0 && !set.HasStationILS())
            text = kx155Format("%03d", static_cast<int>((to ? nav.bearingTo : nav.bearingFrom) * 180.0 / kKX155Pi));
        normal();
        digits.drawCenteredBetween(x + T + 5, x + r - 5, row, kFontTrueColor, 0, text.c_str());
        if (labels) labels->drawRight(x + r - 5, row, kFontTrueColor, 0, to ? "TO" : "FR");
        return;
    }
    case CBKNavCommKX155Radio::kTimerMode: {
        CVRKTime timer;
        set.GetNavTimer(timer);
        // Hours and minutes once an hour has passed, minutes and seconds before: 1 h 5 min 30 s
        // shows "01:05", while 5 min 30 s shows "05:30". The cap of 99 keeps the hours to two
        // digits.
        const std::string text = timer.hour != 0 ? kx155Format("%02d:%02d", std::min(timer.hour, 99), timer.min)
                                                 : kx155Format("%02d:%02d", timer.min, timer.sec);
        const size_t colon = text.find(':');
        // The halves around the colon take the minutes flag and the one after it, so the seconds
        // field must follow the minutes field.
        DrawNumber(digits, text.c_str(), middle - digits.getTextWidth(text.c_str()) / 2, row,
            &mHighlights[kTimerMinutes], colon);
        normal();
        const bool entering = (bits & CBKNavCommKX155Radio::kNavTransferHeld) != 0;
        // Blinks while the transfer is held, which is when the timer can be set; otherwise steady.
        if (labels && !(entering && set.GetBlinkPhase() == 0))
            labels->drawRight(x + r - 5, y + t + 9, kFontTrueColor, 0, "ET");
        return;
    }
    default: return;
    }
}

void CBKNavCommKX155Gauge::DrawNeedles()
{
    CountDownFocus();
    CBKNavCommKX155Radio* set = GetSet();
    if (!set) return;
    // This blink is the face's own, apart from the radio's GetBlinkPhase, and drives the channel
    // programming display. The excess over kBlinkTime is dropped, so a long frame flips the phase
    // only once.
    mBlinkCount += gFrameTime;
    if (mBlinkCount > kBlinkTime) {
        mBlinkPhase = !mBlinkPhase;
        mBlinkCount = 0;
    }
    const bool on = set->IsPowered();
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The buttons are drawn with the power off as well, in their dark frame. With a single frame
    // the highest index is 0, so a lit button asking for 1 still gets 0.
    for (uint32_t id : kKX155Buttons) {
        const CClickArea* area = GetArea(STag(id));
        // Art with a single face shows it lit and dark.
        area->Draw(x, y, std::min(on ? 1 : 0, std::max(area->GetFrameCount() - 1, 0)));
    }
    // A dark set or a missing digit font ends the drawing here; a missing tiny font costs only the
    // labels.
    if (!on || !gDigitalFont) return;
    CBitFont& digits = *gDigitalFont;
    CBitFont* labels = gTinyFont;
    const int32_t t = kWindowTop, b = kWindowBottom;
    const int32_t Q = (kWindowLeft + kWindowRight) / 4;
    const int32_t H = (kWindowLeft + kWindowRight) / 2;
    const int32_t T = (kWindowLeft + kWindowRight) / 4 * 3;
    const int32_t row = y + t + 2;
    const int32_t mode = set->GetChannelMode();
    const uint32_t programming = set->GetSubModeBits();
    const uint32_t bits = set->GetKXBits();
    const bool blinkShown = mBlinkPhase == 1;

    // The left field shows the active frequency in mode 0 and the channel number otherwise. In
    // mode 2 the number blinks while programming bit 1 is set, marking it as the part being
    // changed.
    if (mode == 0) {
        DrawFrequency(digits, set->GetCommFrequency(0), x + Q, row, kCommActiveMhz);
    } else if (mode == 1 || (mode == 2 && (!(programming & 1u) || blinkShown))) {
        // Channels count from 0 inside and from 1 on the face: index 0 shows as "01".
        const std::string channel = kx155Format("%02d", set->GetSelectedChannel() + 1);
        // The whole number follows the kHz flag because click area 2, which steps the channel,
        // flashes that field.
        const uint8_t flags[2] = {mHighlights[kCommActiveKhz], mHighlights[kCommActiveKhz]};
        DrawNumber(digits, channel.c_str(), x + Q - 5 - digits.getTextWidth(channel.c_str()) + 1, row, flags,
            channel.size());
    }

    // DrawNumber may have left the highlight colour set, so the amber is put back for the labels.
    CBitFont::setTrueColor(kKingDigitColour.red, kKingDigitColour.green, kKingDigitColour.blue);
    if (labels && (bits & 1u)) labels->drawText("T", x + Q + 8, y + t, kFontTrueColor, 0);
    if (labels && (bits & 2u)) labels->drawText("R", x + Q + 8, y + t + 6, kFontTrueColor, 0);

    // The standby field goes blank while the comm transfer is held. Outside mode 0 it shows a
    // memory frequency, which in mode 2 blinks while programming bit 2 is set.
    if (!(bits & CBKNavCommKX155Radio::kCommTransferHeld)) {
        if (mode == 0) DrawFrequency(digits, set->GetCommFrequency(1), x + H, row, kCommStandbyMhz);
        else if (mode == 1 || (mode == 2 && (!(programming & 2u) || blinkShown)))
            DrawFrequency(digits, set->GetMemoryFrequency(2, -1), x + H, row, kCommStandbyMhz);
    }

    DrawFrequency(digits, set->GetNavFrequency(0), x + T, row, kNavActiveMhz);
    DrawNavField(digits, labels, *set, x, y);
    DrawLine(x + H + 5, y + t + 1, x + H + 5, y + b - 1);
    EndHover();
}

// ---------------------------------------------------------------- mouse

int CBKNavCommKX155Gauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    CBKNavCommKX155Radio* set = GetSet();
    if (!set) return 0;
    const uint32_t bits = set->GetKXBits();
    // The first area in the list that contains the point wins, so the order matters where areas
    // overlap. Areas whose field is not showing are left out and cannot be pressed.
    CKX155AreaOrder order;
    order.Add({1, 2});
    if (!(bits & CBKNavCommKX155Radio::kCommTransferHeld)) order.Add({3, 4});
    order.Add({5, 6, 9, 10, 11, 12, 13, 14, 15, 16});
    const int32_t navMode = set->GetNavMode();
    // While the nav transfer is held, the timer digits are the only nav digits besides the active
    // frequency that take a press.
    if (bits & CBKNavCommKX155Radio::kNavTransferHeld) {
        if (navMode == CBKNavCommKX155Radio::kTimerMode) order.Add({20, 21});
    } else if (navMode == 0) {
        order.Add({7, 8});
    } else if (navMode == 1) {
        order.Add({17, 18, 19});
    }
    CClickArea* hit = nullptr;
    for (const uint32_t tag : order.Tags()) {
        CClickArea* area = GetArea(STag(tag));
        if (area && area->IsHit(x, y)) {
            hit = area;
            break;
        }
    }
    if (!hit) return 0;
    NotePress(hit);
    mPressed = hit;
    // The first step waits from kPressCount, later ones from 0, so this start value alone sets the
    // delay before the first step.
    mRepeat = kPressCount;
    // Only the nav transfer button times its hold by this clock; the other areas use the repeat
    // count.
    mPressClock = kx155Clock();
    capture = this;
    return 1;
}

bool CBKNavCommKX155Gauge::HoldAction(CBKNavCommKX155Radio& set, int area, int32_t buttons)
{
    const bool right = (buttons & 2) != 0;
    const bool left = (buttons & 1) != 0;
    const int32_t mode = set.GetChannelMode();
    const uint32_t programming = set.GetSubModeBits();
    const uint32_t bits = set.GetKXBits();
    // The two programming bits choose what mode 2 changes: bit 1 the channel number, bit 2 its
    // frequency. Mode 1 changes only the number.
    const bool channelNumber = mode == 1 || (mode == 2 && (programming & 1u));
    const bool channelFrequency = mode == 2 && (programming & 2u);
    // Whether the press goes on; repeating areas act when the count is due.
    auto due = [this] {
        // Asking has a side effect: a yes restarts the count. It must therefore be asked at most
        // once per pass, and the count restarts even if the mode then allows no step.
        if (mRepeat <= kRepeat) return false;
        mRepeat = 0;
        return true;
    };
    // The right button wins when both are down; with neither, nothing is stepped although the
    // count has restarted.
    auto pick = [&](auto up, auto down) {
        if (right) up();
        else if (left) down();
    };
    switch (area) {
    case 1:
        if (due() && mode == 0) pick([&] { set.CommMHzUp(0); }, [&] { set.CommMHzDown(0); });
        return true;
    case 2:
        if (!due()) return true;
        if (mode == 0) pick([&] { set.CommKHzUp(0); }, [&] { set.CommKHzDown(0); });
        else if (channelNumber) pick([&] { set.ChannelUp(); }, [&] { set.ChannelDown(); });
        return true;
    case 3:
    case 4: {
        if (!due()) return true;
        // Mode 0 tunes the standby (1) and frequency programming the memory frequency (2).
        // Anything else gives -1 and is ignored, so mode 1 cannot alter a stored channel.
        const int32_t which = mode == 0 ? 1 : channelFrequency ? 2 : -1;
        if (which < 0) return true;
        if (area == 3) pick([&] { set.CommMHzUp(which); }, [&] { set.CommMHzDown(which); });
        else pick([&] { set.CommKHzUp(which); }, [&] { set.CommKHzDown(which); });
        return true;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
        if (!due()) return true;
        // Area 7 gives 1 and, being odd, steps the standby MHz; area 6 gives 0 and steps the
        // active kHz.
        const int32_t which = area >= 7 ? 1 : 0;
        if (area % 2 == 1) pick([&] { set.NavMHzUp(which); }, [&] { set.NavMHzDown(which); });
        else pick([&] { set.NavKHzUp(which); }, [&] { set.NavKHzDown(which); });
        return true;
    }
    case 9: {
        if (!due()) return true;
        if (mode == 0) {
            // The knob tunes the standby, or the active frequency while the transfer is held and
            // the standby is hidden. Here the buttons choose the digit group, right for kHz and
            // left for MHz, and both step upwards.
            const int32_t which = (bits & CBKNavCommKX155Radio::kCommTransferHeld) ? 0 : 1;
            pick([&] { set.CommKHzUp(which); }, [&] { set.CommMHzUp(which); });
        } else if (channelNumber) {
            pick([&] { set.ChannelUp(); }, [&] { set.ChannelDown(); });
        } else if (channelFrequency) {
            pick([&] { set.CommKHzUp(2); }, [&] { set.CommMHzUp(2); });
        }
        return true;
    }
    case 10: {
        if (!due()) return true;
        const int32_t navMode = set.GetNavMode();
        const bool entering = (bits & CBKNavCommKX155Radio::kNavTransferHeld) != 0;
        // The course is turned only at second spacing 1; at any other value the same mode falls
        // through to tuning below.
        if (navMode == 1 && set.GetSecondSpacing() == 1) {
            pick([&] { set.ObsUp(); }, [&] { set.ObsDown(); });
        } else if (navMode == CBKNavCommKX155Radio::kTimerMode && entering) {
            // The left button is tested first here, so with both down the minutes win.
            if (left) set.TimerMinutesUp();
            else if (right) set.TimerSecondsUp();
        } else {
            // The standby is tuned only while it is on show; in the other modes, or with the
            // transfer held, the knob tunes the active frequency.
            const int32_t which = navMode == 0 && !entering ? 1 : 0;
            pick([&] { set.NavKHzUp(which); }, [&] { set.NavMHzUp(which); });
        }
        return true;
    }
    case 11:
        // Outside mode 0 the first held pass already returns to it. Answering false makes
        // MouseHeld drop the press, so the release does not toggle the mode again.
        if (mode != 0) {
            set.SetChannelMode(0);
            return false;
        }
        // Nothing calls due() for this button, so the count runs on from kPressCount over the
        // whole hold until it passes kProgramHold and programming starts. A shorter press is left
        // to the release.
        if (mRepeat > kProgramHold) {
            set.SetChannelMode(2);
            return false;
        }
        return true;
    case 14:
        // With the transfer already held, the hold adds nothing and the press stays for the
        // release to act on.
        if (bits & CBKNavCommKX155Radio::kNavTransferHeld) return true;
        if (kx155Clock() - mPressClock < kNavHoldMilliseconds) return true;
        set.HoldNavTransfer();
        // Ends the press, so that letting go does not run the ordinary transfer as well.
        return false;
    case 17:
        if (due()) pick([&] { set.ObsHundredsUp(); }, [&] { set.ObsHundredsDown(); });
        return true;
    case 18:
        if (due()) pick([&] { set.ObsTensUp(); }, [&] { set.ObsTensDown(); });
        return true;
    case 19:
        if (due()) pick([&] { set.ObsUnitsUp(); }, [&] { set.ObsUnitsDown(); });
        return true;
    case 20:
        if (due()) pick([&] { set.TimerMinutesUp(); }, [&] { set.TimerMinutesDown(); });
        return true;
    case 21:
        if (due()) pick([&] { set.TimerSecondsUp(); }, [&] { set.TimerSecondsDown(); });
        return true;
    // Buttons 12 and 13 wait for the release, and 15 and 16 for a double click.
    default: return true;
    }
}

int CBKNavCommKX155Gauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    CBKNavCommKX155Radio* set = GetSet();
    if (!mPressed || !set) return 0;
    // Off the area the count stands still but the press lives on, so sliding back resumes the
    // stepping.
    if (!mPressed->IsHit(x, y)) return 1;
    mRepeat += gFrameTime;
    if (HoldAction(*set, kx155AreaNumber(*mPressed), buttons)) return 1;
    // The hold has done the button's work: its release does nothing.
    mPressed = nullptr;
    // Reached only when HoldAction has finished the press.
    return 0;
}

int CBKNavCommKX155Gauge::MouseReleased(int32_t, int32_t, int32_t)
{
    CClickArea* pressed = mPressed;
    // Forgotten before the checks, so the press ends even if the radio has gone in the meantime.
    mPressed = nullptr;
    CBKNavCommKX155Radio* set = GetSet();
    if (!pressed || !set) return 0;
    // The buttons act wherever the pointer is let go.
    switch (kx155AreaNumber(*pressed)) {
    case 11: set->ToggleChannelMode(); break;
    case 12: set->NextNavMode(); break;
    case 13: set->CommTransfer(); break;
    case 14: set->NavTransfer(); break;
    // Digits and knobs have done their stepping while held.
    default: break;
    }
    return 0;
}

void CBKNavCommKX155Gauge::OnDoubleClick(CClickArea* area)
{
    CBKNavCommKX155Radio* set = GetSet();
    if (!set || !area) return;
    // Areas 9 and 10 also step as knobs while held; 15 and 16 have no other action than this one.
    switch (kx155AreaNumber(*area)) {
    case 9: set->ToggleCommSpacing(); break;
    case 10: set->ToggleSecondSpacing(); break;
    case 15: set->ToggleSwitchB(); break;
    case 16: set->ToggleSwitchA(); break;
    default: break;
    }
}

void CBKNavCommKX155Gauge::Flash(int field)
{
    uint8_t& flag = mHighlights[static_cast<size_t>(field)];
    // A hover must not overwrite the keyboard's selection, or the step keys would lose their
    // field.
    if (flag != kSelected) flag = kHovered;
}

int CBKNavCommKX155Gauge::MouseOver(int32_t x, int32_t y)
{
    CBKNavCommKX155Radio* set = GetSet();
    if (!set) return CGenericRadioGauge::MouseOver(x, y);
    const int32_t mode = set->GetChannelMode();
    const uint32_t programming = set->GetSubModeBits();
    // In mode 2 the channel number and the standby digits flash only while their programming bit
    // is set, the same bits that let HoldAction step them.
    const struct {
        int area;
        int field;
        bool flashes;
    } digits[] = {
        {1, kCommActiveMhz, true},
        {2, kCommActiveKhz, mode != 2 || (programming & 1u) != 0},
        {3, kCommStandbyMhz, mode != 2 || (programming & 2u) != 0},
        {4, kCommStandbyKhz, mode != 2 || (programming & 2u) != 0},
        {5, kNavActiveMhz, true},
        {6, kNavActiveKhz, true},
    };
    // A digit that does not flash in this mode leaves the point to the rest.
    for (const auto& d : digits) {
        const CClickArea* area = GetArea(STag(kx155AreaTag(d.area)));
        if (!d.flashes || !area->IsHit(x, y)) continue;
        Flash(d.field);
        return ShowAreaCursor(*area);
    }
    // The knobs and buttons have no digit to highlight, so they only set the cursor.
    for (int n = 9; n <= 16; ++n) {
        const CClickArea* area = GetArea(STag(kx155AreaTag(n)));
        if (area->IsHit(x, y)) return ShowAreaCursor(*area);
    }
    // The digits in the last quarter depend on the nav mode; the two bearing modes have none, and
    // the list stays empty.
    std::vector<std::pair<int, int>> nav;
    switch (set->GetNavMode()) {
    case 0: nav = {{7, kNavStandbyMhz}, {8, kNavStandbyKhz}}; break;
    case 1: nav = {{17, kCourseHundreds}, {18, kCourseTens}, {19, kCourseOnes}}; break;
    case CBKNavCommKX155Radio::kTimerMode: nav = {{20, kTimerMinutes}, {21, kTimerSeconds}}; break;
    default: break;
    }
    for (const auto& [n, field] : nav) {
        const CClickArea* area = GetArea(STag(kx155AreaTag(n)));
        if (!area->IsHit(x, y)) continue;
        Flash(field);
        return ShowAreaCursor(*area);
    }
    return CGenericRadioGauge::MouseOver(x, y);
}

void CBKNavCommKX155Gauge::ShowHelp(int32_t x, int32_t y)
{
    CBKNavCommKX155Radio* set = GetSet();
    CKX155AreaOrder order;
    order.Add({1, 2});
    // Unlike a press, help works without a radio, but then covers only the areas that do not
    // depend on its state.
    if (set && !(set->GetKXBits() & CBKNavCommKX155Radio::kCommTransferHeld)) order.Add({3, 4});
    order.Add({5, 6, 9, 10, 11, 12, 13, 14, 15, 16});
    if (set && !(set->GetKXBits() & CBKNavCommKX155Radio::kNavTransferHeld)) {
        switch (set->GetNavMode()) {
        case 0: order.Add({7, 8}); break;
        case 1: order.Add({17, 18, 19}); break;
        case CBKNavCommKX155Radio::kTimerMode: order.Add({20, 21}); break;
        default: break;
        }
    }
    // The base class gets its turn only when none of the listed areas answers for the point.
    if (!ShowAreaHelp(order.Tags(), x, y)) CGenericRadioGauge::ShowHelp(x, y);
}
