/*
 * Draws three autopilot faces and turns mouse actions on them into 'setd' messages. RequestData
 * finds the panel object behind the data request, and DrawNeedles reads that object's modes on
 * each call to pick area frames, lamp pictures or texts. A press stores the area in mPressed and
 * captures the mouse; the release looks the area up in the button table, SendButton works out the
 * value from the panel's present state, and SendCommand delivers it. The subclasses supply the
 * tables of area tags, whose order settles overlaps, and their own drawing.
 */
#include "cockpit/autopilot/autopilot_faces.h"

#include <algorithm>
#include <memory>

#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "shell/startup/global_fonts.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/cabin/radio_panels.h"
#include "systems/network/dependent.h"

namespace {

using SFaceButton = CAutopilotFace::SButton;

// ---- 'kf15'
constexpr uint32_t kKFC150Press[] = {'ca07', 'ca08', 'ca09', 'ca01', 'ca10', 'ca02', 'ca03', 'ca04', 'ca05', 'ca11'};
// FindArea returns the first hit, so the order decides which area wins where two overlap. 'ca06'
// is in neither this list nor the press list: it is a lamp that offers help but takes no press.
constexpr uint32_t kKFC150Move[] = {'ca01', 'ca10', 'ca02', 'ca03', 'ca04', 'ca05', 'ca07', 'ca08', 'ca09', 'ca11'};
constexpr uint32_t kKFC150Help[] = {'ca01', 'ca10', 'ca02', 'ca03', 'ca04', 'ca05', 'ca07', 'ca08', 'ca09', 'ca06',
    'ca11'};
constexpr uint32_t kKFC150All[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10',
    'ca11'};
// The buttons lit while the panel is on.
constexpr uint32_t kKFC150Buttons[] = {'ca01', 'ca10', 'ca02', 'ca03', 'ca04', 'ca05', 'ca07'};
constexpr SFaceButton kKFC150Commands[] = {{'ca01', 'apOn'}, {'ca02', '_Hdg'}, {'ca03', '_Nav'}, {'ca04', '_Apr'},
    {'ca05', '__BC'}, {'ca07', '_Alt'}, {'ca10', 'fdOn'}, {'ca11', 'test'}};
// The position here is the index into mLamps and into the lit array of DrawNeedles, so the three
// must keep the same order.
constexpr uint32_t kKFC150Lamps[CBKKFC150Gauge::kLampCount] = {'fd__', 'alt_', 'hdg_', 'gs__', 'nav_', 'apr_', 'bc__',
    'trim', 'ap__'};

// ---- 'ka14'
constexpr uint32_t kKAP140Buttons[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05'};
constexpr uint32_t kKAP140All[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06'};
constexpr SFaceButton kKAP140Commands[] = {{'ca01', 'apOn'}, {'ca02', '_Hdg'}, {'ca03', '_Nav'}, {'ca04', '_Apr'},
    {'ca05', '__BC'}};

// ---- 'kf20'
constexpr uint32_t kKFC200All[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10',
    'ca11', 'ca12', 'ca13', 'ca14', 'ca15', 'ca16', 'ca17', 'ca18'};
constexpr uint32_t kKFC200Move[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11',
    'ca12', 'ca13', 'ca14', 'ca15', 'ca16', 'ca17', 'ca18'};
constexpr uint32_t kKFC200Help[] = {'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca11', 'ca12',
    'ca09', 'ca10', 'ca13', 'ca17', 'ca18'};
// The two pitch buttons step the pitch once per release.
constexpr SFaceButton kKFC200Commands[] = {{'ca01', 'apOn'}, {'ca02', '_Hdg'}, {'ca03', '_Nav'}, {'ca04', '_Apr'},
    {'ca05', '__BC'}, {'ca06', '_Alt'}, {'ca07', 'fdOn'}, {'ca08', 'ydOn'}, {'ca17', '__up'}, {'ca18', '__dn'}};

// The digit font's colour for the KAP 140's texts.
constexpr int kAutopilotRed = 215, kAutopilotGreen = 90, kAutopilotBlue = 0;

} // namespace

bool isAutopilotPanelOn(CAutopilotPanelRole* panel)
{
    if (!panel) return false;
    if (auto* unit = dynamic_cast<CDependent*>(panel)) return unit->IsOn() != 0;
    return panel->IsPanelActive();
}

// ---------------------------------------------------------------- the shared face

CAutopilotFace::CAutopilotFace(std::initializer_list<uint32_t> areas, SOrders orders) : mOrders(orders)
{
    // The spans in orders are stored, not the tags they point to, so a face must pass tables with
    // static lifetime, as the constexpr arrays above have. The areas list is needed only during
    // this loop.
    for (uint32_t id : areas) mAreas.push_back(std::make_unique<CClickArea>(STag(id)));
}

CAutopilotFace::~CAutopilotFace() = default;

int CAutopilotFace::ReadTag(STag tag, CStream& stream)
{
    for (const auto& area : mAreas) {
        if (area->GetTag() == tag) {
            area->ReadObject(stream, true);
            return kTagHandled;
        }
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CAutopilotFace::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // Placing the areas after the whole description is read makes them follow mX and mY whatever
    // the order of the tags.
    for (const auto& area : mAreas) area->SetOffset(mX, mY);
    return result;
}

void CAutopilotFace::RequestData()
{
    CBitmapGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mPanel = dynamic_cast<CAutopilotPanelRole*>(receiver);
}

CClickArea* CAutopilotFace::GetArea(STag id) const
{
    for (const auto& area : mAreas) {
        if (area->GetTag() == id) return area.get();
    }
    return nullptr;
}

CClickArea* CAutopilotFace::FindArea(std::span<const uint32_t> order, int32_t x, int32_t y) const
{
    for (uint32_t id : order) {
        CClickArea* area = GetArea(STag(id));
        // A tag in the order that has no area is passed over, so a table may name more areas than
        // a face has.
        if (area && area->IsHit(x, y)) return area;
    }
    return nullptr;
}

void CAutopilotFace::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (uint32_t id : mOrders.art) {
        if (const CClickArea* area = GetArea(STag(id))) area->CollectArtFiles(files);
    }
}

void CAutopilotFace::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The areas take the level the base class holds after the call rather than the argument, so
    // gauge and areas agree even if the base adjusts it.
    const float level = GetBrightness();
    for (uint32_t id : mOrders.brightness) {
        if (CClickArea* area = GetArea(STag(id))) area->SetBrightness(level);
    }
}

void CAutopilotFace::ShowHelp(int32_t x, int32_t y)
{
    for (uint32_t id : mOrders.help) {
        const CClickArea* area = GetArea(STag(id));
        if (area && ShowHelpOf(*area, x, y)) return;
    }
    CBitmapGauge::ShowHelp(x, y);
}

int CAutopilotFace::MouseOver(int32_t x, int32_t y)
{
    if (!mPanel) return CBitmapGauge::MouseOver(x, y);
    const CClickArea* area = FindArea(mOrders.move, x, y);
    // With a panel, a point outside the listed areas gives 0; the base class's hover answer is
    // used only without one.
    return area ? area->SetMouseCursor(this) : 0;
}

int CAutopilotFace::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mPanel) return 0;
    CClickArea* area = FindArea(mOrders.press, x, y);
    if (!area) return 0;
    // Nothing is sent yet: the command waits for MouseReleased, which needs to know where the
    // press began.
    mPressed = area;
    capture = this;
    return 1;
}

