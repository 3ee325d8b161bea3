/*
 * Draws two instruments that only display: a number and an attitude ball. The readout gathers its
 * names, colour, spacing and format while tags are read, turns them into an advance and a set of
 * digit frames in EndRead, and at each draw asks the receiver for the value, formats it and paints
 * it from the frames or, when there are none, in a font. The ball takes its size from the gauge's
 * rectangle at the end of reading and its angles from the owner at each draw. A display format
 * comes from panel data, so it is checked against the argument's type before snprintf gets it.
 */
#include "cockpit/screens/screen_gauges.h"

#include "cockpit/switches/frame_set_gauge.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "scenery/objects/model_object.h"
#include "shell/startup/global_fonts.h"
#include "systems/network/dependent.h"

namespace {

constexpr size_t kMaxReadoutText = 63;

// A printf conversion: flags, digit width, optional precision, then the
// conversion character, which is returned (0 for anything else). p is left
// after it.
char formatConversionAt(const char*& p)
{
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    // Width and precision are taken as digits only. A star ends up returned as the conversion
    // character and is refused by the caller, since it would need an argument that is not passed.
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    // At the end of the string p stays on the terminator, so the caller's loop stops there instead
    // of running past it.
    return *p ? *p++ : 0;
}

} // namespace

// Counts conversions and gives up at the first one that does not take an int. "%05d ft" has one
// and passes, "%d/%d" has two and fails, and "%ld" fails because the 'l' is taken as the
// conversion character.
bool isIntFormat(const char* format)
{
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        const char kind = formatConversionAt(p);
        // The test for 0 has to come first: strchr also finds the terminator of its string, so a
        // format ending in a bare '%' would otherwise pass as a known conversion.
        if (!kind || !std::strchr("diouxX", kind)) return false;
        ++conversions;
    }
    return conversions == 1;
}

// ---------------------------------------------------------------- readout

CDigitsReadoutGauge::CDigitsReadoutGauge() : mFontSlot(&gDigitalFont) { }

CDigitsReadoutGauge::~CDigitsReadoutGauge() = default;

int CDigitsReadoutGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap':
        ReadSafeName(stream, mDigitsName, "digit set");
        return kTagHandled;
    case 'frgb':
        stream.ReadInt(mRed);
        stream.ReadInt(mGreen);
        stream.ReadInt(mBlue);
        return kTagHandled;
    case 'mult':
        stream.ReadDouble(mMultiplier);
        return kTagHandled;
    case 'ft13':
        mFontSlot = &gDigital13Font;
        return kTagHandled;
    case 'smal':
        mFontSlot = &gSmallFont;
        return kTagHandled;
    case 'micr':
        mFontSlot = &gMicroFont;
        return kTagHandled;
    case 'tiny':
        mFontSlot = &gTinyFont;
        return kTagHandled;
    case 'spac':
        // A given spacing wins over the font's widest glyph.
        stream.ReadInt(mAdvance);
        // A flag and not a test of the value, so that a given spacing of 0 also counts as given.
        mAdvanceGiven = true;
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

int CDigitsReadoutGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // Decided here and not in ReadTag, because the font tag and 'spac' may come in either order.
    // Without a loaded font the advance is 0.
    if (!mAdvanceGiven) mAdvance = GetFont() ? GetFont()->widestGlyph() : 0;
    // Art that cannot be read leaves the readout blank; the panel's other
    // gauges still load.
    if (!loadFrameSet(mDigits, mDigitsName))
        ReportOnce(std::string("Gauge digits \"") + mDigitsName.getText() + "\" cannot be read");
    return result;
}

void CDigitsReadoutGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mDigitsName.getLength() > 0) addArtFiles(mDigitsName.getText(), files);
}

void CDigitsReadoutGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    // The frames get what the base class reports after its own update, not the raw argument.
    if (!mDigits.isEmpty()) mDigits.setBrightness(GetBrightness());
}

// Scales the request's number and prints it by the gauge's data type. An int is cut toward zero
// after scaling: 257 with a multiplier of 0.1 gives "25". Other types go through as a double,
// where 12.34 with a multiplier of 1 gives "12.3" in the default format. A format that does not
// suit the type is replaced by the default, as a mismatch with the argument is undefined behaviour
// in snprintf.
std::string CDigitsReadoutGauge::FormatValue()
{
    char text[kMaxReadoutText + 1] = {};
    const char* format = mDisplayFormat.getLength() > 0 ? mDisplayFormat.getText() : nullptr;
    if (mDataType == EventMessage::kTypeInt) {
        int32_t whole = 0;
        if (!mRequest.GetInt(whole)) whole = static_cast<int32_t>(std::trunc(std::clamp(messageNumber(mRequest),
            -2147483648.0, 2147483647.0)));
        const double product = std::trunc(whole * mMultiplier);
        if (!std::isfinite(product)) return {};
        // A double beyond the int32 range has no defined conversion, so it is clamped first:
        // 2000000000 with a multiplier of 2 shows 2147483647.
        const auto value = static_cast<int32_t>(std::clamp(product, -2147483648.0, 2147483647.0));
        if (!format || !isIntFormat(format)) format = "%d";
        std::snprintf(text, sizeof text, format, value);
    } else {
        const double value = mMultiplier * messageNumber(mRequest);
        if (!std::isfinite(value)) return {};
        if (!format || !isValueFormat(format)) format = "%.1f";
        std::snprintf(text, sizeof text, format, value);
    }
    return text;
}

