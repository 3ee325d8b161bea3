/*
 * Simulates a flight management display made of character cells. Each Update adds the frame time
 * and redraws the current screen into a pixel buffer, which Blit copies to the frame dimmed by the
 * brightness. A draw method clears pixels and text, puts characters into the cell grid, adds
 * colours and renders the glyphs; lines come last so they lie on top. Colours must follow the
 * text, because PutText overwrites a cell's attribute while SetColours adds to it. Keys change
 * only screen, page, scratchpad and brightness, so their effect appears with the next Update.
 */
#include "avionics/fms/fms_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "avionics/fms/fms_fonts.h"
#include "avionics/glass/frame_copy.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/navigation/segment.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Added to each colour channel of a highlighted cell, with 0xFF as the ceiling.
constexpr int32_t kHighlight = 0x40;
// Self-test: brightness rises over its first quarter second.
constexpr double kSelfTestRise = 0.25;
// Seconds since the self-test screen was set. The last PASS appears at 6.2, so the complete list
// stands for 0.3 s.
constexpr double kSelfTestEnd = 6.5;

const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A font record's fields.
struct SFMSGlyph {
    int32_t width, height, xOffset, yOffset, advance;
    const uint8_t* coverage;
};

SFMSGlyph fmsGlyph(uint8_t character, bool large)
{
    const uint8_t* r = large ? kFMSLargeFont[character] : kFMSSmallFont[character];
    // The offsets are signed bytes, so 0xF8 means -8, above the baseline; the other sizes are
    // unsigned. Coverage begins after the seven header bytes. An 8-bit character code cannot run
    // past the 256 records.
    return {r[1], r[2], static_cast<int8_t>(r[3]), static_cast<int8_t>(r[4]), r[5], r + 7};
}

std::string formatFMSDegrees(char hemisphere, double degrees)
{
    // Expects degrees of 0 or more; the hemisphere letter carries the sign. Each part is cut, not
    // rounded, so the minutes cannot reach 60. For 47.5125 the degrees are 47, the minutes 30.75
    // and the tenths 7, which prints 47 30.7.
    const int32_t d = static_cast<int32_t>(degrees);
    const double minutes = (degrees - d) * 60.0;
    const int32_t m = static_cast<int32_t>(minutes);
    const int32_t tenths = static_cast<int32_t>((minutes - m) * 10.0);
    char out[32];
    std::snprintf(out, sizeof out, "%c %3d %2d.%1d", hemisphere, d, m, tenths);
    return out;
}

} // namespace

CFMSys::CFMSys()
    : CDependent(STag('ufms'))
{
    hardwareType = HW::OTHER;
    SetScreen(kOff);
    // SetScreen has just stored the previous value of screen here, so this assignment has to come
    // after the call.
    lastScreen = kOff;
    brightness = 0;
}

CFMSys::~CFMSys() = default;

CFMSys& CFMSys::operator=(const CFMSys& other)
{
    // The subsystem and the screen state; the copy gets its own picture
    // when its gauge sizes it.
    CDependent::operator=(other);
    // Neither the pixel buffer nor the scratchpad is taken over, so an entry in progress stays
    // with the original.
    screen = other.screen;
    lastScreen = other.lastScreen;
    page = other.page;
    state = other.state;
    stateTime = other.stateTime;
    brightness = other.brightness;
    return *this;
}

CSubsystem* CFMSys::Clone()
{
    auto* copy = new CFMSys;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- streams

int CFMSys::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // Taken without a range check, because Update turns a value that no screen has into the init
    // screen.
    case 'cscr': stream.ReadInt(screen); return kTagHandled;
    case 'lscr': stream.ReadInt(lastScreen); return kTagHandled;
    case 'cpge':
        stream.ReadInt(page);
        // A negative page would index before the plan.
        page = std::max(page, 0);
        return kTagHandled;
    case 'cstt': stream.ReadInt(state); return kTagHandled;
    case 'sttt':
        stream.ReadDouble(stateTime);
        // A time that is not finite would stay so however many frames were added, and the
        // self-test depends on this clock.
        if (!std::isfinite(stateTime)) stateTime = 0.0;
        return kTagHandled;
    case 'brit': {
        int32_t value = brightness;
        stream.ReadInt(value);
        // Stored as a whole integer but held in one byte, so only the low eight bits count: 300
        // becomes 44.
        brightness = static_cast<uint8_t>(value & 0xFF);
        return kTagHandled;
    }
    default: return CDependent::ReadTag(tag, stream);
    }
}

// The tags match those in ReadTag. The scratchpad and the display size are not saved;
// SetDisplaySize has to be called before a loaded unit draws.
void CFMSys::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    stream.WriteTag('cscr', "-- Current Screen --");
    stream.WriteInt(screen);
    stream.WriteTag('lscr', "-- Last Screen --");
    stream.WriteInt(lastScreen);
    stream.WriteTag('cpge', "-- Current Page --");
    stream.WriteInt(page);
    stream.WriteTag('cstt', "-- Current State --");
    stream.WriteInt(state);
    stream.WriteTag('sttt', "-- state time --");
    stream.WriteDouble(stateTime);
    stream.WriteTag('brit', "-- brightness --");
    stream.WriteInt(brightness);
}

int CFMSys::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id == 'getd' && message && isAddressedTo(*this, group, *message)) {
        // The answer is 0 whatever datum is asked for. What matters is the second argument, which
        // passes this unit along with the reply. Other messages, 'setd' included, go to the base
        // class.
        message->SetInt(0, this);
        return 1;
    }
    return CDependent::ReceiveMessage(id, group, message);
}

// ---------------------------------------------------------------- screens

