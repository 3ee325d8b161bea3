/*
 * Draws the progress text of long commands on a cleared frame and then shows that frame. The
 * one-line and two-line calls work out their heights from the tall thin font and pass through
 * showProgressLines to showProgressTexts, which does the drawing. Without that font no text is
 * drawn, yet the frame is still cleared and shown and the messages are pumped.
 */
#include "editor/terrain/terrain_progress.h"
#include "editor/app/edit_app.h"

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

int progressFontHeight(CBitFont* font) { return font ? font->lineHeight() : 0; }

int progressMiddle() { return (gFrameBuffer.yMax - gFrameBuffer.yMin + 1) / 2; }

void showProgressTexts(std::initializer_list<SProgressText> lines)
{
    clearFrameBuffer();
    if (gTallThinFont)
        for (const SProgressText& line : lines)
            if (line.text)
                (line.font ? line.font : gTallThinFont)
                        ->drawCenteredInWindow(line.y, kTextColour, kShadowColour, line.text);
    showFrameAndPumpMessages();
}

void showProgressLines(const char* first, const char* second, int firstY, CBitFont* secondFont)
{
    showProgressTexts({{first, firstY, nullptr}, {second, firstY + progressFontHeight(gTallThinFont), secondFont}});
}

// The null second text is skipped by the test in showProgressTexts, so one line is drawn.
void showProgressLine(const char* text) { showProgressLines(text, nullptr, progressMiddle()); }

void showProgressPair(const char* first, const char* second, CBitFont* secondFont)
{
    // With a middle of 240 and a font height of 16 the lines go to 224 and 240.
    showProgressLines(first, second, progressMiddle() - progressFontHeight(gTallThinFont), secondFont);
}

void reportMissingSourceImage(const std::string& path)
{
    const std::string missing = "Source targa image (" + path + ") not found";
    clearFrameBuffer();
    showProgressLine(missing.c_str());
    showErrorBox(missing);
}
