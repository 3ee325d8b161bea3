/*
 * Builds, sizes, places and draws the ATC menu, and turns number keys, the ATC key and recognized
 * phrases into one integer for the window's owner. The constructor registers the phrases, measures
 * the texts and binds the keys; from then on key handlers and phrases alike end in Choose, which
 * sends the message and closes the window on an answer of 1. The position functions share one row
 * pitch with the height computed in the constructor, so a change to the layout has to be made in
 * both. Two file variables carry the place from one window to the next.
 */
#include "atc/atc_window.h"

#include <algorithm>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw_surface.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/ui/container.h"
#include "shell/windows/popup_menu.h"
#include "sim/situation.h"

namespace {

// Where the last ATC window was moved to.
int32_t gLastATCWindowX = 1;
int32_t gLastATCWindowY = 1;
// A missing icon file is said once a run.
bool gIconsReported = false;

// Without a font the text counts as 0 wide, so the window still gets its margins as a size.
int32_t atcTextWidth(const std::string& text) { return gSmallFont ? gSmallFont->getTextWidth(text.c_str()) : 0; }

// The keys and their choices: the digits 1 to 9 and 0, and the ATC key.
struct SChoiceKey {
    uint32_t id;
    CBindingHandler handler;
};
constexpr SChoiceKey kChoiceKeys[] = {
    {'atc1', bindingHandler<&CATCWindow::Choose1>},
    {'atc2', bindingHandler<&CATCWindow::Choose2>},
    {'atc3', bindingHandler<&CATCWindow::Choose3>},
    {'atc4', bindingHandler<&CATCWindow::Choose4>},
    {'atc5', bindingHandler<&CATCWindow::Choose5>},
    {'atc6', bindingHandler<&CATCWindow::Choose6>},
    {'atc7', bindingHandler<&CATCWindow::Choose7>},
    {'atc8', bindingHandler<&CATCWindow::Choose8>},
    {'atc9', bindingHandler<&CATCWindow::Choose9>},
    {'atc0', bindingHandler<&CATCWindow::Choose0>},
    {'atcm', bindingHandler<&CATCWindow::Cancel>},
};

} // namespace

void CATCWindow::GetLastPosition(int32_t& x, int32_t& y)
{
    x = gLastATCWindowX;
    y = gLastATCWindowY;
}

void CATCWindow::SetLastPosition(int32_t x, int32_t y)
{
    gLastATCWindowX = x;
    gLastATCWindowY = y;
}

CATCWindow::CATCWindow(const std::vector<std::string>& choiceTexts, CEventHandler* owner)
    : CATCWindow({}, choiceTexts, owner)
{
}

CATCWindow::CATCWindow(
    const std::vector<std::string>& lineTexts, const std::vector<std::string>& choiceTexts, CEventHandler* owner)
    : CFloatingWindow(0, 0, 30, 20, STag(kWindowTag))
    , lines(lineTexts)
    , choices(choiceTexts)
{
    SetFrameFlags(kShowTitle | kShowBorder);
    SetResizable(false);
    SetMovable(true);
    if (owner) AddReceiver(owner);
    // Phrase ids are the index plus 1: the tenth choice is phrase 10, which OnPhraseRecognized
    // turns into 0 to match the 0 key.
    for (size_t i = 0; i < choices.size(); ++i) CSpeechClient::AddPhrase(choices[i].c_str(), static_cast<int32_t>(i + 1));
    try {
        icons.load(kIconFile, true, 1);
    } catch (const VRK_BasicException& missing) {
        // Without the art the choices stand without icons.
        icons.free();
        if (!gIconsReported) std::fprintf(stderr, "%s\n", missing.getMessage());
        gIconsReported = true;
    }

    int32_t widest = 0;
    for (const std::string& text : lines) widest = std::max(widest, atcTextWidth(text));
    for (const std::string& text : choices) widest = std::max(widest, atcTextWidth(text));
    // Choice texts start 23 pixels in, so the 30 leaves 7 at the right: a widest text of 200 gives
    // a window 230 wide with the text from 23 to 223.
    const int32_t width = widest + 30;
    // The 20 has to hold the title and the gaps around the rows. With a font 10 high the pitch is
    // 14, so two lines and three choices give 5 * 14 + 20 = 90.
    const int32_t height = static_cast<int32_t>(lines.size() + choices.size()) * RowPitch() + 20;
    SetSize(width, height);
    // The size must be set by now, as the remembered place may not fit this window: on a screen
    // 800 wide, x = 700 with width 230 becomes 570. The limit to 0 comes last, so a window larger
    // than the screen shows its top left corner.
    int32_t x = gLastATCWindowX;
    int32_t y = gLastATCWindowY;
    if (x + width > screenWidth()) x = screenWidth() - width;
    if (y + height > screenHeight()) y = screenHeight() - height;
    PlaceAt(std::max(x, 0), std::max(y, 0));

    for (const SChoiceKey& key : kChoiceKeys) {
        // A key the manager does not know is left unbound; the other choices still work.
        if (int32_t* cell = gKeyManager.FindCellById(STag(key.id)))
            mControls->AddSimpleBinding(cell, key.handler, 1);
    }
}

CATCWindow::~CATCWindow() = default;

int32_t CATCWindow::RowPitch() { return (gSmallFont ? gSmallFont->lineHeight() : 0) + 4; }

CEventHandler* CATCWindow::GetOwner() const
{
    const CEventHandlerList* receivers = GetReceivers();
    // The receiver list counts from 1, so at(1) is the first receiver. The list may be null or
    // empty when the window was made without an owner or has lost it.
    return receivers && receivers->count() > 0 ? receivers->at(1) : nullptr;
}