bool CFMSys::SetDisplaySize(int32_t newWidth, int32_t newHeight)
{
    // The old picture goes first, so every failure below leaves an empty buffer and zero sizes.
    // Update and Blit test for that empty buffer.
    pixels.clear();
    pixels.shrink_to_fit();
    width = height = cellWidth = cellHeight = originX = originY = baseline = 0;
    if (newWidth <= 0 || newHeight <= 0) return false;
    try {
        // The sizes are widened before they are multiplied, so the product is not formed in 32-bit
        // signed arithmetic.
        pixels.assign(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set only once the buffer exists, which keeps width x height equal to the number of pixels;
    // the drawing methods rely on this for their bounds tests.
    width = newWidth;
    height = newHeight;
    cellWidth = width / kColumns;
    cellHeight = height / kRows;
    // Whole cells rarely fill the display, so the remainder is split into margins. A width of 250
    // with 24 columns gives cells of 10 and leaves 10 over, hence a left margin of 5.
    originX = (width - kColumns * cellWidth) / 2;
    originY = (height - kRows * cellHeight) / 2;
    // A quarter of the cell is kept below the baseline: a cell 10 high has its baseline at 10 - 2
    // = 8.
    baseline = cellHeight - cellHeight / 4;
    return true;
}

void CFMSys::SetScreen(int32_t newScreen)
{
    // The display menu and the confirmation are not remembered, so going from one to the other and
    // back still lets CANCEL return to the screen beneath them.
    if (screen != kDisplayMenu && screen != kConfirmOff) lastScreen = screen;
    page = 0;
    state = 0;
    screen = newScreen;
    // The self-test takes its progress from this clock, so setting that screen again starts the
    // test over.
    stateTime = 0.0;
    // Zeroing the whole array also ends the string wherever the next entry stops.
    std::memset(scratchpad, 0, sizeof scratchpad);
}

void CFMSys::Update(double dt)
{
    if (!IsActive()) {
        // Runs on each update without power. When power returns the unit is therefore off, and it
        // stays dark until function key 14 is pressed.
        SetScreen(kOff);
        lastScreen = kOff;
        brightness = 0;
        return;
    }
    // Without a picture the clock stands still too, so a self-test does not advance until the
    // display has a size.
    if (pixels.empty()) return;
    // One bad frame time would otherwise spoil the clock until the next change of screen.
    if (std::isfinite(dt)) stateTime += dt;
    switch (screen) {
    case kOff: DrawBlank(); break;
    case kSelfTest: DrawSelfTest(); break;
    case kInit: DrawInit(); break;
    case kFlightPlan: DrawFlightPlan(); break;
    case kFlightPlanSummary: DrawFlightPlanSummary(); break;
    case kNav: DrawNav(); break;
    case kDirectTo: DrawDirectTo(); break;
    case kDisplayMenu: DrawDisplayMenu(); break;
    case kConfirmOff: DrawConfirmOff(); break;
    // Nothing is drawn in this update; the init screen appears with the next one.
    default: screen = kInit; break; // 6 and values no screen has
    }
}

// ---------------------------------------------------------------- keys

void CFMSys::EnterLetter(int32_t index)
{
    // The direct-to screen is the only one with an entry field, and index 0 to 25 stands for A to
    // Z.
    if (!IsActive() || screen != kDirectTo || index < 0 || index > 25) return;
    const size_t length = std::strlen(scratchpad);
    // The bytes after the entry are zero, so the string stays ended without writing a terminator.
    // This needs an array at least one longer than kScratchpadLength. A full field ignores further
    // keys.
    if (length < kScratchpadLength) scratchpad[length] = static_cast<char>('A' + index);
}

void CFMSys::EnterDigit(int32_t index)
{
    if (!IsActive() || screen != kDirectTo || index < 0 || index > 9) return;
    const size_t length = std::strlen(scratchpad);
    if (length < kScratchpadLength) scratchpad[length] = static_cast<char>('0' + index);
}

void CFMSys::PressFunctionKey(int32_t key)
{
    if (!IsActive()) return;
    // While the unit is off, only the power key is heard.
    if (screen == kOff && key != 14) return;
    // The self-test and init screens ignore the page and screen keys. They are left by the clock,
    // by line select key 4 on the init screen, or by way of key 14.
    const bool starting = screen == kSelfTest || screen == kInit;
    switch (key) {
    case 1:
        if (!starting) SetScreen(kNav);
        break;
    case 3:
        if (!starting) SetScreen(kDirectTo);
        break;
    case 5:
        // Stops at 0, since a negative page would give negative waypoint numbers.
        if (!starting && (screen == kFlightPlan || screen == kFlightPlanSummary || screen == kDirectTo) && page > 0) {
            --page;
        }
        break;
    case 7:
        if (!starting) SetScreen(kFlightPlan);
        break;
    case 11:
        // There is no upper limit here because the number of pages depends on the plan; ClampPage
        // applies it when a plan is drawn.
        if (!starting && (screen == kFlightPlan || screen == kDirectTo)) ++page;
        break;
    case 12:
        if (!starting && screen == kDirectTo) {
            // Deletes the last character; an empty entry has no index length - 1 and is left
            // alone.
            const size_t length = std::strlen(scratchpad);
            if (length > 0) scratchpad[length - 1] = '\0';
        }
        break;
    case 14:
        // One key with three effects: off starts the self-test, the display menu switches off, and
        // any other screen opens the display menu. Two presses from a working page therefore turn
        // the unit off.
        if (screen == kOff) {
            SetScreen(kSelfTest);
        } else if (screen == kDisplayMenu) {
            SetScreen(kOff);
            brightness = 0;
        } else {
            SetScreen(kDisplayMenu);
        }
        break;
    default: break;
    }
}

void CFMSys::PressLineSelectKey(int32_t key)
{
    if (!IsActive()) return;
    switch (key) {
    case 4:
        if (screen == kInit) SetScreen(kFlightPlan);
        break;
    case 5:
        // 223 is the highest value that can take 32 more and still fit the byte, reaching 255.
        if (screen == kDisplayMenu && brightness <= 223) brightness = static_cast<uint8_t>(brightness + 32);
        else if (screen == kConfirmOff) SetScreen(kOff);
        break;
    case 6:
        // Below 32 the subtraction would wrap to a bright value. From 255 seven presses lead to
        // 31, where dimming stops.
        if (screen == kDisplayMenu && brightness >= 32) brightness = static_cast<uint8_t>(brightness - 32);
        else if (screen == kConfirmOff) SetScreen(kDisplayMenu);
        break;
    case 7:
        // Going back through SetScreen starts the remembered screen afresh: the first page, an
        // empty scratchpad and the clock at 0.
        if (screen == kDisplayMenu) SetScreen(lastScreen);
        break;
    case 9:
        if (screen == kDisplayMenu) SetScreen(kConfirmOff);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- drawing

void CFMSys::SetPixel(int32_t x, int32_t y, uint32_t colour)
{
    // Callers may pass points outside the picture; they are dropped, so lines need no clipping of
    // their own.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * width + x] = colour;
}

void CFMSys::ClearPixels() { std::fill(pixels.begin(), pixels.end(), kBackground); }

void CFMSys::ClearText()
{
    std::memset(text, ' ', sizeof text);
    // Attribute 0 means small font and black, so text without a later colour would not show on a
    // black ground.
    std::memset(attributes, 0, sizeof attributes);
}

void CFMSys::PutText(int32_t column, int32_t row, int32_t attribute, const char* format, ...)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    // Longer results are cut by vsnprintf, which still ends the string; the loop below then stops
    // at the last column.
    char buffer[512] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    for (int32_t i = 0; buffer[i] && column + i < kColumns; ++i) {
        // Blanks leave the cell as it is, so full-width row templates and values can be laid over
        // one another. It also means that spaces cannot erase what an earlier call wrote.
        if (buffer[i] == ' ') continue;
        text[row][column + i] = static_cast<uint8_t>(buffer[i]);
        // Replaces font and colour together, which is why colours are applied after the last
        // PutText.
        attributes[row][column + i] = attribute;
    }
}

uint32_t CFMSys::ColourOfLetter(char letter)
{
    switch (letter) {
    case 'a': return 0x808080;
    case 'b': return 0xB28352;
    case 'c': return 0x00FFFF;
    case 'g': return 0x00FF00;
    case 'y': return 0xFFFF00;
    case 'm': return 0xFF00FF;
    case 'r': return 0xFF0000;
    case 's': return 0xCE6770;
    case 'w': return 0xFFFFFF;
    // An unknown letter adds no bits, so the cell keeps the colour it had.
    default: return 0;
    }
}

void CFMSys::SetColours(int32_t column, int32_t row, const char* letters)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    for (int32_t i = 0; letters[i] && column + i < kColumns; ++i) {
        // The OR keeps the large-font bit set by PutText. It also mixes colours: red over green in
        // the same cell gives 0xFFFF00, yellow, so each cell should be coloured once.
        attributes[row][column + i] |= static_cast<int32_t>(ColourOfLetter(letters[i]));
    }
}

void CFMSys::RenderText()
{
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            // The low 24 bits are the colour and the font flag has to lie above them, or it would
            // tint the text. Blank cells go through the font table too.
            const int32_t attribute = attributes[r][c];
            DrawGlyph(c * cellWidth, r * cellHeight, text[r][c], static_cast<uint32_t>(attribute) & 0xFFFFFF,
                      (attribute & kLargeFont) != 0);
        }
    }
}

