/*
 * Draws the lamps and handles the buttons of two nav/GPS strips over one base class. Each strip's
 * constructor fixes its buttons and lamps, reading the panel file then places them, and
 * RequestData finds the GPS receiver and the autopilot panel that drawing and clicks work on.
 * Either pointer may be null, and a draw without an active panel lights no source lamp. A draw
 * clears mShown and DrawLamp fills it again, so the list describes the last draw only.
 */
#include "cockpit/navigation/nav_gps_panels.h"

#include "cockpit/navigation/nav_common.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "gps/radio/kln89_radio.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"

using namespace nav_gauges;

namespace {

// The source button: NAV becomes GPS, anything else NAV.
constexpr uint32_t kSourceButton = 'nav ';

} // namespace

// ---------------------------------------------------------------- CNavGpsStrip

CNavGpsStrip::CNavGpsStrip(std::initializer_list<std::pair<uint32_t, uint32_t>> buttons)
{
    // The two vectors run in parallel, so index i must mean the same button in both. The first tag
    // of a pair is the one ReadTag and OnMouseDown compare; the second goes to the click area.
    for (const auto& [tag, id] : buttons) {
        mButtonTags.push_back(tag);
        mButtons.push_back(std::make_unique<CClickArea>(STag(id)));
    }
}

CNavGpsStrip::~CNavGpsStrip() = default;

CNavGpsStrip::SLamp& CNavGpsStrip::AddLamp(uint32_t positionTag, const char* name, bool isSet)
{
    // Each lamp is allocated on its own, so the returned reference and the pointers from Lamp stay
    // good when mLamps grows.
    auto lamp = std::make_unique<SLamp>();
    lamp->positionTag = positionTag;
    lamp->name = name;
    lamp->isSet = isSet;
    mLamps.push_back(std::move(lamp));
    return *mLamps.back();
}

CNavGpsStrip::SLamp* CNavGpsStrip::Lamp(uint32_t positionTag)
{
    for (auto& lamp : mLamps)
        if (lamp->positionTag == positionTag) return lamp.get();
    return nullptr;
}

const CNavGpsStrip::SLamp* CNavGpsStrip::FindLamp(uint32_t positionTag) const
{
    for (const auto& lamp : mLamps)
        if (lamp->positionTag == positionTag) return lamp.get();
    return nullptr;
}

const CClickArea* CNavGpsStrip::FindButton(uint32_t tag) const
{
    for (size_t i = 0; i < mButtonTags.size(); ++i)
        if (mButtonTags[i] == tag) return mButtons[i].get();
    return nullptr;
}

int CNavGpsStrip::ReadTag(STag tag, CStream& stream)
{
    for (size_t i = 0; i < mButtonTags.size(); ++i) {
        if (tag == mButtonTags[i]) {
            mButtons[i]->ReadObject(stream, true);
            return kTagHandled;
        }
    }
    // A lamp's position tag doubles as its tag in the panel file, followed by x and then y. Tags
    // that match neither a button nor a lamp go to the base.
    if (SLamp* lamp = Lamp(tag.getCode())) {
        lamp->x = ReadCoordinate(stream);
        lamp->y = ReadCoordinate(stream);
        return kTagHandled;
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CNavGpsStrip::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The click areas are moved by the gauge's corner, so this waits until the whole gauge has
    // been read.
    for (auto& button : mButtons) button->SetOffset(mX, mY);
    return result;
}

void CNavGpsStrip::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const auto& button : mButtons) button->CollectArtFiles(files);
    for (const auto& lamp : mLamps) addNamedArt(lamp->name, files);
}

void CNavGpsStrip::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    const float level = GetBrightness();
    for (auto& button : mButtons) button->SetBrightness(level);
}

void CNavGpsStrip::RequestData()
{
    CGauge::RequestData();
    const CVehicle* vehicle = ownerVehicle(mOwner);
    mGps = vehicle ? asGps(static_cast<CRadio*>(vehicle->GetRadio(CRadio::kGPS, 1))) : nullptr;
    // The cast gives null when nothing answered the request or when the receiver is no autopilot
    // panel; clicks and drawing test for that.
    mPanel = dynamic_cast<CAutopilotPanelRole*>(mRequest.GetReceiver());
}