// A null owner never matches, not even for a window that has none.
bool CATCWindow::IsOwnedBy(const CEventHandler* owner) const { return owner && GetOwner() == owner; }

void CATCWindow::ReplaceOwner(CEventHandler* old, CEventHandler* replacement)
{
    if (!IsOwnedBy(old)) return;
    // The old owner goes first so that the replacement becomes the first receiver, the one
    // GetOwner returns. With a null replacement the window is left without an owner, and then only
    // Cancel closes it.
    RemoveReceiver(old);
    if (replacement) AddReceiver(replacement);
}

// The key is null when a phrase made the choice. The value is not compared with the number of
// choices, so an owner showing three rows can still receive 7 and has to answer for it.
int CATCWindow::Choose(CKey* key, int32_t value)
{
    if (key && key->GetCell()) consumeMenuKey(*mControls, *key->GetCell());
    CEventHandler* owner = GetOwner();
    bool close = false;
    if (owner) {
        // The message lives on the stack, so the owner can use it only during the call.
        EventMessage message(this);
        message.SetInt(value);
        close = owner->ReceiveMessage('none', 'atcw', &message) == 1;
    } else {
        close = value == -1;
    }
    // Closing waits until after the drawing because this call still runs inside the window, often
    // from one of its own key bindings.
    if (close && gSituation) gSituation->CloseWindowAfterDrawing(this);
    return 1;
}

int CATCWindow::Choose1(CKey* key, int32_t) { return Choose(key, 1); }
int CATCWindow::Choose2(CKey* key, int32_t) { return Choose(key, 2); }
int CATCWindow::Choose3(CKey* key, int32_t) { return Choose(key, 3); }
int CATCWindow::Choose4(CKey* key, int32_t) { return Choose(key, 4); }
int CATCWindow::Choose5(CKey* key, int32_t) { return Choose(key, 5); }
int CATCWindow::Choose6(CKey* key, int32_t) { return Choose(key, 6); }
int CATCWindow::Choose7(CKey* key, int32_t) { return Choose(key, 7); }
int CATCWindow::Choose8(CKey* key, int32_t) { return Choose(key, 8); }
int CATCWindow::Choose9(CKey* key, int32_t) { return Choose(key, 9); }
int CATCWindow::Choose0(CKey* key, int32_t) { return Choose(key, 0); }
int CATCWindow::Cancel(CKey* key, int32_t) { return Choose(key, -1); }

void CATCWindow::OnPhraseRecognized(int32_t id)
{
    if (id >= 1 && id <= 9) Choose(nullptr, id);
    else if (id == 10) Choose(nullptr, 0);
}

void CATCWindow::SetPosition(int32_t x, int32_t y)
{
    const FrameBufferDesc& clip = gFrameBuffer;
    // Right and bottom are limited before left and top, so a window larger than the clip area
    // keeps its top left corner visible.
    if (x + width() > clip.xMax) x = clip.xMax - width();
    if (x < clip.xMin) x = clip.xMin;
    if (y + height() > clip.yMax) y = clip.yMax - height();
    if (y < clip.yMin) y = clip.yMin;
    CContainer::SetPosition(x, y);
    // Read back after the base call, so that the place remembered is the one the window really
    // took.
    gLastATCWindowX = GetX();
    gLastATCWindowY = GetY();
}

void CATCWindow::LinePosition(int32_t k, int32_t& x, int32_t& y) const
{
    x = GetX() + 5;
    y = GetY() + TitleHeight() + 2 + k * RowPitch();
}

void CATCWindow::ChoicePosition(int32_t i, int32_t& x, int32_t& y) const
{
    x = GetX() + 23;
    // The first choice starts 4 below the rows of lines, while the lines start 2 below the title.
    // With a pitch of 14 and two lines, the second choice lies 28 + 4 + 14 = 46 below the title.
    y = GetY() + TitleHeight() + static_cast<int32_t>(lines.size()) * RowPitch() + 4 + i * RowPitch();
}

void CATCWindow::IconPosition(int32_t i, int32_t& x, int32_t& y) const
{
    ChoicePosition(i, x, y);
    // Only the row comes from the choice; the icon gets the 18 pixels between the left margin and
    // the text.
    x = GetX() + 5;
    y += 1;
}

void CATCWindow::DrawWindow()
{
    BeginScreenDraw();
    CDrawSurface surface;
    surface.setRect(GetX(), GetY(), width(), height());
    // A negative colour darkens what lies behind.
    CDrawSurface::setColor(-1);
    surface.fillSurface();
    int32_t x = 0;
    int32_t y = 0;
    if (gSmallFont) {
        for (size_t k = 0; k < lines.size(); ++k) {
            LinePosition(static_cast<int32_t>(k), x, y);
            gSmallFont->drawText(lines[k].c_str(), x, y, 255, kNoShadow);
        }
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // Choices beyond the icons stand without one.
        if (index < icons.numBitmaps()) {
            if (const CPackedBitmap* icon = icons.getBitmap(index)) {
                IconPosition(index, x, y);
                icon->drawRegion(x, y, 0, 0, icon->width() - 1, icon->height() - 1);
            }
        }
        ChoicePosition(index, x, y);
        if (gSmallFont) gSmallFont->drawText(choices[i].c_str(), x, y, 255, kNoShadow);
    }
    EndScreenDraw();
    // The frame is drawn last, after the screen drawing has ended, so that the darkening fill does
    // not cover it.
    CFloatingWindow::DrawWindow();
}