void CFMSys::DrawGlyph(int32_t cellX, int32_t cellY, uint8_t character, uint32_t colour, bool large)
{
    const SFMSGlyph glyph = fmsGlyph(character, large);
    // Centres the advance width in the cell: an advance of 8 in a cell of 10 starts one pixel in,
    // and the glyph's own offset is then added.
    const int32_t left = cellX + originX + (cellWidth - glyph.advance) / 2 + glyph.xOffset;
    // The vertical offset counts from the baseline, so glyphs of different heights stand on the
    // same line.
    const int32_t top = cellY + originY + baseline + glyph.yOffset;
    for (int32_t y = 0; y < glyph.height; ++y) {
        for (int32_t x = 0; x < glyph.width; ++x) {
            const uint32_t c = glyph.coverage[y * glyph.width + x];
            const int32_t px = left + x, py = top + y;
            // Small displays are outside the design; their pixels are cut.
            if (c == 0 || px < 0 || py < 0 || px >= width || py >= height) continue;
            uint32_t& pixel = pixels[static_cast<size_t>(py) * width + px];
            uint32_t blended = 0;
            for (int shift : {16, 8, 0}) {
                // Mixes each channel by coverage. The weights add up to 255 but the divisor is
                // 256, so a channel of 255 at full coverage over black ends at 254. Uncovered
                // pixels were skipped above and keep their exact value.
                const uint32_t a = (colour >> shift) & 0xFF, b = (pixel >> shift) & 0xFF;
                blended |= ((a * c + b * (255 - c)) / 256) << shift;
            }
            pixel = blended;
        }
    }
}

void CFMSys::HighlightCells(int32_t column, int32_t row, int32_t count)
{
    for (int32_t y = 0; y < cellHeight; ++y) {
        for (int32_t x = 0; x < count * cellWidth; ++x) {
            const int32_t px = originX + column * cellWidth + x, py = originY + row * cellHeight + y;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            uint32_t& pixel = pixels[static_cast<size_t>(py) * width + px];
            uint32_t lifted = 0;
            for (int shift : {16, 8, 0}) {
                // Each channel is capped by itself, so a bright one cannot carry into its
                // neighbour: 0xE0 + 0x40 stops at 0xFF.
                lifted |= std::min<uint32_t>(((pixel >> shift) & 0xFF) + kHighlight, 0xFF) << shift;
            }
            pixel = lifted;
        }
    }
}

void CFMSys::DrawVerticalLine(int32_t column, int32_t firstRow, int32_t lastRow, uint32_t colour)
{
    // Lines run through the middle of cells, from the centre of the first row to that of the last,
    // both ends included.
    const int32_t x = column * cellWidth + cellWidth / 2 + originX;
    const int32_t y0 = firstRow * cellHeight + cellHeight / 2 + originY;
    const int32_t y1 = lastRow * cellHeight + cellHeight / 2 + originY;
    for (int32_t y = y0; y <= y1; ++y) SetPixel(x, y, colour);
}

void CFMSys::DrawHorizontalLine(int32_t row, int32_t firstColumn, int32_t lastColumn, uint32_t colour)
{
    const int32_t y = row * cellHeight + cellHeight / 2 + originY;
    const int32_t x0 = firstColumn * cellWidth + cellWidth / 2 + originX;
    const int32_t x1 = lastColumn * cellWidth + cellWidth / 2 + originX;
    for (int32_t x = x0; x <= x1; ++x) SetPixel(x, y, colour);
}

void CFMSys::PutRows(const char* const large[kRows], const char* const small[kRows])
{
    for (int32_t row = 0; row < kRows; ++row) {
        // Either table may be null, and so may a row; entries left out of an initialiser are null
        // as well. The small text comes second and wins where both fill the same cell.
        if (large && large[row]) PutText(0, row, kLargeFont, "%s", large[row]);
        if (small && small[row]) PutText(0, row, 0, "%s", small[row]);
    }
}

void CFMSys::ApplyColours(const char* const colours[kRows])
{
    // Unlike PutRows this needs a string for every row, because SetColours reads the first letter
    // without testing the pointer.
    for (int32_t row = 0; row < kRows; ++row) SetColours(0, row, colours[row]);
}

