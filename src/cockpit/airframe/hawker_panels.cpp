/*
 * Shows the state of an air data display or a fire system on three panel gauges and passes presses
 * back to it. RequestData stores the subsystem pointers, and the drawing and mouse code test them,
 * since a request may find no receiver. The first two gauges keep their parts in a CFaceAreas
 * indexed by EArea, so the tags in the constructor must stand in the order of that enum. EndRead
 * gives those areas the gauge's position, while drawing adds the position and draw offset itself.
 */
#include "cockpit/airframe/hawker_panels.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "shell/startup/global_fonts.h"
#include "systems/monitors/fire_history.h"
#include "systems/monitors/flight_displays.h"

namespace {

// The readout colour of the radio and display faces.
constexpr int kHawkerDigitRed = 215;
constexpr int kHawkerDigitGreen = 90;
constexpr int kHawkerDigitBlue = 0;

// The first listed area that holds the point shows its cursor; none of
// them: the gauge's own.
int hawkerAreaCursor(CGauge& gauge, CFaceAreas& areas, const std::vector<int32_t>& order, int32_t x, int32_t y)
{
    if (CClickArea* area = areas.FirstHit(order, x, y)) return area->SetMouseCursor(&gauge);
    // The qualified name bypasses the virtual call. A plain MouseOver would come back to the
    // override that called this helper and never end.
    return gauge.CGauge::MouseOver(x, y);
}

// A subsystem's flag or count as a picture of a set of count frames.
int32_t hawkerFireWarning(CFireSystem& fire) { return fire.GetFireLevel() != 0 ? 1 : 0; }
// Only a bottle state of exactly 1 counts as a shot left.
bool hawkerShotAvailable(CFireSystem& fire, int32_t bottle) { return fire.GetBottle(bottle) == 1; }

} // namespace

// ---------------------------------------------------------------- 'hsat'

CHawkerTemperatureAirSpeedGauge::CHawkerTemperatureAirSpeedGauge()
    : mAreas({ 'tat_', 'sat_', 'tas_' })
    , mFont(&gDigitalFont)
{
}

CHawkerTemperatureAirSpeedGauge::~CHawkerTemperatureAirSpeedGauge() = default;

int CHawkerTemperatureAirSpeedGauge::ReadTag(STag tag, CStream& stream)
{
    // The areas get the first look at each tag; what they don't take is tried here and then by the
    // base class.
    if (mAreas.ReadArea(tag, stream)) return kTagHandled;
    if (tag == 'ft13') {
        // mFont holds the address of the global font's slot, not the font, so a font put into the
        // slot after reading is still found when drawing.
        mFont = &gDigital13Font;
        return kTagHandled;
    }
    return CGauge::ReadTag(tag, stream);
}

int CHawkerTemperatureAirSpeedGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // This follows the base class's EndRead so that the areas get the final mX and mY.
    mAreas.SetOffset(mX, mY);
    return result;
}

void CHawkerTemperatureAirSpeedGauge::RequestData()
{
    CGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver())
        mDisplay = dynamic_cast<CTemperatureAirSpeedDisplay*>(receiver);
}

void CHawkerTemperatureAirSpeedGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles(CFaceAreas::Range(kTat, kTas), files);
}

void CHawkerTemperatureAirSpeedGauge::DrawNeedles()
{
    // Cleared before the early return, so that a display that is off leaves no old numbers for the
    // getters.
    mTemperatureText.clear();
    mAirspeedText.clear();
    CBitFont* font = GetFont();
    if (!mDisplay || !mDisplay->IsOn() || !font) return;
    // The colour is static state of CBitFont, shared by its fonts, so it is set on each draw
    // before the text that uses kFontTrueColor.
    CBitFont::setTrueColor(kHawkerDigitRed, kHawkerDigitGreen, kHawkerDigitBlue);
    // The mode is nonzero while the kTat area is held down, as OnMouseDown sets it to 1 and
    // MouseReleased back to 0.
    const double temperature =
        mDisplay->GetMode() != 0 ? mDisplay->GetTotalTemperature() : mDisplay->GetOutsideTemperature();
    char text[32];
    std::snprintf(text, sizeof text, "%d", TruncateToInt32(temperature));
    mTemperatureText = text;
    // The airspeed is padded to three digits, so 85 shows as 085; the temperature above is not
    // padded.
    std::snprintf(text, sizeof text, "%03d", TruncateToInt32(mDisplay->GetTrueAirspeed()));
    mAirspeedText = text;
    const int32_t ox = mX + mDrawOffsetX;
    const int32_t oy = mY + mDrawOffsetY;
    const CClickArea& sat = GetArea(kSat);
    const CClickArea& tas = GetArea(kTas);
    // Either temperature goes into the kSat area; there is no second readout for the total one.
    font->drawRight(ox + sat.Right(), oy + sat.Top(), kFontTrueColor, kNoShadow, mTemperatureText.c_str());
    font->drawRight(ox + tas.Right(), oy + tas.Top(), kFontTrueColor, kNoShadow, mAirspeedText.c_str());
}

int CHawkerTemperatureAirSpeedGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // Only the kTat area takes a press. The gauge then captures the mouse, so that it gets the
    // release that ends the total temperature reading.
    if (!mAreas.IsHit(kTat, x, y)) return 0;
    if (mDisplay) mDisplay->SetMode(1);
    capture = this;
    return 1;
}

int CHawkerTemperatureAirSpeedGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // The release is not tested against the area, so the mode goes back wherever the pointer has
    // moved.
    if (mDisplay) mDisplay->SetMode(0);
    return 0;
}

int CHawkerTemperatureAirSpeedGauge::MouseOver(int32_t x, int32_t y)
{
    return hawkerAreaCursor(*this, mAreas, { kTat }, x, y);
}

void CHawkerTemperatureAirSpeedGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mAreas.ShowHelp(*this, CFaceAreas::Range(kTat, kTas), x, y)) CGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- 'rhfp'

CHawkerFirePanel::CHawkerFirePanel()
    : mAreas({ 'ext1', 'ext2', 'bel1', 'bel2', 'ef1_', 'ef2_', 'ann1', 'ann2' })
{
}

CHawkerFirePanel::~CHawkerFirePanel() = default;

int CHawkerFirePanel::ReadTag(STag tag, CStream& stream)
{
    if (mAreas.ReadArea(tag, stream)) return kTagHandled;
    switch (tag.getCode()) {
    case 'fir1': ReadMessage(stream, &mFireMessage1); return kTagHandled;
    case 'fir2': ReadMessage(stream, &mFireMessage2); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CHawkerFirePanel::EndRead()
{
    const int result = CGauge::EndRead();
    mAreas.SetOffset(mX, mY);
    // Picture 0 is the switch thrown to bottle 2, so both switches must be put at rest before the
    // first draw.
    GetArea(kExt1).SetFrame(kSwitchRest);
    GetArea(kExt2).SetFrame(kSwitchRest);
    return result;
}

void CHawkerFirePanel::RequestData()
{
    CGauge::RequestData();
    for (auto [message, fire] : { std::pair{ &mFireMessage1, &mFire1 }, std::pair{ &mFireMessage2, &mFire2 } }) {
        // A message that was not read from the description is not sent, and that engine's pointer
        // stays as it was. For one that is sent, a missing or unfitting receiver sets the pointer
        // to null.
        if (!message->IsFromDescription()) continue;
        message->Broadcast('getd', message->GetGroup(), message->GetSystem());
        *fire = dynamic_cast<CFireSystem*>(message->GetReceiver());
    }
}

void CHawkerFirePanel::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles(CFaceAreas::Range(kExt1, kAnn2), files);
}

void CHawkerFirePanel::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    for (size_t i = 0; i < mAreas.Count(); ++i) mAreas.At(i).SetBrightness(brightness);
}

void CHawkerFirePanel::DrawNeedles()
{
    const int32_t ox = mX + mDrawOffsetX;
    const int32_t oy = mY + mDrawOffsetY;
    for (EArea area : { kExt1, kExt2, kBel1, kBel2 }) GetArea(area).Draw(ox, oy, -1);
    // Both bottle lights are engine 1's fire system's, whatever engine 2
    // has.
    if (mFire1) {
        // Picture 0 stands for a bottle with its shot left, picture 1 for one without.
        GetArea(kEf1).Draw(ox, oy, hawkerShotAvailable(*mFire1, 1) ? 0 : 1);
        GetArea(kEf2).Draw(ox, oy, hawkerShotAvailable(*mFire1, 2) ? 0 : 1);
        CClickArea& fire = GetArea(kAnn1);
        fire.Draw(ox, oy, heldFrameIndex(hawkerFireWarning(*mFire1), fire.GetFrameCount()));
    }
    if (mFire2) {
        CClickArea& fire = GetArea(kAnn2);
        fire.Draw(ox, oy, heldFrameIndex(hawkerFireWarning(*mFire2), fire.GetFrameCount()));
    }
}

void CHawkerFirePanel::PressExtinguisher(CClickArea& area, CFireSystem* fire, int32_t x, int32_t y)
{
    // The upper half fires bottle 1 and the lower half bottle 2. The switch picture moves even
    // when the engine has no fire system.
    const bool upper = area.IsHitUpperHalf(x, y);
    area.SetFrame(upper ? kSwitchUpper : kSwitchLower);
    if (fire) fire->Discharge(upper ? 1 : 2);
}

int CHawkerFirePanel::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // The switches are tried first, and a hit ends the search. They capture the mouse because
    // their picture has to spring back on release.
    for (auto [area, fire] : { std::pair{ kExt1, mFire1 }, std::pair{ kExt2, mFire2 } }) {
        if (!mAreas.IsHit(area, x, y)) continue;
        PressExtinguisher(GetArea(area), fire, x, y);
        capture = this;
        return 1;
    }
    // A bell button only quiets its own engine's system. It has no picture to restore, so the
    // press is not captured and the result stays 0.
    if (mFire1 && mAreas.IsHit(kBel1, x, y)) mFire1->SetQuiet(1);
    if (mFire2 && mAreas.IsHit(kBel2, x, y)) mFire2->SetQuiet(1);
    return 0;
}