void CNavGpsStrip::DrawLamp(SLamp& lamp, int32_t frame)
{
    const int32_t x = mX + mDrawOffsetX + lamp.x;
    const int32_t y = mY + mDrawOffsetY + lamp.y;
    if (lamp.isSet) {
        // A frame outside the set, or an empty bitmap below, returns before the lamp is noted in
        // mShown. A set lamp drawn at frame 0 is noted too, so its frame tells whether it is lit.
        if (frame < 0 || frame >= lamp.set.numBitmaps()) return;
        drawFrame(&lamp.set, frame, x, y);
    } else {
        if (lamp.bitmap.isEmpty()) return;
        drawBitmap(&lamp.bitmap, x, y);
    }
    mShown.push_back({ lamp.positionTag, frame });
}

void CNavGpsStrip::DrawSourceLamps()
{
    // mPanel is used without a test, so callers must return first when it is null, as both
    // DrawNeedles do. A source of 0 lights neither NAV nor GPS.
    const int32_t source = mPanel->GetNavSource();
    if (source >= 1) {
        if (SLamp* lamp = Lamp('xnav')) DrawLamp(*lamp);
    } else if (source <= -1) {
        if (SLamp* lamp = Lamp('xgps')) DrawLamp(*lamp);
    }
    if (!mGps) return;
    if (mGps->isMessagePending())
        if (SLamp* lamp = Lamp('xmsg')) DrawLamp(*lamp);
    // The waypoint lamp also needs a second condition of the receiver, which
    // no receiver here fulfils: it stays dark.
    constexpr bool kSecondWaypointCondition = false;
    if (mGps->isWaypointAlert() && kSecondWaypointCondition)
        if (SLamp* lamp = Lamp('xwpt')) DrawLamp(*lamp);
}

int CNavGpsStrip::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    if (!mPanel) return 0;
    for (size_t i = 0; i < mButtons.size(); ++i) {
        if (!mButtons[i]->IsHit(x, y)) continue;
        // Only source 1 switches to GPS (-1); from -1, 2 or any other value the button goes to 1.
        if (mButtonTags[i] == kSourceButton) mPanel->SetFCSSource(mPanel->GetNavSource() == 1 ? -1 : 1);
        else if (mButtonTags[i] == 'yaw ') ToggleYawDamper();
        break;
    }
    return 0;
}

