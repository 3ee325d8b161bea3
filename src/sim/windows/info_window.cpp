/*
 * Lays out a page of text, draws it and turns clicks on its frequencies into calls of Tune. The
 * pen starts below the title; each NewLine is filled by AddText and AddFrequency and moves the pen
 * down, and FitToPage sizes the window once the last line is in. All places are window-relative,
 * so the layout holds when the window moves: drawing adds the window's position and the mouse
 * handlers subtract it. A derived window decides in Tune what a click does and can pass it on to
 * TuneRadio.
 */
#include "sim/windows/info_window.h"

#include <algorithm>
#include <cstdio>

#include "foundation/math/frequency.h"
#include "foundation/text/message_lookup.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw_surface.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/global_fonts.h"
#include "shell/windows/popup_menu.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

constexpr int kBlue[3] = {0, 0, 255};

CDrawSurface screenSurface() { return CDrawSurface(0, 0, screenWidth(), screenHeight()); }

// The text font of the pages, the standard one of the menus.
CBitFont* pageFont()
{
    // The font has to be selected before any measuring or drawing, since the surface's text calls
    // take no font of their own.
    selectMenuFont();
    return gSmallFont;
}

} // namespace

CInfoWindow::CInfoWindow(STag tag)
    : CFloatingWindow(0, 0, kMinimumWidth, kMinimumWidth, tag)
{
    SetResizable(false);
    mPenY = TitleHeight() + 1;
}

CInfoWindow::~CInfoWindow() = default;

int32_t CInfoWindow::LineHeight()
{
    pageFont();
    // At least 1, so the pen advances with each line and a click area's bottom never lies above
    // its top.
    return std::max(screenSurface().getTextHeight(), 1);
}

// Bold text is one pixel wider a glyph (the extra spacing) and has a copy
// one pixel to the right.
int32_t CInfoWindow::TextWidth(const std::string& text, bool bold)
{
    pageFont();
    const int32_t width = screenSurface().getTextWidth(text.c_str());
    // Five letters 30 pixels wide become 30 + 5 + 1 = 36 in bold.
    return bold ? width + static_cast<int32_t>(text.size()) + 1 : width;
}

std::string CInfoWindow::FormatNumber(const char* format, int32_t value)
{
    char text[64];
    // The looked-up format must take exactly one int; a result longer than 63 characters is cut
    // off.
    std::snprintf(text, sizeof text, lookupFormat(format), value);
    return text;
}

CInfoWindow::SLine& CInfoWindow::NewLine(const CPackedBitmap* icon, bool bold)
{
    // The reference returned points into a vector, so a line must be finished before the next
    // NewLine, which may move it.
    SLine& line = mLines.emplace_back();
    line.y = mPenY;
    line.bold = bold;
    // The icon is not copied and must outlive the page; an empty one counts as none.
    line.icon = icon && !icon->isEmpty() ? icon : nullptr;
    // Only the text height is added, even beside a taller icon; FitToPage allows for an icon
    // reaching below the last line.
    mPenY += LineHeight();
    return line;
}

void CInfoWindow::AddText(SLine& line, const std::string& text)
{
    // Pieces join without a gap: after a first piece at 48 that is 30 wide, the next starts at 78.
    // Spaces must be part of the text.
    const int32_t x = line.pieces.empty() ? kTextX : line.pieces.back().x + line.pieces.back().width;
    SPiece& piece = line.pieces.emplace_back();
    piece.text = text;
    piece.x = x;
    piece.width = TextWidth(text, line.bold);
    mWidestLine = std::max(mWidestLine, x + piece.width);
}

void CInfoWindow::AddFrequency(SLine& line, double frequency, STag tag)
{
    // As the radios read the channel: 118.075 is "118.07", not a rounded
    // "118.08" that names the next channel.
    AddText(line, radioChannelText(frequency));
    SPiece& piece = line.pieces.back();
    // Both the piece and its click area keep this address, so the value must stay where it is for
    // the window's life.
    double* kept = &mFrequencies.emplace_back(frequency);
    piece.frequency = kept;
    // The bottom is one less than the next line's top because edges count as inside; otherwise
    // frequencies on successive lines would share a row.
    mClickAreas.push_back(
        std::make_unique<CClickArea>(tag, piece.x, line.y, piece.x + piece.width, line.y + LineHeight() - 1, kept));
}

