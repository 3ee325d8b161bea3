#include "cockpit/engine/hobbs_meter_gauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/instruments/instrument_art.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"

namespace {

constexpr int32_t kHobbsDrumCells = 11;

} // namespace

SHobbsReading hobbsReading(double hours, int32_t drumHeight)
{
    // Four wheels cannot show a negative count, and a value that is not a
    // number has no digits: both read as nought hours.
    if (!(hours >= 0.0)) hours = 0.0;
    const int32_t whole = TruncateToInt32(hours);
    char text[16];
    std::snprintf(text, sizeof text, "%04d", whole);
    SHobbsReading reading{};
    // From 10,000 hours on the wheels show the first four digits.
    for (int i = 0; i < 4; ++i) reading.digits[i] = text[i] - '0';
    double fraction = hours - std::trunc(hours);
    if (!std::isfinite(fraction)) fraction = 0.0;
    const int32_t cell = drumHeight / kHobbsDrumCells;
    // The drum's travel is worked out in single precision.
    const float top = static_cast<float>(drumHeight - cell) * static_cast<float>(fraction);
    reading.drumTop = TruncateToInt32(top);
    return reading;
}

CHobbsMeterGauge::~CHobbsMeterGauge() = default;

int CHobbsMeterGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'blak':
        ReadSafeName(stream, mDigitsName, "digit set");
        return kTagHandled;
    case 'whit':
        ReadSafeName(stream, mDrumName, "drum");
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

int CHobbsMeterGauge::EndRead()
{
    const int result = CGauge::EndRead();
    mDigits = sharedFrames(mDigitsName);
    mDrum = mDrumName.getLength() > 0 && gPackedBitmapManager ? gPackedBitmapManager->GetBitmap(mDrumName.getText())
                                                             : nullptr;
    return result;
}

std::string CHobbsMeterGauge::HelpLine()
{
    char line[64];
    std::snprintf(line, sizeof line, lookupFormat("%.1f %s"), messageNumber(mRequest), lookupMessage("hours"));
    return line;
}

void CHobbsMeterGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    addNamedArt(mDigitsName, files);
    addNamedArt(mDrumName, files);
}

void CHobbsMeterGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    if (mDigits) mDigits->setBrightness(GetBrightness());
    if (mDrum && !mDrum->isEmpty()) mDrum->setBrightness(GetBrightness());
}

void CHobbsMeterGauge::DrawNeedles()
{
    if (!mRequest.GetReceiver() || !mDigits || mDigits->numBitmaps() < 1 || !mDrum || mDrum->isEmpty()) return;
    const int32_t cellWidth = mDigits->commonXSize();
    // Frames of differing widths give no wheel spacing.
    if (cellWidth <= 0) return;
    mRequest.Send('getd');
    const double hours = messageNumber(mRequest);
    const SHobbsReading reading = hobbsReading(hours, mDrum->height());
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    for (int i = 0; i < 4; ++i) drawWholeFrame(mDigits, reading.digits[i], x + i * cellWidth, y);
    const int32_t cell = mDrum->height() / kHobbsDrumCells;
    // A fraction a hair under 1 rounds to 1 in single precision; the window
    // must still end inside the strip.
    const int32_t bottom = std::min(reading.drumTop + cell, mDrum->height() - 1);
    mDrum->drawRegion(x + 4 * cellWidth, y, 0, reading.drumTop, mDrum->width() - 1, bottom);
}