int32_t CFMSys::ClampPage(int32_t perPage, int32_t count)
{
    // Rounds up: 11 waypoints at 5 a page make 3 pages, and an empty plan makes none.
    const int32_t pages = count / perPage + (count % perPage ? 1 : 0);
    // The page may come to equal the number of pages, one past the last. DrawFlightPlan uses that
    // extra page for the summary.
    if (page >= pages) page = pages;
    return pages;
}

void CFMSys::DrawBlank()
{
    ClearPixels();
    // Confirming OFF with a line select key changes only the screen, so the brightness comes down
    // here.
    brightness = 0;
}

void CFMSys::DrawCharacterTest()
{
    ClearPixels();
    ClearText();
    for (int32_t cell = 0; cell < kRows * kColumns; ++cell) {
        // Each cell shows the character whose code is its own index, counted row by row; the mask
        // starts over after 255.
        text[cell / kColumns][cell % kColumns] = static_cast<uint8_t>(cell & 0xFF);
        // The colour goes straight into the attribute, so no colour table is applied afterwards.
        attributes[cell / kColumns][cell % kColumns] = kLargeFont | 0xFFFF80;
    }
    RenderText();
}

void CFMSys::DrawGridTest()
{
    ClearPixels();
    ClearText();
    RenderText();
    for (int32_t column = 0; column < kColumns; ++column) DrawVerticalLine(column, 0, kRows - 1, kWhite);
    for (int32_t row = 0; row < kRows; ++row) DrawHorizontalLine(row, 0, kColumns - 1, kWhite);
}

void CFMSys::DrawSelfTest()
{
    // 1020 is 255 / 0.25, so the ramp meets the full value just as the rise ends; after 0.1 s it
    // stands at 102.
    brightness = stateTime <= kSelfTestRise ? static_cast<uint8_t>(std::min(stateTime * 1020.0, 255.0)) : 255;
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"        UNS - 1         ", nullptr, nullptr, nullptr,
                                             "  CPU                   ", "  RAM                   ",
                                             "  DATABASE              ", "  CONFIG MODULE         ",
                                             "  AUXILIARY             ", "  ARINC                 ",
                                             "  ANALOG                "};
    static const char* const kGreen[kRows] = {
        "gggggggggggggggggggggggg", "gggggggggggggggggggggggg", "gggggggggggggggggggggggg",
        "gggggggggggggggggggggggg", "gggggggggggggggggggggggg", "gggggggggggggggggggggggg",
        "gggggggggggggggggggggggg", "gggggggggggggggggggggggg", "gggggggggggggggggggggggg",
        "gggggggggggggggggggggggg", "gggggggggggggggggggggggg"};
    PutRows(kLarge, nullptr);
    // Each result stays on once its time has passed, since the whole screen is rebuilt from the
    // clock in every update.
    if (stateTime >= 1.0) PutText(18, 4, kLargeFont, "PASS");
    if (stateTime >= 2.0) PutText(18, 5, kLargeFont, "PASS");
    // The two memory banks count up in tenths.
    static const double kBank1[9] = {2.5, 2.6, 2.65, 2.7, 2.75, 2.8, 2.85, 2.9, 2.95};
    static const double kBank2[9] = {3.0, 3.5, 4.0, 4.5, 4.7, 4.9, 5.1, 5.2, 5.3};
    // Every step reached is written over the one before, and the last stays visible. At 2.72 s the
    // first four have passed, which leaves 40%. All the texts are equally long, so no digit of an
    // older step remains.
    for (int32_t i = 0; i < 9; ++i) {
        if (stateTime >= kBank1[i]) PutText(11, 6, kLargeFont, "BANK 1  %d%%", (i + 1) * 10);
    }
    for (int32_t i = 0; i < 9; ++i) {
        if (stateTime >= kBank2[i]) PutText(11, 6, kLargeFont, "BANK 2  %d%%", (i + 1) * 10);
    }
    // Blanks do not erase, but PASS covers the whole percentage: its last three letters fall on
    // the two digits and the percent sign.
    if (stateTime >= 5.4) PutText(11, 6, kLargeFont, "BANK 2 PASS");
    static const double kRest[4] = {5.6, 5.8, 6.0, 6.2};
    for (int32_t i = 0; i < 4; ++i) {
        // The four remaining tests occupy rows 7 to 10, one for each time in the table.
        if (stateTime >= kRest[i]) PutText(18, 7 + i, kLargeFont, "PASS");
    }
    ApplyColours(kGreen);
    RenderText();
    // Tested after drawing, so this update still shows the finished test and the init screen
    // follows in the next.
    if (stateTime >= kSelfTestEnd) SetScreen(kInit);
}

std::string CFMSys::FormatLatitude(const SPosition& position)
{
    // Latitude is held in seconds of arc, hence 3600 to a degree. The equator counts as north.
    return formatFMSDegrees(position.latitude >= 0.0 ? 'N' : 'S', std::fabs(position.latitude) / 3600.0);
}

std::string CFMSys::FormatLongitude(const SPosition& position)
{
    const double degrees = position.longitude.value() / 3600.0;
    // Longitude runs eastward from 0 to 360, so what lies beyond 180 is shown as west: 972000
    // seconds are 270 degrees, printed as 90 west. Exactly 180 stays east.
    if (degrees > 180.0) return formatFMSDegrees('W', 360.0 - degrees);
    return formatFMSDegrees('E', degrees);
}