int CAutopilotFace::MouseReleased(int32_t x, int32_t y, int32_t)
{
    CClickArea* pressed = mPressed;
    // Cleared before the checks, so a release off the button or without a panel still ends the
    // press.
    mPressed = nullptr;
    if (!pressed || !mPanel || !pressed->IsHit(x, y)) return 0;
    const uint32_t id = pressed->GetTag().getCode();
    // An area may have no entry: 'ca09' of the 'kf20' can be pressed, but its release finds no
    // command and sends nothing.
    for (const SButton& button : mOrders.buttons) {
        if (button.area != id) continue;
        SendButton(button.command);
        break;
    }
    return 0;
}

void CAutopilotFace::SendCommand(uint32_t command, int32_t value)
{
    // Only a panel takes commands: a stand-in that answered the request in
    // its place must not have its state set by them.
    auto* panel = dynamic_cast<CEventHandler*>(mPanel);
    if (!panel) return;
    // The request asks the panel for its value by DATATAG too; it keeps the
    // one it had.
    const int32_t dataTag = mRequest.GetUser(EventMessage::DATATAG);
    mRequest.SetInt(value);
    mRequest.SetUser(EventMessage::DATATAG, static_cast<int32_t>(command));
    mRequest.SetReceiver(panel);
    mRequest.Send('setd');
    // Only DATATAG is put back; the integer and the receiver stay as this command set them.
    mRequest.SetUser(EventMessage::DATATAG, dataTag);
}

