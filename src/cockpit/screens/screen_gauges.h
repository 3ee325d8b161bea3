#pragma once
// Two display-only gauges: the digits readout ('drog'), which shows its value
// as a number in a global font or one bitmap frame a character, and the
// horizon ball gauge ('hbal'), which turns a CHorizonBall with the attitude of
// the vehicle that owns the panel.
#include <cstdint>
#include <memory>
#include <string>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/screens/horizon_ball.h"
#include "render/images/packed_bitmap_set.h"

class CBitFont;

// Whether a display format from a panel file may be given one int: exactly
// one conversion of d i u x X o, with flags, digit width and precision; "%%"
// is text.
bool isIntFormat(const char* format);

class CDigitsReadoutGauge : public CGauge {
public:
    // The digit set's frame of the decimal point.
    static constexpr int32_t kPointFrame = 10;

    CDigitsReadoutGauge();
    ~CDigitsReadoutGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;

    // The text of the value the request holds (at most 63 characters); empty
    // for a value that is not a finite number.
    std::string FormatValue();
    // The 'frgb' colour, dimmed by the brightness when light-controlled.
    void GetTextColour(int32_t& red, int32_t& green, int32_t& blue);

    int32_t GetAdvance() const { return mAdvance; }
    double GetMultiplier() const { return mMultiplier; }
    // The selected global font (null before the fonts are loaded).
    CBitFont* GetFont() const { return *mFontSlot; }
    CPackedBitmapSet& GetDigits() { return mDigits; }

protected:
    // One character of the digit set with its top-left at (x, y).
    virtual void DrawDigitFrame(int32_t frame, int32_t x, int32_t y);
    // The text in the font at (x, y), in the colour.
    virtual void DrawFontText(const std::string& text, int32_t x, int32_t y, int32_t red, int32_t green,
        int32_t blue);

private:
    CPackedBitmapSet mDigits;
    VRKStr mDigitsName;
    int32_t mAdvance = 0;
    bool mAdvanceGiven = false;
    int32_t mRed = 215, mGreen = 90, mBlue = 0;
    double mMultiplier = 1.0;
    CBitFont** mFontSlot;
};

class CHorizonBallGauge : public CBitmapGauge {
public:
    CHorizonBallGauge();
    ~CHorizonBallGauge() override;

    int EndRead() override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;

    CHorizonBall* GetBall() const { return mBall.get(); }

private:
    std::unique_ptr<CHorizonBall> mBall;
};

// The creators of 'drog' and 'hbal'.
void installScreenGauges();