int CHawkerFirePanel::MouseReleased(int32_t, int32_t, int32_t)
{
    // Both switches go back to rest, whichever was pressed. Only the pictures change; the
    // discharge began with the press.
    GetArea(kExt1).SetFrame(kSwitchRest);
    GetArea(kExt2).SetFrame(kSwitchRest);
    return 0;
}

int CHawkerFirePanel::MouseOver(int32_t x, int32_t y)
{
    return hawkerAreaCursor(*this, mAreas, CFaceAreas::Range(kExt1, kAnn2), x, y);
}

void CHawkerFirePanel::ShowHelp(int32_t x, int32_t y)
{
    // The fire lights have no help of their own: the panel's shows there.
    for (int32_t index : CFaceAreas::Range(kExt1, kEf2)) {
        if (!mAreas.IsHit(index, x, y)) continue;
        VRKStr text;
        // An area without help text does not end the search, so the panel's own help shows if no
        // later area has one.
        if (!mAreas.At(static_cast<size_t>(index)).GetHelpText(text)) continue;
        DrawHelpText(mHelpText.getText(), text.getText(), nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- 'kafe'

CKAFireExtinguishButton::CKAFireExtinguishButton() = default;

CKAFireExtinguishButton::~CKAFireExtinguishButton() = default;

int CKAFireExtinguishButton::ReadTag(STag tag, CStream& stream)
{
    int32_t light = -1;
    switch (tag.getCode()) {
    case 'fire': light = kFire; break;
    case 'ok__': light = kOk; break;
    case 'd___': light = kDischarged; break;
    case 'sfx_': ReadSafeName(stream, mSoundName, "sound"); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
    // The three light tags share one layout, read in this order: name, x, y. The position is
    // relative to the gauge.
    SLight& lamp = mLights[light];
    ReadSafeName(stream, lamp.name, "light");
    lamp.x = ReadCoordinate(stream);
    lamp.y = ReadCoordinate(stream);
    return kTagHandled;
}

int CKAFireExtinguishButton::EndRead()
{
    const int result = CGauge::EndRead();
    // A light that fails to load is reported and the others still load; the result remains the
    // base class's.
    for (SLight& lamp : mLights) {
        if (!loadFrameSet(lamp.set, lamp.name))
            ReportOnce(std::string("Fire button light \"") + lamp.name.getText() + "\" cannot be read");
    }
    return result;
}

void CKAFireExtinguishButton::RequestData()
{
    CGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mFire = dynamic_cast<CFireSystem*>(receiver);
}

void CKAFireExtinguishButton::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    for (const SLight& lamp : mLights) {
        if (lamp.name.getLength() > 0) addArtFiles(lamp.name.getText(), files);
    }
    addGaugeSoundFile(mSoundName, files);
}

int32_t CKAFireExtinguishButton::LitLights() const
{
    if (!mFire) return 0;
    constexpr int32_t fire = 1 << kFire, ok = 1 << kOk, discharged = 1 << kDischarged;
    // IsTest gives a switch position, not a yes or no. Position 1 lights fire (bit value 1), 2
    // lights ok (2), and 3 or more lights ok and discharged (2 + 4 = 6).
    switch (const int32_t position = mFire->IsTest()) {
    case 1: return fire;
    case 2: return ok;
    default:
        if (position >= 3) return ok | discharged;
        // Out of test the real state shows: a fire with the bottle spent gives 1 + 4 = 5. The ok
        // light comes on only in a test.
        return (hawkerFireWarning(*mFire) ? fire : 0) | (hawkerShotAvailable(*mFire, Bottle()) ? 0 : discharged);
    }
}

void CKAFireExtinguishButton::DrawNeedles()
{
    const int32_t lit = LitLights();
    for (int32_t k = 0; k < kLightCount; ++k) {
        // An unlit light is skipped, not drawn dark, so the panel's art shows in its place.
        if (!(lit & (1 << k))) continue;
        SLight& lamp = mLights[k];
        drawSetFrame(lamp.set, kLitFrame, mX + mDrawOffsetX + lamp.x, mY + mDrawOffsetY + lamp.y);
    }
}

int CKAFireExtinguishButton::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*&)
{
    // Without a fire system the press does nothing and makes no sound.
    if (!mFire) return 0;
    playGaugeSound(mSoundName, mOwner);
    // The bottle number is the engine field of the request, the same one LitLights checks, so the
    // discharged light follows the bottle fired here. The whole gauge is the button, as the point
    // is not tested, and nothing is captured since there is no release to handle.
    mFire->Discharge(Bottle());
    return 0;
}