void CAutopilotFace::SendButton(uint32_t command)
{
    if (!mPanel) return;
    CAutopilotPanelRole& p = *mPanel;
    // The value sent is the state wanted, not a toggle request, so it is derived from the panel at
    // the moment of release. With the autopilot engaged, 'apOn' sends 0. The three modes read as
    // numbers count as on for any value but 0, so a navigation mode of 2 also makes '_Nav' send 0.
    switch (command) {
    case 'apOn': SendCommand(command, p.IsApEngaged() ? 0 : 1); break;
    case '_Hdg': SendCommand(command, p.IsHdgMode() ? 0 : 1); break;
    case '_Nav': SendCommand(command, p.GetNavMode() == 0 ? 1 : 0); break;
    case '_Apr': SendCommand(command, p.GetAprMode() == 0 ? 1 : 0); break;
    case '__BC': SendCommand(command, p.GetBcMode() == 0 ? 1 : 0); break;
    case '_Alt': SendCommand(command, p.IsAltHold() ? 0 : 1); break;
    case 'fdOn': SendCommand(command, p.IsFlightDirectorEngaged() ? 0 : 1); break;
    case 'ydOn': SendCommand(command, p.IsYdOn() ? 0 : 1); break;
    // Reached by 'test' on the 'kf15' and by '__up' and '__dn' on the 'kf20', which have no state
    // to invert here.
    default: SendCommand(command, 1); break;
    }
}

void CAutopilotFace::DrawArea(uint32_t id, int32_t frame) const
{
    const CClickArea* area = GetArea(STag(id));
    // A frame the area lacks is not drawn at all, rather than replaced by the nearest: an area
    // with one frame shows nothing when asked for frame 1.
    if (!area || frame < 0 || frame >= area->GetFrameCount()) return;
    area->Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, frame);
}

// ---------------------------------------------------------------- 'kf15'

CBKKFC150Gauge::CBKKFC150Gauge()
    : CAutopilotFace({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11'},
          {kKFC150Press, kKFC150Move, kKFC150Help, kKFC150All, kKFC150All, kKFC150Commands})
    , mLamps(kLampCount)
{
}

CBKKFC150Gauge::~CBKKFC150Gauge() = default;

int CBKKFC150Gauge::ReadTag(STag tag, CStream& stream)
{
    for (int i = 0; i < kLampCount; ++i) {
        if (tag != kKFC150Lamps[i]) continue;
        SLamp& lamp = mLamps[static_cast<size_t>(i)];
        // The stream is read in sequence, so the name must come before the two coordinates.
        ReadSafeName(stream, lamp.name, "lamp");
        lamp.x = ReadCoordinate(stream);
        lamp.y = ReadCoordinate(stream);
        return kTagHandled;
    }
    return CAutopilotFace::ReadTag(tag, stream);
}

int CBKKFC150Gauge::EndRead()
{
    const int result = CAutopilotFace::EndRead();
    for (SLamp& lamp : mLamps) LoadPicture(lamp.picture, lamp.name);
    return result;
}

void CBKKFC150Gauge::CollectArtFiles(StringList& files)
{
    CAutopilotFace::CollectArtFiles(files);
    for (const SLamp& lamp : mLamps) {
        if (lamp.name.getLength() > 0) addArtFiles(lamp.name.getText(), files);
    }
}

void CBKKFC150Gauge::DrawNeedles()
{
    if (!mPanel) return;
    CAutopilotPanelRole& p = *mPanel;
    const bool on = IsPanelOn();
    for (uint32_t id : kKFC150Buttons) DrawArea(id, on ? 1 : 0);
    // Six rocker pictures: down, neutral, up, dark then lit; a short set
    // shows its last.
    const uint32_t pressed = mPressed ? mPressed->GetTag().getCode() : 0;
    // This is the column within a group of three frames: 0 for 'ca09' held, 2 for 'ca08' held, 1
    // for neither.
    const int32_t k = pressed == 'ca09' ? 0 : pressed == 'ca08' ? 2 : 1;
    // With power on and 'ca08' held the frame is 3 * 1 + 2 = 5; a set of three frames shows min(5,
    // 2) = 2 instead. The count is checked first because an empty set would make the upper limit
    // -1. The rocker is drawn with power off too, so this stands before the early return.
    if (const CClickArea* rocker = GetArea('ca09'); rocker && rocker->GetFrameCount() > 0)
        DrawArea('ca09', std::min(3 * (on ? 1 : 0) + k, rocker->GetFrameCount() - 1));
    if (!on) return;
    DrawArea('ca06', 1);
    const bool test = p.GetTestStep() != 0;
    const bool blink = !p.IsBlinkOff();
    // An armed panel with a navigation, approach or back course mode of exactly 1 also lights the
    // heading lamp, even when heading mode itself is off. Other nonzero values light just the
    // mode's own lamp.
    const bool coupled = (p.GetNavMode() == 1 || p.GetAprMode() == 1 || p.GetBcMode() == 1) && p.IsArmed();
    // The test step lights all nine lamps, and it is joined outside the blink condition so that
    // the three blinking lamps stay lit through their dark phase.
    const bool lit[kLampCount] = {
        p.IsFlightDirectorEngaged() || test,
        p.IsAltHold() || test,
        p.IsHdgMode() || test || coupled,
        p.IsGsLit() || test,
        (p.GetNavMode() != 0 && blink) || test,
        (p.GetAprMode() != 0 && blink) || test,
        (p.GetBcMode() != 0 && blink) || test,
        p.IsTrimLit() || test,
        p.IsApEngaged() || test,
    };
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    for (int i = 0; i < kLampCount; ++i) {
        const SLamp& lamp = mLamps[static_cast<size_t>(i)];
        if (!lit[i] || lamp.picture.isEmpty()) continue;
        // The region is given by its inclusive corners, hence the width and height less one.
        lamp.picture.drawRegion(x + lamp.x, y + lamp.y, 0, 0, lamp.picture.width() - 1, lamp.picture.height() - 1);
    }
}

int CBKKFC150Gauge::MouseHeld(int32_t, int32_t, int32_t)
{
    // The call is answered with 1 whether or not a rocker half is held; the other buttons wait for
    // their release.
    if (!mPressed) return 1;
    if (mPressed->GetTag() == 'ca08') SendCommand('__up', 1);
    else if (mPressed->GetTag() == 'ca09') SendCommand('__dn', 1);
    return 1;
}

int CBKKFC150Gauge::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    // The tag is copied out first, because mPressed is cleared before the command is chosen.
    // Without a panel the base class does the clearing.
    const uint32_t id = mPressed ? mPressed->GetTag().getCode() : 0;
    if (mPanel && (id == 'ca08' || id == 'ca09')) {
        mPressed = nullptr;
        // The value 0 ends the pitch command that MouseHeld has been sending as 1. No hit test is
        // made on this path.
        SendCommand(id == 'ca08' ? '__up' : '__dn', 0);
        return 0;
    }
    return CAutopilotFace::MouseReleased(x, y, buttons);
}

