#include "editor/terrain/terrain_progress.h"

#include "render/draw2d/bit_font.h"
#include "render/pipeline/span_fill.h"
#include "render/video/frame_buffer.h"
#include "shell/app/pump_functions.h"
#include "shell/startup/global_fonts.h"

namespace {

// Brightest palette entry on a black shadow: readable over the cleared frame.
constexpr int kTextColour = 255;
constexpr int kShadowColour = 0;

}  // namespace

int progressMiddle() { return (gFrameBuffer.yMax - gFrameBuffer.yMin + 1) / 2; }

void showProgressLines(const char* first, const char* second, int firstY, CBitFont* secondFont)
{
    clearFrameBuffer();
    if (CBitFont* font = gTallThinFont) {
        font->drawCenteredInWindow(firstY, kTextColour, kShadowColour, first);
        if (second) {
            CBitFont* below = secondFont ? secondFont : font;
            below->drawCenteredInWindow(firstY + font->lineHeight(), kTextColour, kShadowColour, second);
        }
    }
    showFrameAndPumpMessages();
}

void showProgressLine(const char* text) { showProgressLines(text, nullptr, progressMiddle()); }

void showProgressPair(const char* first, const char* second, CBitFont* secondFont)
{
    const int height = gTallThinFont ? gTallThinFont->lineHeight() : 0;
    showProgressLines(first, second, progressMiddle() - height, secondFont);
}