void CFMSys::DrawInit()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"        INIT 1/1        ", nullptr, nullptr, "   <GPS>                ",
                                             nullptr, nullptr, nullptr, nullptr,
                                             "NEVER                   ", "                  A12500",
                                             " ACCEPT            602.0"};
    static const char* const kSmall[kRows] = {nullptr,
                                             "                    DATE",
                                             "INITIAL POS             ",
                                             "ID                   UTC",
                                             nullptr,
                                             nullptr,
                                             "STANDARD/EXTENDED       ",
                                             "NAV DATABASE EXPIRES    ",
                                             nullptr,
                                             "        PERF DB         ",
                                             "        FMC VER         "};
    static const char* const kColours[kRows] = {
        "yyyggggggggggggggggggggg", "bbbbbbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbyyyyyyyyyyyy",
        "bbbgggggggggggggbbbbbbbb", "yyyyyyyyyyyyyyyyyyyyyyyy", "yyyyyyyyyyyyyyyyyyyyyyyy",
        "ggggggggggggggggggaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbb", "gggggggggggggaaaaaaaaaaa",
        "bbbbbbbbbbbbbbbbbbbbbbbb", "wwwwwwwwbbbbbbbbbggggggg"};
    PutRows(kLarge, kSmall);
    PutText(19, 0, kLargeFont, "%c", kBoxedM);
    PutText(0, 10, kLargeFont, "%c", kLeftArrow);
    if (gSituation) {
        CVRKTime now;
        // The day is shown plus 1, and the month serves as an index from 0, held to 0 to 11 so
        // that an odd value cannot read outside the names.
        gSituation->GetTimeOfDay(now);
        // "DD-MMM-" and the year side by side, ending under "DATE".
        PutText(13, 2, kLargeFont, "%02d-%s-", now.day + 1, kMonthNames[std::clamp(now.month, 0, 11)]);
        // The day and month text is seven characters long from column 13, so the year starts at
        // 20.
        PutText(20, 2, kLargeFont, "%04d", now.year);
        PutText(16, 4, kLargeFont, "%02d:%02d:%02d", now.hour, now.min, now.sec);
    }
    // Without a vehicle the page keeps its fixed text and leaves the position blank.
    if (owner) {
        PutText(0, 4, kLargeFont, "%s", FormatLatitude(owner->GetPosition()).c_str());
        PutText(0, 5, kLargeFont, "%s", FormatLongitude(owner->GetPosition()).c_str());
    }
    ApplyColours(kColours);
    RenderText();
}

namespace {

constexpr uint32_t kFMSLineColour = 0x5ECE5E;
// Plan distances are in feet; this turns them into nautical miles.
constexpr double kFMSFeetPerNauticalMile = 6076.0;

// An airport by its identifier, every other waypoint by its name.
std::string fmsLabel(const SFlightPlanWaypoint& waypoint)
{
    return waypoint.kind == STag('sarw') ? waypoint.identifier : waypoint.name;
}

// The count is 0 without a vehicle, so a waypoint number below the count also proves that the
// owner may be dereferenced.
int32_t fmsWaypointCount(const CVehicle* vehicle) { return vehicle ? flightPlanWaypointCount(*vehicle) : 0; }

// The zone offset of a waypoint in hours: its longitude east positive / 15.
double fmsZoneHours(const SPosition& position)
{
    double degrees = position.longitude.value() / 3600.0;
    // Brings the angle to -180 to 180 first: 270 degrees become -90, which is 6 hours behind.
    if (degrees > 180.0) degrees -= 360.0;
    return degrees / 15.0;
}

} // namespace

void CFMSys::DrawFlightPlan()
{
    const int32_t count = fmsWaypointCount(owner);
    const int32_t pages = ClampPage(5, count);
    // Paging past the last waypoint page leads to the summary. Seven waypoints fill pages 0 and 1,
    // and page 2 is the summary; an empty plan shows it at once. The screen value stays
    // kFlightPlan, so paging back still works.
    if (page >= pages) {
        DrawFlightPlanSummary();
        return;
    }
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"      FPL      /        "};
    static const char* const kSmall[kRows] = {nullptr,
                                             " HDG                    ",
                                             "                    DEL ",
                                             nullptr,
                                             "                   INFO ",
                                             nullptr,
                                             "                   TUNE ",
                                             nullptr,
                                             "                  OVFLY "};
    static const char* const kColours[kRows] = {
        "yyyggggggggggggggggggggg", "bbbbbbbbbbbbbbbbbaaaaaaa", "wwggggggggggbbbbbaaaaaaa",
        "wwbbbbbbbbbbbbbbbaaaaaaa", "wwggggggggggbbbbbaaaaaaa", "wwbbbbbbbbbbbbbbbaaaaaaa",
        "wwggggggggggbbbbbaaaaaaa", "wwbbbbbbbbbbbbbbbaaaaaaa", "wwggggggggggbbbbbaaaaaaa",
        "wwbbbbbbbbbbbbbbbaaaaaaa", "wwggggggggggbbbbbaaaaaaa"};
    PutRows(kLarge, kSmall);
    PutText(19, 0, kLargeFont, "%c", kBoxedM);
    // Written into the gap the title leaves before the slash; pages count from 0 inside and from 1
    // on the display.
    PutText(13, 0, kLargeFont, "%2d", page + 1);
    PutText(16, 0, kLargeFont, "%2d", pages);
    if (owner) PutText(4, 1, 0, "%3d", static_cast<int32_t>(owner->GetMagneticHeading()));
    PutText(7, 1, kLargeFont, "%c", kDegree);
    for (int32_t i = 0; i < 5; ++i) {
        // Numbers run on over the pages: the third entry of page 1 is 1 * 5 + 2 = 7, shown as 8.
        const int32_t number = page * 5 + i;
        SFlightPlanWaypoint waypoint;
        if (number >= count || !flightPlanWaypointAt(*owner, number, waypoint)) break;
        // Waypoints take the even rows 2 to 10, and the leg to the next one goes on the row
        // between.
        const int32_t r = 2 + 2 * i;
        PutText(0, r, 0, "%2d", number + 1);
        PutText(3, r, kLargeFont, "%s", fmsLabel(waypoint).c_str());
        // The first waypoint is the start of the plan, so no arrival time is shown for it.
        if (number >= 1) PutText(12, r, 0, "%02d:%02d", waypoint.arrivalTime.hour, waypoint.arrivalTime.min);
        // The last waypoint has no leg after it, and the fifth entry of a page sits on row 10,
        // with no row below for its leg.
        if (number != count - 1 && r + 1 < kRows) {
            PutText(5, r + 1, 0, "%3d", static_cast<int32_t>(waypoint.legMagneticCourse));
            PutText(8, r + 1, kLargeFont, "%c", kDegree);
            // The fraction is cut: 30000 feet are 4.94 miles and show as 4.
            PutText(9, r + 1, 0, "%6d", static_cast<int32_t>(waypoint.legDistance / kFMSFeetPerNauticalMile));
            PutText(15, r + 1, 0, "NM");
        }
    }
    ApplyColours(kColours);
    RenderText();
    // Drawn after the text because RenderText blends over whatever the pixels already hold.
    DrawVerticalLine(17, 1, 10, kFMSLineColour);
}