// ---------------------------------------------------------------- 'ka14'

CBKKAP140Gauge::CBKKAP140Gauge()
    : CAutopilotFace({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06'},
          {kKAP140Buttons, kKAP140Buttons, kKAP140All, kKAP140All, kKAP140All, kKAP140Commands})
{
}

CBKKAP140Gauge::~CBKKAP140Gauge() = default;

void CBKKAP140Gauge::DrawNeedles()
{
    if (!mPanel) return;
    CAutopilotPanelRole& p = *mPanel;
    const bool on = IsPanelOn();
    for (uint32_t id : kKAP140Buttons) DrawArea(id, on ? 1 : 0);
    if (!on) return;
    if (p.IsApEngaged()) DrawArea('ca06', 1);
    // The button and lamp areas above need no font, so they are drawn before this check; the texts
    // alone are lost without it.
    if (!gDigitalFont) return;
    CBitFont& digits = *gDigitalFont;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    const int32_t line1 = y + 10;
    const int32_t line2 = y + 10 + digits.lineHeight();
    // The colour is set on the class, not on one font, so the small letters drawn at the end
    // through gTinyFont use it as well.
    CBitFont::setTrueColor(kAutopilotRed, kAutopilotGreen, kAutopilotBlue);
    const int32_t step = p.GetTestStep();
    const bool blink = !p.IsBlinkOff();
    const bool armed = p.IsArmed();
    // Listed by precedence, since the loops below stop at the first text shown. Each test step
    // from 3 to 7 brings up one text: REV, APR, NAV, HDG, ROL. In the dark half of a blink a mode
    // counts as not shown, which leaves its place to whatever comes next.
    const struct {
        const char* text;
        bool shown;
    } lateral[] = {
        {"NAV", (p.GetNavMode() != 0 && blink) || step == 5},
        {"APR", (p.GetAprMode() != 0 && blink) || step == 4},
        {"REV", (p.GetBcMode() != 0 && blink) || step == 3},
    };
    // One mode takes line 1's place (HDG excepted) or line 2's.
    bool free = true;
    if (p.IsRollMode() || step == 7) {
        digits.drawText("ROL", x + 40, line1, kFontTrueColor, kNoShadow);
        free = false;
    }
    if (!armed) {
        for (const auto& mode : lateral) {
            if (!free || !mode.shown) continue;
            digits.drawText(mode.text, x + 40, line1, kFontTrueColor, kNoShadow);
            free = false;
        }
    }
    if (free && (p.IsHdgAnnunciated() || p.IsHdgMode() || step == 6))
        digits.drawText("HDG", x + 40, line1, kFontTrueColor, kNoShadow);
    if (!armed) return;
    for (const auto& mode : lateral) {
        if (!free || !mode.shown) continue;
        digits.drawText(mode.text, x + 40, line2, kFontTrueColor, kNoShadow);
        free = false;
    }
    if (!gTinyFont) return;
    const char* letters[] = {"A", "R", "M"};
    // The letters are stacked downwards six units apart, at y + 10, y + 16 and y + 22, to the
    // right of the mode text.
    for (int i = 0; i < 3; ++i) gTinyFont->drawText(letters[i], x + 65, y + 10 + 6 * i, kFontTrueColor, kNoShadow);
}

// ---------------------------------------------------------------- 'kf20'

CBKFC200Gauge::CBKFC200Gauge()
    : CAutopilotFace({'ca01', 'ca02', 'ca03', 'ca04', 'ca05', 'ca06', 'ca07', 'ca08', 'ca09', 'ca10', 'ca11', 'ca12',
                         'ca13', 'ca14', 'ca15', 'ca16', 'ca17', 'ca18'},
          {kKFC200All, kKFC200Move, kKFC200Help, kKFC200All, kKFC200All, kKFC200Commands})
    , mMarkerRequest(this)
{
}

CBKFC200Gauge::~CBKFC200Gauge() = default;

int CBKFC200Gauge::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'mark') {
        ReadMessage(stream, &mMarkerRequest);
        return kTagHandled;
    }
    return CAutopilotFace::ReadTag(tag, stream);
}

