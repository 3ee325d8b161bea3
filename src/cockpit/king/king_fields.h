#pragma once
// What the King digit-field faces share: a frequency written as its channel
// (radioChannelText) and padded with leading "0"s to six characters, drawn
// glyph by glyph in the King amber (a highlighted field a little brighter);
// the click zones of its whole-MHz and hundredths digits taken from the
// digit font's metrics, in panel coordinates with every edge inside; the
// highlight flags of the fields (1 lasts one drawn frame, 2 marks the
// keyboard's selection); and the select key's clock, which starts the
// selection afresh when a second or more has passed since the last press.
#include <cstdint>
#include <string>

#include "cockpit/radios/generic_radio_gauge.h"

class CBitFont;

inline constexpr SRadioColour kKingDigitColour{215, 90, 0};
inline constexpr SRadioColour kKingHighlightColour{230, 110, 0};

// The six (or more) characters of a frequency: 0 to 2 the MHz digits, 3
// the point, 4 and 5 the hundredths.
std::string kingFrequencyText(double mhz);

// The advance of one character in the font: 0 below a space, the space's
// advance below the font's first glyph, else the glyph's width; the digit
// and point advances add the font's spacing.
int32_t kingGlyphAdvance(const CBitFont& font, int code);
int32_t kingDigitAdvance(const CBitFont& font);
int32_t kingPointAdvance(const CBitFont& font);

// One frequency field of a face: where it is drawn, its two click zones
// and their highlight flags.
struct SKingFrequencyField {
    enum : uint8_t { kNormal = 0, kFlash = 1, kSelected = 2 };

    int32_t x = 0, y = 0;
    int32_t mhzLeft = 0, mhzRight = 0;
    int32_t hundredthsLeft = 0, hundredthsRight = 0;
    uint8_t mhzFlag = kNormal, hundredthsFlag = kNormal;

    // MHz over three digit advances from x; the hundredths one point
    // advance later over two.
    void ComputeZones(const CBitFont& font);
    bool InMhz(int32_t px) const { return px >= mhzLeft && px <= mhzRight; }
    bool InHundredths(int32_t px) const { return px >= hundredthsLeft && px <= hundredthsRight; }
    // The frequency at (x + dx, y + dy); flashed flags drop back to normal.
    void Draw(CBitFont& font, double mhz, int32_t dx, int32_t dy);
    void Clear() { mhzFlag = hundredthsFlag = kNormal; }
};

// Whether y lies in the row of a field at top (both edges inside).
bool kingInRow(const CBitFont& font, int32_t top, int32_t y);

// A text in the current font colour from (x, y); returns its width.
int32_t kingDrawText(CBitFont& font, const char* text, int32_t x, int32_t y);

// The first four characters of a text from (x, y), character i in the
// highlight colour while flags[i] is set; a flash (1) then drops back to 0.
void kingDrawFlaggedDigits(CBitFont& font, const char* text, uint8_t* flags, int32_t x, int32_t y);

// The select key's clock in timer ticks.
class CKingSelectClock {
public:
    // The tick source (a test may put its own in; restore it afterwards).
    static int32_t (*sTicks)();

    // Restarts the clock; answers whether a second or more had passed.
    bool Restart();
    void Start() { mLast = sTicks(); }

private:
    int32_t mLast = 0;
};

// The index of an area in a list of area tags, -1 when absent.
template <size_t N> int kingAreaIndex(const uint32_t (&list)[N], const CClickArea& area)
{
    for (size_t i = 0; i < N; ++i) {
        if (area.GetTag() == list[i]) return static_cast<int>(i);
    }
    return -1;
}

// The steps of a frequency zone on a radio with a standby frequency (the
// nav and the comm radio): zone 0 active MHz, 1 active hundredths, 2
// standby MHz, 3 standby hundredths; down or up.
template <class Radio> void stepKingZone(Radio& radio, int zone, bool down)
{
    switch (zone) {
    case 0:
        if (down) radio.StepDown(1.0);
        else radio.StepUp(1.0);
        break;
    case 1:
        if (down) radio.FractionDown();
        else radio.FractionUp();
        break;
    case 2:
        if (down) radio.StandbyStepDown(1.0);
        else radio.StandbyStepUp(1.0);
        break;
    case 3:
        if (down) radio.StandbyFractionDown();
        else radio.StandbyFractionUp();
        break;
    default: break;
    }
}
