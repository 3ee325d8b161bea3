/*
 * Formats, measures and draws the King digit fields. Drawing goes glyph by glyph, adding the
 * advance each drawn character returns, while the click zones are worked out beforehand from the
 * font's metrics. A field's flags link the two: mouse or keyboard code sets them, and drawing
 * reads them for the colour and drops a flash after one use. The select clock keeps only its last
 * reading.
 */
#include "cockpit/king/king_fields.h"

#include <cstdio>

#include "foundation/math/frequency.h"
#include "render/draw2d/bit_font.h"
#include "render/video/engine_timer.h"

std::string kingFrequencyText(double mhz)
{
    std::string out = radioChannelText(mhz);
    while (out.size() < 6) out.insert(out.begin(), '0');
    return out;
}

int32_t kingGlyphAdvance(const CBitFont& font, int code)
{
    if (code < 32) return 0;
    if (code < font.firstCode()) return font.spaceWidth;
    return font.glyphWidth(code);
}

int32_t kingDigitAdvance(const CBitFont& font) { return font.spacing + kingGlyphAdvance(font, '0'); }

int32_t kingPointAdvance(const CBitFont& font) { return font.spacing + kingGlyphAdvance(font, '.'); }

bool kingInRow(const CBitFont& font, int32_t top, int32_t y) { return y >= top && y <= top + font.lineHeight(); }

int32_t kingDrawText(CBitFont& font, const char* text, int32_t x, int32_t y)
{
    const int32_t start = x;
    for (const char* c = text; *c; ++c)
        x += font.drawChar(static_cast<unsigned char>(*c), x, y, kFontTrueColor, kNoShadow);
    return x - start;
}

void kingDrawFlaggedDigits(CBitFont& font, const char* text, uint8_t* flags, int32_t x, int32_t y)
{
    for (size_t i = 0; i < 4 && text[i]; ++i) {
        const SRadioColour& colour = flags[i] != 0 ? kKingHighlightColour : kKingDigitColour;
        // The colour is picked before the flag drops, so a flash still shows in this frame.
        if (flags[i] == SKingFrequencyField::kFlash) flags[i] = SKingFrequencyField::kNormal;
        CBitFont::setTrueColor(colour.red, colour.green, colour.blue);
        x += font.drawChar(static_cast<unsigned char>(text[i]), x, y, kFontTrueColor, kNoShadow);
    }
}

void SKingFrequencyField::ComputeZones(const CBitFont& font)
{
    // With x 100, a digit advance of 10 and a point advance of 5, the MHz zone is 100 to 130 and
    // the hundredths zone 135 to 155.
    const int32_t digit = kingDigitAdvance(font);
    mhzLeft = x;
    mhzRight = x + 3 * digit;
    hundredthsLeft = mhzRight + kingPointAdvance(font);
    hundredthsRight = hundredthsLeft + 2 * digit;
}

void SKingFrequencyField::Draw(CBitFont& font, double mhz, int32_t dx, int32_t dy)
{
    const std::string text = kingFrequencyText(mhz);
    int32_t px = x + dx;
    const int32_t py = y + dy;
    for (size_t i = 0; i < 6 && i < text.size(); ++i) {
        const uint8_t flag = i < 3 ? mhzFlag : i > 3 ? hundredthsFlag : uint8_t(kNormal);
        const SRadioColour& colour = flag != kNormal ? kKingHighlightColour : kKingDigitColour;
        CBitFont::setTrueColor(colour.red, colour.green, colour.blue);
        px += font.drawChar(static_cast<unsigned char>(text[i]), px, py, kFontTrueColor, kNoShadow);
    }
    // Dropped only after the loop, since several characters share one flag.
    if (mhzFlag == kFlash) mhzFlag = kNormal;
    if (hundredthsFlag == kFlash) hundredthsFlag = kNormal;
}

int32_t (*CKingSelectClock::sTicks)() = &getTimerTicks;

bool CKingSelectClock::Restart()
{
    const int32_t now = sTicks();
    // The clock wraps; the difference of the two readings does not.
    const int32_t passed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(mLast));
    // Stored whatever the answer, so the next press is measured from this one.
    mLast = now;
    return passed >= kTicksPerSecond;
}