void CBKFC200Gauge::RequestData()
{
    CAutopilotFace::RequestData();
    // Without a 'mark' item there is no group or system to ask, so nothing is broadcast and the
    // marker pointer stays null.
    if (!mMarkerRequest.IsFromDescription()) return;
    mMarkerRequest.Broadcast('getd', mMarkerRequest.GetGroup(), mMarkerRequest.GetSystem());
    // As with the autopilot panel, an answer from another kind of object clears the pointer, while
    // no answer leaves it alone.
    if (CEventHandler* receiver = mMarkerRequest.GetReceiver()) mMarkerPanel = dynamic_cast<CMarkerPanel*>(receiver);
}

void CBKFC200Gauge::DrawNeedles()
{
    // Without a panel every lamp is dark, the marker lamps too.
    if (!mPanel) {
        for (uint32_t id : kKFC200All) DrawArea(id, 0);
        return;
    }
    CAutopilotPanelRole& p = *mPanel;
    const bool on = IsPanelOn();
    const bool test = p.GetTestStep() != 0;
    CMarkerPanel* markers = mMarkerPanel;
    // Null checks come first in the marker rows, so a face without a marker panel gets false
    // there. The last two rows have no state of their own and light only during a test.
    const struct {
        uint32_t id;
        bool state;
    } lamps[] = {
        {'ca01', p.IsApEngaged()},
        {'ca02', p.IsHdgMode()},
        {'ca03', p.GetNavMode() != 0},
        {'ca04', p.GetAprMode() != 0},
        {'ca05', p.GetBcMode() != 0},
        {'ca06', p.IsAltHold()},
        {'ca07', p.IsFlightDirectorEngaged()},
        {'ca08', p.IsYdOn()},
        {'ca09', p.IsAuxLamp2Lit()},
        {'ca10', p.IsGsLit()},
        {'ca11', p.IsArmed()},
        {'ca12', p.IsAuxLamp1Lit()},
        {'ca13', p.IsTrimLit()},
        {'ca14', markers && on && markers->IsInnerMarker() != 0},
        {'ca15', markers && on && markers->IsMiddleMarker() != 0},
        {'ca16', markers && on && markers->IsOuterMarker() != 0},
        {'ca17', false},
        {'ca18', false},
    };
    // Power gates both the state and the test, so an engaged mode on an unpowered panel is drawn
    // dark. During a test the marker lamps light even without a marker panel.
    for (const auto& lamp : lamps) DrawArea(lamp.id, on && (lamp.state || test) ? 1 : 0);
}