void CFMSys::DrawFlightPlanSummary()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"      FPL  SUMMARY      ", nullptr, nullptr, nullptr,
                                             "   :                :   ", nullptr, "   :                :   ",
                                             nullptr, nullptr, "          LBS   MIN FUEL"};
    static const char* const kSmall[kRows] = {nullptr,
                                             "DEPART            ARRIVE",
                                             "             NM         ",
                                             "ETD UTC          ETA UTC",
                                             "           +            ",
                                             "    LCL             LCL ",
                                             nullptr,
                                             "TAS[MAN]        RESERVES",
                                             nullptr,
                                             "FF[MAN]                 "};
    static const char* const kColours[kRows] = {
        "gggggggggggggggggggggggg", "bbbbbbbbbbbbbbbbbbbbbbbb", "gggggggyyyyyyyyyyggggggg",
        "bbbbbbbbbbbbbbbbbbbbbbbb", "yyyyyyyyyyyyyyyyyyyyyyyy", "yyyybbbbbbyyyyyyyyyybbbb",
        "yyyyyyyyyyyyyyyyyyyyyyyy", "aaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaa",
        "aaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaa"};
    PutRows(kLarge, kSmall);
    PutText(19, 0, kLargeFont, "%c", kBoxedM);
    const int32_t count = fmsWaypointCount(owner);
    SFlightPlanWaypoint departure, destination;
    // One waypoint is enough; it is then both departure and destination, and the distance is 0.
    if (count >= 1 && flightPlanWaypointAt(*owner, 0, departure) &&
        flightPlanWaypointAt(*owner, count - 1, destination)) {
        PutText(1, 2, kLargeFont, "%s", fmsLabel(departure).c_str());
        PutText(19, 2, kLargeFont, "%s", fmsLabel(destination).c_str());
        double distance = 0.0;
        // Each waypoint carries the leg that starts at it, so the last is left out. The sum stays
        // in feet and is cut to miles once, not leg by leg.
        for (int32_t i = 0; i + 1 < count; ++i) {
            SFlightPlanWaypoint leg;
            if (flightPlanWaypointAt(*owner, i, leg)) distance += leg.legDistance;
        }
        PutText(7, 2, kLargeFont, "%6d", static_cast<int32_t>(distance / kFMSFeetPerNauticalMile));
        const CVRKTime& leave = departure.departureTime;
        const CVRKTime& arrive = destination.arrivalTime;
        PutText(1, 4, kLargeFont, "%02d:%02d", leave.hour, leave.min);
        PutText(18, 4, kLargeFont, "%02d:%02d", arrive.hour, arrive.min);
        // A duration has no sign, so the earlier time is taken from the later one and the order is
        // kept for the sign between hours and minutes.
        const bool later = arrive > leave;
        const SDuration enRoute = later ? arrive - leave : leave - arrive;
        // Whole days are folded into the hours: one day and two hours show as 26.
        PutText(9, 4, 0, "%2d", enRoute.hours + enRoute.days * 24);
        PutText(11, 4, 0, "%c", later ? '+' : '-');
        PutText(12, 4, 0, "%2d", enRoute.min);
        struct SEnd {
            const SFlightPlanWaypoint* waypoint;
            const CVRKTime* utc;
            int32_t column;
            int32_t timeColumn;
        };
        // Both ends get the same treatment, each with a column for the zone offset and one for the
        // local time.
        for (const SEnd& end : {SEnd{&departure, &leave, 0, 1}, SEnd{&destination, &arrive, 16, 18}}) {
            const double hours = fmsZoneHours(end.waypoint->position);
            // West of Greenwich the local time is behind: a duration is never
            // negative, so it is taken off.
            SDuration offset;
            offset.SetHours(std::fabs(hours));
            const CVRKTime local = hours < 0.0 ? *end.utc - offset : *end.utc + offset;
            // The offset always prints its sign. At 270 degrees east it is -6, so 14:00 UTC
            // becomes 08:00 local time.
            PutText(end.column, 5, kLargeFont, "%+3d", static_cast<int32_t>(std::lround(hours)));
            PutText(end.timeColumn, 6, kLargeFont, "%02d:%02d", local.hour, local.min);
        }
    }
    ApplyColours(kColours);
    RenderText();
}

namespace {

constexpr double kFMSFeetPerSecondPerKnot = 1.689;
// Closing speeds at or below this (feet per second) give no estimate.
constexpr double kFMSSlowest = 10.0;

// The wind's part along a heading (radians): the wind vector points where
// the wind comes from, so a positive part is a headwind.
double windAlong(const SVector& wind, double heading) { return wind.x * std::sin(heading) + wind.z * std::cos(heading); }

// The course and distance of a leg, "%03d" with the degree sign and
// "%03dNM", magnetic by the vehicle's variation.
void putLeg(CFMSys& unit, int32_t row, const SPolarVector& leg, const CVehicle& vehicle, double distance)
{
    // The leg's heading is in radians and true; the variation is taken off and the result wrapped.
    // A course of 5 degrees with a variation of 10 becomes 355. The remainder below also turns a
    // 360 into 000.
    const double course = WrapDegrees360(leg.heading * 180.0 / kPi - vehicle.GetMagneticVariation());
    unit.PutText(1, row, 0, "%03d%c", static_cast<int32_t>(course) % 360, CFMSys::kDegree);
    unit.PutText(6, row, 0, "%03dNM", static_cast<int32_t>(distance / kFMSFeetPerNauticalMile));
}

} // namespace

