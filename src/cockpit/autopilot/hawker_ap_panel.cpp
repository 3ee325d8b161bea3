/*
 * Draws an autopilot controller and works its unit through direct calls. RequestData finds the
 * unit; GetFrames turns its state into six frame numbers, which DrawNeedles uses by position, four
 * for the frame sets in mArt and two for areas that draw themselves. The mouse has two paths: the
 * turn and pitch areas start an action on the press, keep it in mPressed and end it on the
 * release, while the buttons act at once and capture nothing.
 */
#include "cockpit/autopilot/hawker_ap_panel.h"

#include <algorithm>
#include <string>

#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

namespace {

// The area tags by EArea.
constexpr uint32_t kHawkerAreaTags[CHawkerAPPanel::kAreaCount] = {'left', 'rght', 'up__', 'down', 'xfer', 'turb',
    'ydon', 'ydof', 'apon', 'apof'};
// Hover and help test them in this order.
constexpr CHawkerAPPanel::EArea kHawkerHoverOrder[] = {CHawkerAPPanel::kLeft, CHawkerAPPanel::kRight,
    CHawkerAPPanel::kUp, CHawkerAPPanel::kDown, CHawkerAPPanel::kYawOn, CHawkerAPPanel::kYawOff,
    CHawkerAPPanel::kApOn, CHawkerAPPanel::kApOff, CHawkerAPPanel::kTransfer, CHawkerAPPanel::kTurbulence};

} // namespace

CHawkerAPPanel::CHawkerAPPanel()
{
    for (int i = 0; i < kAreaCount; ++i) mAreas[static_cast<size_t>(i)] = CClickArea(STag(kHawkerAreaTags[i]));
}

CHawkerAPPanel::~CHawkerAPPanel() = default;

int CHawkerAPPanel::ReadTag(STag tag, CStream& stream)
{
    for (CClickArea& area : mAreas) {
        // Area tags are tried before the switch, so an area's own description never reaches the
        // base class.
        if (area.GetTag() != tag) continue;
        area.ReadObject(stream, true);
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'enga':
        // One item carries two names in a fixed order, yaw damper light first, then autopilot
        // light; 'knob' does the same with the knob and the wheel.
        ReadSafeName(stream, mArtNames[kYawLight], "light");
        ReadSafeName(stream, mArtNames[kApLight], "light");
        return kTagHandled;
    case 'knob':
        ReadSafeName(stream, mArtNames[kTurnKnob], "knob");
        ReadSafeName(stream, mArtNames[kPitchWheel], "knob");
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

int CHawkerAPPanel::EndRead()
{
    const int result = CGauge::EndRead();
    for (int i = 0; i < kArtCount; ++i) {
        // A set that fails to load is reported and the loop goes on, so the other pictures still
        // appear; DrawSet passes over an empty set.
        if (!loadFrameSet(mArt[static_cast<size_t>(i)], mArtNames[static_cast<size_t>(i)]))
            ReportOnce(std::string("Gauge frames \"") + mArtNames[static_cast<size_t>(i)].getText() +
                "\" cannot be read");
    }
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    return result;
}

void CHawkerAPPanel::RequestData()
{
    CGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mUnit = dynamic_cast<CAutopilotMasterPanelRole*>(receiver);
}

bool CHawkerAPPanel::IsUnitOn() const
{
    if (!mUnit) return false;
    auto* unit = dynamic_cast<CDependent*>(mUnit);
    // A unit that is not a CDependent has no circuit to ask and counts as on.
    return !unit || unit->IsOn() != 0;
}

std::array<int32_t, 6> CHawkerAPPanel::GetFrames() const
{
    // Without a unit the lights are dark, while knob and wheel rest in their middle frame, which
    // is 1, not 0.
    if (!mUnit) return {0, 0, 1, 1, 0, 0};
    CAutopilotMasterPanelRole& unit = *mUnit;
    const bool on = IsUnitOn();
    // Frame 0 is left, 1 centred and 2 right; for the wheel 0 is down and 2 is up. The later test
    // wins if both directions are held, so left and right together give 2, and up and down
    // together give 0.
    int32_t knob = 1;
    if (unit.IsTurnLeftHeld()) knob = 0;
    if (unit.IsTurnRightHeld()) knob = 2;
    int32_t wheel = 1;
    if (unit.IsPitchUpHeld()) wheel = 2;
    if (unit.IsPitchDownHeld()) wheel = 0;
    return {unit.IsYawDamperOn() && on ? 1 : 0, unit.IsAutopilotEngaged() ? 1 : 0, knob, wheel,
        unit.IsSecondSideSelected() && on ? 1 : 0, unit.IsTurbulenceMode() && on ? 1 : 0};
}

void CHawkerAPPanel::DrawSet(EArt art, EArea area, int32_t frame)
{
    CPackedBitmapSet& set = mArt[art];
    // This must precede the clamp, whose upper limit would be -1 for an empty set, below its lower
    // limit. A set of two frames asked for frame 2 shows frame 1.
    if (set.numBitmaps() <= 0) return;
    const CPackedBitmap* picture = set.getBitmap(std::clamp(frame, 0, set.numBitmaps() - 1));
    if (!picture || picture->isEmpty()) return;
    const CClickArea& place = mAreas[area];
    picture->drawRegion(mX + mDrawOffsetX + place.Left(), mY + mDrawOffsetY + place.Top(), 0, 0,
        picture->width() - 1, picture->height() - 1);
}

void CHawkerAPPanel::DrawNeedles()
{
    const std::array<int32_t, 6> frames = GetFrames();
    DrawSet(kYawLight, kYawOn, frames[0]);
    DrawSet(kApLight, kApOn, frames[1]);
    // The knob has no place of its own: it is drawn at the corner of the 'left' area, and the
    // wheel at that of 'up__'.
    DrawSet(kTurnKnob, kLeft, frames[2]);
    DrawSet(kPitchWheel, kUp, frames[3]);
    if (mUnit && IsLightControlled()) {
        mAreas[kTransfer].SetBrightness(GetBrightness());
        mAreas[kTurbulence].SetBrightness(GetBrightness());
    }
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    mAreas[kTransfer].Draw(x, y, frames[4]);
    mAreas[kTurbulence].Draw(x, y, frames[5]);
}

int CHawkerAPPanel::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mUnit) return 0;
    CAutopilotMasterPanelRole& unit = *mUnit;
    // The first held control under the point takes the press and returns, so a button overlapping
    // it does not act.
    for (EArea held : {kLeft, kRight, kUp, kDown}) {
        if (!mAreas[held].IsHit(x, y)) continue;
        switch (held) {
        case kLeft: unit.TurnLeft(true); break;
        case kRight: unit.TurnRight(true); break;
        case kUp: unit.PitchUp(true); break;
        default: unit.PitchDown(true); break;
        }
        // mAreas is a fixed array inside the gauge, so this pointer stays good until the release.
        mPressed = &mAreas[held];
        capture = this;
        return 1;
    }
    // Every button under the point acts.
    if (mAreas[kYawOn].IsHit(x, y)) unit.SetYawDamper(true);
    // Off is tested after on, so where the two areas overlap the off call comes last and decides.
    if (mAreas[kYawOff].IsHit(x, y)) unit.SetYawDamper(false);
    if (mAreas[kApOn].IsHit(x, y)) unit.SetAutopilot(true);
    if (mAreas[kApOff].IsHit(x, y)) unit.SetAutopilot(false);
    if (mAreas[kTurbulence].IsHit(x, y)) unit.SetTurbulenceMode(true);
    if (mAreas[kTransfer].IsHit(x, y)) unit.Transfer();
    return 0;
}