// Each channel is cut to a whole number after dimming: 215, 90, 0 at a brightness of 0.5 becomes
// 107, 45, 0.
void CDigitsReadoutGauge::GetTextColour(int32_t& red, int32_t& green, int32_t& blue)
{
    red = mRed;
    green = mGreen;
    blue = mBlue;
    if (!IsLightControlled()) return;
    const float level = GetBrightness();
    red = static_cast<int32_t>(static_cast<float>(red) * level);
    green = static_cast<int32_t>(static_cast<float>(green) * level);
    blue = static_cast<int32_t>(static_cast<float>(blue) * level);
}

void CDigitsReadoutGauge::DrawDigitFrame(int32_t frame, int32_t x, int32_t y)
{
    CPackedBitmap* bitmap = mDigits.getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    bitmap->drawRegion(x, y, 0, 0, bitmap->width() - 1, bitmap->height() - 1);
}

void CDigitsReadoutGauge::DrawFontText(const std::string& text, int32_t x, int32_t y, int32_t red, int32_t green,
    int32_t blue)
{
    CBitFont* font = GetFont();
    if (!font) return;
    // The colour is set on the class and not on this font, so it must be set just before the draw
    // that asks for kFontTrueColor.
    CBitFont::setTrueColor(red, green, blue);
    font->drawLeft(x, y, kFontTrueColor, 0, text.c_str());
}

// A receiver that is a CDependent and is off blanks the readout before any value is asked for.
// With no receiver the number already held in the request is shown.
void CDigitsReadoutGauge::DrawNeedles()
{
    CEventHandler* receiver = mRequest.GetReceiver();
    if (auto* dependent = dynamic_cast<CDependent*>(receiver); dependent && !dependent->IsOn()) return;
    if (receiver) mRequest.Send('getd');
    const std::string text = FormatValue();
    if (text.empty()) return;
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    if (mDigits.numBitmaps() > 0) {
        // Added up in 64 bits so that a large spacing cannot overflow; characters whose x no
        // longer fits 32 bits are skipped below. With a spacing of 2 and frames 12 wide, the
        // characters of "10.5" start at x0, x0 + 14, x0 + 28 and x0 + 42.
        const int64_t step = int64_t(mAdvance) + mDigits.commonXSize();
        int64_t x = x0;
        for (const char c : text) {
            // A character without a frame (a sign, a blank) leaves its place
            // empty.
            const int32_t frame = c == '.' ? kPointFrame : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (frame >= 0 && frame < mDigits.numBitmaps() && x >= INT32_MIN && x <= INT32_MAX)
                DrawDigitFrame(frame, static_cast<int32_t>(x), y0);
            x += step;
        }
        return;
    }
    int32_t red = 0, green = 0, blue = 0;
    GetTextColour(red, green, blue);
    DrawFontText(text, x0, y0, red, green, blue);
}

// ---------------------------------------------------------------- horizon ball

CHorizonBallGauge::CHorizonBallGauge() : mBall(new (std::nothrow) CHorizonBall) { }

CHorizonBallGauge::~CHorizonBallGauge() = default;

int CHorizonBallGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The ball is allocated with nothrow and may be null, so the methods that use it test it
    // first. It is sized after the base class has finished reading.
    if (mBall) mBall->SetSize(mWidth, mHeight);
    return result;
}

void CHorizonBallGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (mBall) mBall->SetBrightness(GetBrightness());
}

void CHorizonBallGauge::DrawNeedles()
{
    if (!mBall) return;
    // An owner that is not a CModelObject leaves the ball at its last attitude; it is still drawn.
    if (auto* vehicle = dynamic_cast<CModelObject*>(mOwner)) {
        const SVector& angles = vehicle->GetAngles();
        mBall->SetAttitude(angles.x, angles.z, 0.0);
    }
    mBall->Draw(mX + mDrawOffsetX, mY + mDrawOffsetY);
}

// Ties both type codes to their creators under 'gage'. It has to run before the registry is asked
// for either code.
void installScreenGauges()
{
    setTypeCreator('gage', 'drog', &createOfType<CDigitsReadoutGauge>);
    setTypeCreator('gage', 'hbal', &createOfType<CHorizonBallGauge>);
}
