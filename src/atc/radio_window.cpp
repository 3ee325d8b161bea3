/*
 * Shows the messages heard on one frequency as text running from right to left past a fixed
 * channel label. AddTransmission only queues a message; DrawWindow does the rest each frame,
 * moving the lines, retiring the oldest, starting the next and asking for the window to be closed
 * once lines and queue are empty. The lines form a ring from readLine, the oldest, to writeLine,
 * the next free slot. Equal indexes mean no lines, so the ring must never fill up completely.
 */
#include "atc/radio_window.h"

#include <cmath>
#include <cstdio>

#include "foundation/math/frequency.h"
#include "foundation/time/frame_time.h"
#include "platform/assertion.h"
#include "render/draw2d/bit_font.h"
#include "render/video/frame_buffer.h"
#include "shell/startup/global_fonts.h"
#include "shell/ui/container.h"
#include "sim/situation.h"

namespace {

// The text's width in the small font; 0 without the font.
int32_t textWidth(const std::string& text)
{
    return gSmallFont ? gSmallFont->getTextWidth(text.c_str()) : 0;
}

// Pixels a line moves in this frame: the frame time is in 1/65536 s.
int32_t scrollStep()
{
    // Only whole pixels count: a result of 2.9 moves the line by 2.
    return static_cast<int32_t>(std::trunc(static_cast<double>(gFrameTime) / 65535.0 *
        static_cast<double>(CRadioTransmission::kTextPixelsPerSecond)));
}

} // namespace

CRadioWindow::CRadioWindow(float heardFrequency)
    : CFloatingWindow(0, 0, screenWidth(), kHeight, STag(kWindowTag))
    , frequency(heardFrequency)
{
    SetFrameFlags(GetFrameFlags() & ~(kShowTitle | kShowGrip | kShowBorder));
    SetResizable(false);
    SetMovable(false);
    // The channel as the radio that heard it reads it: 118.075 is "118.07".
    std::snprintf(label, sizeof label, "%s", radioChannelText(frequency).c_str());
    labelWidth = gSmallFont ? gSmallFont->getTextWidth(label) : 0;
}

CRadioWindow::~CRadioWindow() = default;

int32_t CRadioWindow::LabelGap() { return gSmallFont ? 2 * gSmallFont->widestGlyph() : 0; }

const SRadioLine* CRadioWindow::GetLine(int32_t index) const
{
    if (index < 0 || index >= GetLineCount()) return nullptr;
    return &lines[static_cast<size_t>((readLine + index) % kLineSlots)];
}

void CRadioWindow::AddTransmission(const CRadioTransmission& r)
{
    const float freq = frequency;
    if (!VRK_CHECK(freq == r.frequency)) return;
    queue.Push(r);
}

void CRadioWindow::CutNewestLine()
{
    if (GetLineCount() == 0) return;
    SRadioLine* b = &Newest();
    const int32_t visible = screenWidth() - b->x;
    // A line already fully on the screen stays whole, and a width of 0 must not reach the division
    // below.
    if (!(visible < b->width) || b->width <= 0) return;
    const auto length = static_cast<int32_t>(b->message.size());
    // Cuts in proportion to the pixels already showing: 40 characters 400 pixels wide with 200
    // visible keep 40 * 200 / 400 = 20. The product is taken in 64 bits so that it cannot
    // overflow.
    int32_t end = visible <= 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(length) * visible / b->width);
    if (end > length) {
        platform::checkFailed("end <= b->message.Length()", __FILE__, __LINE__);
        end = length;
    }
    b->message.resize(static_cast<size_t>(end));
    b->width = textWidth(b->message);
}

void CRadioWindow::SetRow(int32_t index)
{
    row = index;
    PlaceAt(GetX(), row * kHeight);
}

void CRadioWindow::StartLine(const CRadioTransmission& r)
{
    SRadioLine& line = lines[static_cast<size_t>(writeLine)];
    line.message = r.text;
    // Starts just beyond the right edge, so the text slides in during the following frames.
    line.x = screenWidth();
    line.width = textWidth(line.message);
    writeLine = (writeLine + 1) % kLineSlots;
}

void CRadioWindow::DrawWindow()
{
    BeginScreenDraw();
    FillBackground(96, 96, 96);
    const int32_t gap = LabelGap();
    const int32_t x = GetX();
    const int32_t y = GetY();
    // The scrolling text never covers the label.
    const int32_t savedLeft = gFrameBuffer.xMin;
    gFrameBuffer.xMin = labelWidth + gap + 10;
    const int32_t step = scrollStep();
    for (int32_t at = readLine; at != writeLine; at = (at + 1) % kLineSlots) {
        SRadioLine& line = lines[static_cast<size_t>(at)];
        line.x -= step;
        if (line.x + line.width < 1) {
            // Gone past the left edge. Lines leave oldest first; a newer
            // line cut short waits, unseen, until it is the oldest.
            if (at != readLine) continue;
            line = SRadioLine();
            readLine = (readLine + 1) % kLineSlots;
        } else if (gSmallFont) {
            gSmallFont->drawText(line.message.c_str(), line.x, y + 1, 255, 0);
        }
    }
    // Restored before the label is drawn, since the label lies in the strip that was clipped off.
    gFrameBuffer.xMin = savedLeft;

    if (GetLineCount() > 0) {
        const SRadioLine& newest = Newest();
        // The next message waits for a space behind the newest line: with a screen of 1024 and a
        // gap of 20, that line must end left of 989.
        if (newest.x + newest.width + gap + 15 < screenWidth() && GetLineCount() < kMaxLines && !queue.IsEmpty()) {
            // The text is copied from the front of the queue before Pop removes it.
            StartLine(*queue.Front());
            queue.Pop();
        }
        if (gSmallFont) gSmallFont->drawText(label, x + gap + 3, y + 1, 255, 0);
    } else if (!queue.IsEmpty()) {
        StartLine(*queue.Front());
        queue.Pop();
    } else if (gSituation) {
        // The closing is put off because this method still goes on using the window below.
        gSituation->CloseWindowAfterDrawing(this);
    }
    EndScreenDraw();
    CFloatingWindow::DrawWindow();
}