void CFMSys::DrawNav()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"       NAV  1/2         ", nullptr, "               :        ", nullptr,
                                             "               :        ", nullptr, "               :        "};
    static const char* const kSmall[kRows] = {nullptr,
                                             nullptr,
                                             "FR                  HDG ",
                                             nullptr,
                                             "TO                 MNVR ",
                                             "              +         ",
                                             "NX                      ",
                                             nullptr,
                                             "XTK[E]         GS       ",
                                             "               BRG      ",
                                             "WIND           TKE      "};
    static const char* const kColours[kRows] = {
        "gggggggggggggggggggggggg", "bbbbbbbbbbbbbbbbbbbbbbbb", "bbbggggggggggggggggaaaaa",
        "mmmmmmmmmmmmmmmmmmmaaaaa", "bbbggggggggggggggggaaaaa", "mmmmmmmmmmmmmmmmmmmaaaaa",
        "bbbggggggggggggggggaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbb", "bbbbgbggggggggbbbbgggggg",
        "bbbbbbbbbgggggbbbbgggggg", "bbbbggggggggggbbbbgggggg"};
    PutRows(kLarge, kSmall);
    PutText(16, 0, kLargeFont, "%c", kBoxedM);
    PutText(23, 9, kLargeFont, "%c", kDegree);
    PutText(23, 10, kLargeFont, "%c", kDegree);
    // DrawNavPlan uses the owner without testing it, so this condition is its precondition.
    if (owner && fmsWaypointCount(owner) > 0) DrawNavPlan();
    if (owner) {
        const SVector& wind = owner->GetWind();
        // Kept in radians, as the sine and cosine in windAlong expect.
        const double heading = owner->GetAngles().y;
        PutText(20, 8, 0, "%3d", static_cast<int32_t>(owner->GetBodyAirVelocity().Length() / kFMSFeetPerSecondPerKnot + 0.5));
        PutText(20, 9, 0, "%3d", static_cast<int32_t>(owner->GetMagneticHeading() + 0.5));
        // A positive part is a headwind; 0 is labelled as a tailwind. The label carries the sign,
        // so only the size is printed.
        const double headwind = windAlong(wind, heading);
        PutText(0, 9, 0, "%s %03d", headwind > 0.0 ? "Headwind" : "Tailwind",
                static_cast<int32_t>(std::fabs(headwind) / kFMSFeetPerSecondPerKnot + 0.5));
        const double windSpeed = std::hypot(wind.x, wind.z);
        // The arguments are east then north, which gives a compass angle: a wind vector with x =
        // 10 and z = 0 reads 090. No variation is taken off, hence the T behind the number.
        const double from = WrapDegrees360(std::atan2(wind.x, wind.z) * 180.0 / kPi);
        PutText(5, 10, 0, "%03d/%03dT", static_cast<int32_t>(windSpeed / kFMSFeetPerSecondPerKnot + 0.5),
                static_cast<int32_t>(from) % 360);
    }
    ApplyColours(kColours);
    RenderText();
    // The lines follow the text here as well, dividing the waypoints from the keys and from the
    // figures below.
    DrawVerticalLine(18, 1, 7, kFMSLineColour);
    DrawHorizontalLine(7, 0, kColumns - 1, kFMSLineColour);
}

void CFMSys::DrawNavPlan()
{
    CVRKTime now;
    // Without a situation the time keeps its default value and the page is still drawn.
    if (gSituation) gSituation->GetTimeOfDay(now);
    PutText(13, 2, kLargeFont, "%02d:%02d", now.hour, now.min);
    SFlightPlanWaypoint from, to, next;
    // Each lookup reports whether it filled its waypoint; the three flags decide which rows and
    // estimates below may be used.
    const bool hasFrom = GetCurrentWaypoint(*owner, from);
    const bool hasTo = GetNextWaypoint(*owner, to);
    const bool hasNext = GetWaypointAfterNext(*owner, next);
    const int32_t rows[3] = {2, 4, 6};
    const bool present[3] = {hasFrom, hasTo, hasNext};
    const SFlightPlanWaypoint* points[3] = {&from, &to, &next};
    for (int32_t i = 0; i < 3; ++i) {
        // Nine characters from column 3 end at column 11, just before the times that begin at
        // column 12.
        if (present[i]) PutText(3, rows[i], kLargeFont, "%.9s", fmsLabel(*points[i]).c_str());
    }
    const SPosition& here = owner->GetPosition();
    const SVector& wind = owner->GetWind();
    const double speed = owner->GetSpeed();
    double ete1 = 0.0;
    if (hasFrom && hasTo) {
        const CSegment leg(from.position, to.position);
        const double cross = leg.GetSignedCrossTrack(here) / kFMSFeetPerNauticalMile;
        // Up to 10 miles the deviation has two decimals, beyond that one: 3.25 but 12.5. The
        // letter gives the side, so the number is printed without a sign.
        PutText(7, 8, 0, std::fabs(cross) <= 10.0 ? "%c%.2f" : "%c%.1f", cross > 0.0 ? 'R' : 'L', std::fabs(cross));
        SPolarVector course;
        course.Set(from.position, to.position);
        SPolarVector ahead;
        ahead.Set(here, to.position);
        // The course belongs to the leg from its start, but the distance is measured from the
        // airplane, so it shrinks as the flight goes on.
        putLeg(*this, 3, course, *owner, ahead.range);
        // The wind is taken along the bearing to the waypoint, not along the nose: a speed of 250
        // with 50 of headwind closes at 200.
        const double closing = speed - windAlong(wind, ahead.heading);
        // Moving away, or closing too slowly, gives no estimate.
        if (closing > kFMSSlowest) {
            ete1 = ahead.range / closing;
            // From here whole seconds are shown as minutes and seconds. 3659 gives 60:59, and from
            // 3660 on the plus signs take over.
            const int32_t seconds = static_cast<int32_t>(ete1);
            if (seconds / 60 > 60) PutText(12, 3, 0, "++:++");
            else PutText(12, 3, 0, "%02d:%02d", seconds / 60, seconds % 60);
            CVRKTime split;
            // A double beyond the range of uint32_t has no defined conversion, so a very long
            // flight is capped at 4.0e9, just below the limit of about 4.29e9.
            split.SetTimeFromSeconds(static_cast<uint32_t>(std::min(ete1, 4.0e9)));
            // Only the hours and minutes of the split go into the sum: 3700 seconds add 1:01 to
            // the present time.
            const CVRKTime arrival = now + SDuration(0, 0, 0, split.hour, split.min, 0, 0);
            PutText(13, 4, kLargeFont, "%02d:%02d", arrival.hour, arrival.min);
        } else {
            PutText(13, 4, kLargeFont, "--:--");
            PutText(12, 3, 0, "--:--");
        }
    } else {
        PutText(13, 4, kLargeFont, "--:--");
        PutText(12, 3, 0, "--:--");
    }
    // Handled apart from the first leg, so the second can be shown even when there is no waypoint
    // behind the airplane.
    if (hasTo && hasNext) {
        SPolarVector leg;
        leg.Set(to.position, next.position);
        putLeg(*this, 5, leg, *owner, leg.range);
        // The wind is resolved again, since the second leg usually points another way.
        const double closing = speed - windAlong(wind, leg.heading);
        if (closing > kFMSSlowest) {
            // The second leg's time goes on top of that for the first, giving the time from now to
            // the waypoint after next.
            const double ete2 = leg.range / closing + ete1;
            CVRKTime split;
            split.SetTimeFromSeconds(static_cast<uint32_t>(std::min(ete2, 4.0e9)));
            const CVRKTime eta = now + SDuration(0, 0, 0, split.hour, split.min, 0, 0);
            // True when the planned arrival lies after the estimate, that is when the airplane is
            // ahead of the plan, and shown as a plus. The difference is taken from the larger time
            // because a duration has no sign.
            const bool late = next.arrivalTime > eta;
            const SDuration difference = late ? next.arrivalTime - eta : eta - next.arrivalTime;
            const int32_t total = static_cast<int32_t>(difference.GetTotalSeconds());
            const char sign = late ? '+' : '-';
            // Two digits hold up to 99 minutes; beyond that only the sign remains readable. A
            // margin of 125 seconds prints as 02+05.
            if (total / 60 > 99) PutText(12, 5, 0, "++%c++", sign);
            else PutText(12, 5, 0, "%02d%c%02d", total / 60, sign, total % 60);
            // This is the time from the plan, not the estimate; the row above shows how far the
            // two differ.
            PutText(13, 6, kLargeFont, "%02d:%02d", next.arrivalTime.hour, next.arrivalTime.min);
        } else {
            PutText(13, 6, kLargeFont, "--:--");
            PutText(12, 5, 0, "--:--");
        }
    } else {
        PutText(13, 6, kLargeFont, "--:--");
        PutText(12, 5, 0, "--:--");
    }
}