int CHawkerAPPanel::MouseReleased(int32_t, int32_t, int32_t)
{
    CClickArea* pressed = mPressed;
    mPressed = nullptr;
    // The position is ignored on purpose of the hold: an action begun on the press has to end
    // wherever the mouse is let go.
    if (!pressed || !mUnit) return 0;
    switch (pressed->GetTag().getCode()) {
    case 'down': mUnit->PitchDown(false); break;
    case 'left': mUnit->TurnLeft(false); break;
    case 'rght': mUnit->TurnRight(false); break;
    case 'up__': mUnit->PitchUp(false); break;
    default: break;
    }
    return 0;
}

int CHawkerAPPanel::MouseOver(int32_t x, int32_t y)
{
    for (EArea area : kHawkerHoverOrder) {
        if (mAreas[area].IsHit(x, y)) return mAreas[area].SetMouseCursor(this);
    }
    return CGauge::MouseOver(x, y);
}

void CHawkerAPPanel::ShowHelp(int32_t x, int32_t y)
{
    for (EArea area : kHawkerHoverOrder) {
        if (ShowHelpOf(mAreas[area], x, y)) return;
    }
    CGauge::ShowHelp(x, y);
}

void CHawkerAPPanel::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    for (CPackedBitmapSet& set : mArt) {
        if (!set.isEmpty()) set.setBrightness(brightness);
    }
    // These two are the areas drawn with their own pictures; the others serve for hits and
    // placing, and their pictures come from the sets above.
    mAreas[kTransfer].SetBrightness(brightness);
    mAreas[kTurbulence].SetBrightness(brightness);
}

void CHawkerAPPanel::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    for (const VRKStr& name : mArtNames) {
        if (name.getLength() > 0) addArtFiles(name.getText(), files);
    }
    for (const CClickArea& area : mAreas) area.CollectArtFiles(files);
}