std::string CInfoWindow::GetPageText() const
{
    std::string text;
    // BlankLine only moves the pen and adds no line, so such gaps do not show up in this text.
    for (const SLine& line : mLines) {
        for (const SPiece& piece : line.pieces) text += piece.text;
        text += '\n';
    }
    return text;
}

void CInfoWindow::FitToPage(int32_t extraBottom)
{
    int32_t bottom = mPenY;
    for (const SLine& line : mLines)
        if (line.icon) bottom = std::max(bottom, line.y + line.icon->height() + 2);
    SetSize(std::max(kMinimumWidth, mWidestLine + 5), bottom + extraBottom);
}

void CInfoWindow::DrawWindow()
{
    const int32_t x = GetX();
    const int32_t y = GetY();
    BeginScreenDraw();
    int red = 255, green = 255, blue = 255;
    // Below 16 bits the page stays white and PageColour is not asked.
    if (gFrameBuffer.bitsPerPixel >= 16) PageColour(red, green, blue);
    FillBackground(red, green, blue);
    const CDrawSurface screen = screenSurface();
    CBitFont* font = pageFont();
    const int32_t lineHeight = LineHeight();
    for (const SLine& line : mLines) {
        if (line.icon) screen.drawBitmap(x + kIconX, y + line.y, *line.icon);
        for (const SPiece& piece : line.pieces) {
            if (piece.frequency)
                CDrawSurface::setColor(kBlue[0], kBlue[1], kBlue[2]);
            else
                CDrawSurface::setColor(0, 0, 0);
            const int32_t textX = x + piece.x;
            const int32_t textY = y + line.y;
            if (line.bold && font) {
                // The font object is shared, so the spacing is put back after the two copies; it
                // matches the extra pixel a glyph that TextWidth counts.
                ++font->spacing;
                screen.drawTextLeft(piece.text.c_str(), textX + 1, textY);
                screen.drawTextLeft(piece.text.c_str(), textX, textY);
                --font->spacing;
            } else {
                screen.drawTextLeft(piece.text.c_str(), textX, textY);
            }
            if (piece.frequency) screen.drawHLine(textX, textY + lineHeight - 1, textX + piece.width - 1);
        }
    }
    EndScreenDraw();
    CFloatingWindow::DrawWindow();
}

int32_t CInfoWindow::UnitOfButtons(int32_t buttons)
{
    if (buttons & 1) return 1;
    // An exact match, unlike the bit test above: 3 has already given unit 1, and 6 gives 0.
    if (buttons == 2) return 2;
    return 0;
}

void* CInfoWindow::UserRadio(int32_t kind, int32_t unit)
{
    // The cast gives null both without a user object and for one that is no vehicle.
    auto* vehicle = dynamic_cast<CVehicle*>(gUserObject);
    return vehicle ? vehicle->GetRadio(kind, unit) : nullptr;
}

bool CInfoWindow::RadioAccepts(void* radio, double frequency)
{
    const auto accepts = gVehicleEquipmentHooks.radio.accepts;
    return radio && accepts && accepts(radio, frequency);
}

bool CInfoWindow::TuneRadio(int32_t kind, int32_t unit, double frequency)
{
    if (!gUserObject || !gAirplaneHooks.isAirplane || !gAirplaneHooks.isAirplane(gUserObject)) return false;
    void* radio = UserRadio(kind, unit);
    const auto tune = gVehicleEquipmentHooks.radio.tune;
    // RadioAccepts also refuses a null radio, so the tune hook never receives one.
    if (!RadioAccepts(radio, frequency) || !tune) return false;
    tune(radio, frequency, kind);
    return true;
}

int CInfoWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    if (mActive) {
        if (CClickArea* area = FindClickArea(mClickAreas, x - GetX(), y - GetY())) {
            // The area's data must be the address of a double, as AddFrequency stores it. Other
            // button combinations tune nothing, yet the click still ends here and does not reach
            // the base window.
            if (const int32_t unit = UnitOfButtons(buttons))
                Tune(*area, *static_cast<const double*>(area->GetData()), unit);
            return 0;
        }
    }
    return CFloatingWindow::OnMouseDown(x, y, buttons, handler);
}

int CInfoWindow::OnMouseMove(int32_t x, int32_t y)
{
    if (mActive && FindClickArea(mClickAreas, x - GetX(), y - GetY())) {
        situationSetCursor(mFingerCursor, this);
        return 1;
    }
    return CFloatingWindow::OnMouseMove(x, y);
}