int CNavGpsStrip::MouseOver(int32_t x, int32_t y)
{
    for (const auto& button : mButtons)
        if (button->IsHit(x, y)) return button->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

void CNavGpsStrip::ShowHelp(int32_t x, int32_t y)
{
    for (const auto& button : mButtons) {
        if (!button->IsHit(x, y)) continue;
        VRKStr text;
        if (button->GetHelpText(text)) {
            DrawHelpText(text.getText(), nullptr, nullptr, nullptr, -1);
            return;
        }
        // A button without help text leaves the loop, and the gauge's own help is shown instead.
        break;
    }
    CBitmapGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- CMalibuNavGpsPanelGauge

namespace {

void loadLampArt(CNavGpsStrip::SLamp& lamp)
{
    try {
        if (lamp.isSet) lamp.set.load(lamp.name.getText(), true, 1);
        else lamp.bitmap.loadPBM(lamp.name.getText(), true);
    } catch (const VRK_BasicException&) {
        // A failed load is caught here so that one unreadable file does not stop the gauge from
        // being made. The lamp is left without art, and DrawLamp then skips it.
        lamp.set.free();
        lamp.bitmap.free();
    }
}

} // namespace

CMalibuNavGpsPanelGauge::CMalibuNavGpsPanelGauge()
    : CNavGpsStrip({ { 'nav ', 'cnav' }, { 'apr ', 'capr' }, { 'csr ', 'ccrs' }, { 'msg ', 'cmsg' },
          { 'yaw ', 'cyaw' } })
{
    // isSet picks the loader in loadLampArt and must fit the file: true for the .pbg sets, false
    // for the .pbm bitmaps.
    const struct {
        uint32_t position;
        const char* name;
        bool isSet;
    } lamps[] = {
        { 'xnav', "pmngpnav.pbm", false },
        { 'xgps', "pmngpgps.pbm", false },
        { 'xapr', "pmngpapr.pbg", true },
        { 'xarm', "pmngparm.pbm", false },
        { 'xact', "pmngpact.pbm", false },
        { 'xcrs', "pmngpcrs.pbg", true },
        { 'xobs', "pmngpobs.pbm", false },
        { 'xleg', "pmngpleg.pbm", false },
        { 'xmsg', "pmngpmsg.pbm", false },
        { 'xwpt', "pmngpwpt.pbm", false },
        { 'xyaw', "pmngpyaw.pbg", true },
    };
    // The strip's art is its own; the panel cannot rename it.
    for (const auto& lamp : lamps) loadLampArt(AddLamp(lamp.position, lamp.name, lamp.isSet));
}

CMalibuNavGpsPanelGauge::~CMalibuNavGpsPanelGauge() = default;

void CMalibuNavGpsPanelGauge::DrawNeedles()
{
    mShown.clear();
    if (!mPanel || !mPanel->IsPanelActive()) {
        // Without an active panel the three set lamps still show their frame 0, the unlit picture;
        // the bitmap lamps have no such picture and are left out.
        for (uint32_t tag : { 'xapr', 'xcrs', 'xyaw' })
            if (SLamp* lamp = Lamp(tag)) DrawLamp(*lamp, 0);
        return;
    }
    DrawSourceLamps();
    if (mGps)
        if (SLamp* lamp = Lamp('xobs')) DrawLamp(*lamp);
    if (SLamp* lamp = Lamp('xyaw')) DrawLamp(*lamp, mPanel->IsYdOn() ? 1 : 0);
}

void CMalibuNavGpsPanelGauge::ToggleYawDamper()
{
    // Reached from the 'yaw ' branch of OnMouseDown; the base version does nothing.
    if (mPanel) mPanel->SetYawDamper(!mPanel->IsYdOn());
}

// ---------------------------------------------------------------- CSkyhawkNavGpsPanelGauge

CSkyhawkNavGpsPanelGauge::CSkyhawkNavGpsPanelGauge()
    : CNavGpsStrip({ { 'nav ', 'cnav' }, { 'apr ', 'capr' } })
{
    // These names are defaults. Nothing is loaded yet, because ReadTag may still replace a name
    // before EndRead loads the art.
    AddLamp('xnav', "csngpnav.pbm", false);
    AddLamp('xgps', "csngpgps.pbm", false);
    AddLamp('xarm', "csngparm.pbm", false);
    AddLamp('xmsg', "csngpmsg.pbm", false);
    AddLamp('xwpt', "csngpwpt.pbm", false);
}

CSkyhawkNavGpsPanelGauge::~CSkyhawkNavGpsPanelGauge() = default;

int CSkyhawkNavGpsPanelGauge::ReadTag(STag tag, CStream& stream)
{
    const struct {
        uint32_t nameTag;
        uint32_t position;
    } names[] = { { 'bnav', 'xnav' }, { 'bgps', 'xgps' }, { 'barm', 'xarm' }, { 'bmsg', 'xmsg' }, { 'bwpt', 'xwpt' } };
    for (const auto& name : names) {
        if (tag == name.nameTag) {
            // Lamp's result is used without a null test, so each position in the table above needs
            // its AddLamp in the constructor.
            ReadSafeName(stream, Lamp(name.position)->name, "lamp");
            return kTagHandled;
        }
    }
    return CNavGpsStrip::ReadTag(tag, stream);
}

int CSkyhawkNavGpsPanelGauge::EndRead()
{
    const int result = CNavGpsStrip::EndRead();
    for (auto& lamp : mLamps) {
        // The old bitmap goes first, so a lamp whose name is now empty stays dark. The lamps here
        // are all bitmaps, so their sets need no freeing.
        lamp->bitmap.free();
        if (lamp->name.getLength() > 0) loadLampArt(*lamp);
    }
    return result;
}

void CSkyhawkNavGpsPanelGauge::DrawNeedles()
{
    // Cleared before the early return, so that a strip without an active panel reports no lamps.
    mShown.clear();
    if (!mPanel || !mPanel->IsPanelActive()) return;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // The buttons are drawn before the lamps, which therefore lie on top where the two overlap.
    for (auto& button : mButtons) button->Draw(x, y, 1);
    DrawSourceLamps();
}