// No key leads to the leg page; it shows the navigation page's waypoints.
void CFMSys::DrawNavLeg()
{
    ClearPixels();
    ClearText();
    PutText(0, 0, kLargeFont, "      NAV LEG  /        ");
    PutText(0, 10, kLargeFont, "                 RETURN ");
    if (owner) {
        SFlightPlanWaypoint points[3];
        // The lookups fill the points while the flags are being set, so both arrays are ready
        // after this statement and agree by index.
        const bool present[3] = {GetCurrentWaypoint(*owner, points[0]), GetNextWaypoint(*owner, points[1]),
                                 GetWaypointAfterNext(*owner, points[2])};
        const char* const names[3] = {"FR", "TO", "NX"};
        for (int32_t i = 0; i < 3; ++i) {
            PutText(0, 2 + 2 * i, 0, "%s", names[i]);
            if (present[i]) PutText(3, 2 + 2 * i, kLargeFont, "%.9s", fmsLabel(points[i]).c_str());
        }
    }
    // One colour serves the whole page, so no table of rows is needed.
    for (int32_t row = 0; row < kRows; ++row) SetColours(0, row, "gggggggggggggggggggggggg");
    RenderText();
}

void CFMSys::DrawDirectTo()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {"        DTO  /          "};
    static const char* const kSmall[kRows] = {nullptr,
                                             "      DIRECT            ",
                                             "                   LEFT ",
                                             nullptr,
                                             "                  RIGHT ",
                                             nullptr,
                                             "                   AUTO ",
                                             nullptr,
                                             "                HOLDING ",
                                             nullptr,
                                             " PVOR            RETURN "};
    static const char* const kColours[kRows] = {
        "yyyggggggggggggggggggggg", "wwwbbbbbbbbbbggggggggggg", "wwwgggggggggggggaaaaaaaa",
        "wwwgggggggggggggaaaaaaaa", "wwwgggggggggggggaaaaaaaa", "wwwgggggggggggggaaaaaaaa",
        "wwwgggggggggggggaaaaaaaa", "wwwgggggggggggggaaaaaaaa", "wwwgggggggggggggaaaaaaaa",
        "wwwgggggggggggggaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaa"};
    PutRows(kLarge, kSmall);
    const int32_t count = fmsWaypointCount(owner);
    if (count > 0) {
        // Eight waypoints fit on rows 2 to 9, so 11 of them make two pages. An empty plan skips
        // the page number, the list and the entry.
        const int32_t pages = ClampPage(8, count);
        PutText(11, 0, kLargeFont, "%2d/%2d", page + 1, pages);
        for (int32_t i = 0; i < 8; ++i) {
            // The first entry of page 1 is 1 * 8 + 0 = 8, shown as 9.
            const int32_t number = page * 8 + i;
            SFlightPlanWaypoint waypoint;
            if (number >= count || !flightPlanWaypointAt(*owner, number, waypoint)) break;
            const int32_t r = 2 + i;
            PutText(0, r, 0, "%2d", number + 1);
            // Marks the first waypoint of the plan, so it appears only on the first page.
            if (number == 0) PutText(2, r, kLargeFont, ">");
            PutText(3, r, kLargeFont, "%s", fmsLabel(waypoint).c_str());
        }
        PutText(13, 1, kLargeFont, "%s", scratchpad);
    }
    // The entry field, lit before the text is drawn over it.
    HighlightCells(13, 1, 8);
    ApplyColours(kColours);
    RenderText();
}

void CFMSys::DrawDisplayMenu()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {nullptr, nullptr, "                 BRIGHT ", nullptr,
                                             "                    DIM ", nullptr, "                 CANCEL ",
                                             nullptr, nullptr, nullptr, "                    OFF "};
    static const char* const kSmall[kRows] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, "                DISPLAY ", nullptr, nullptr};
    static const char* const kColours[kRows] = {
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwaaaaaaaa",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww"};
    PutRows(kLarge, kSmall);
    // The arrows stand on the rows whose line select keys act here: 5 brightens, 6 dims, 7 cancels
    // and 9 asks to switch off. Moving a label means changing PressLineSelectKey too.
    for (int32_t row : {2, 4, 6, 10}) PutText(23, row, kLargeFont, "%c", kRightArrow);
    ApplyColours(kColours);
    RenderText();
}

void CFMSys::DrawConfirmOff()
{
    ClearPixels();
    ClearText();
    static const char* const kLarge[kRows] = {nullptr, nullptr, "            CONFIRM OFF ", nullptr,
                                             "                 CANCEL ", nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr};
    static const char* const kWhiteRows[kRows] = {
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww"};
    PutRows(kLarge, nullptr);
    // Row 2 belongs to line select key 5, which switches off, and row 4 to key 6, which goes back
    // to the display menu.
    for (int32_t row : {2, 4}) PutText(23, row, kLargeFont, "%c", kRightArrow);
    ApplyColours(kWhiteRows);
    RenderText();
}

// ---------------------------------------------------------------- picture

void CFMSys::Blit(int32_t x, int32_t y) const
{
    // An unsized or failed display has no pixels to read, so nothing is copied.
    if (pixels.empty()) return;
    // The dimming happens during the copy, so the buffer keeps full colours and repeated copies do
    // not darken it further.
    copyPictureToFrame(x, y, width, height, [&](int32_t sx, int32_t sy) {
        return dimmedColour(pixels[static_cast<size_t>(sy) * width + sx], brightness);
    });
}
