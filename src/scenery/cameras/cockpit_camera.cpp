/*
 * Runs the view from inside a vehicle: a seat in the body axes gives the eye, and a list of panels
 * gives the head angles. Reading fills the seat and panels, then EndRead picks the main panel;
 * from then on keys move between neighbouring panels, and Update turns the seat and the current
 * panel's user pitch into a world position and view. What the vehicle's cockpit must do goes
 * through gCockpitManagerHooks, and each call is made only with both a manager and that entry set.
 * DrawOverlay blinks arrows towards the neighbouring panels, from one image set shared by the
 * cockpit cameras.
 */
#include "scenery/cameras/cockpit_camera.h"

#include <algorithm>
#include <cmath>

#include "foundation/time/frame_time.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"

SCockpitManagerHooks gCockpitManagerHooks;
CPackedBitmapSet gEyeArrows;

namespace {

// gFrameTime counts 65536 units a second, so a frame of 3277 units gives about 0.05.
double frameSeconds() { return gFrameTime / 65536.0; }

// The panel angles are degrees in the file and radians in memory: 45 in the file becomes about
// 0.785. WriteTags converts back, so a new angle tag needs both halves.
void readDegrees(CStream& stream, double& radians)
{
    double degrees = 0.0;
    stream.ReadDouble(degrees);
    radians = degreesToRadians(degrees);
}

// The eye arrows show for a quarter second and hide for an eighth.
constexpr int32_t kArrowsShownTime = 16384;
constexpr int32_t kArrowsHiddenTime = 8192;

// The arrows are a help, not a need: a missing or unreadable file leaves the
// set empty, and the arrows are not drawn.
void loadEyeArrows()
{
    // Once the set is loaded, later cameras and clones reuse it. While it is empty, each new
    // cockpit camera tries the file again.
    if (!gEyeArrows.isEmpty()) return;
    try {
        gEyeArrows.load(kEyeArrowFile, true, 1);
    } catch (const VRK_BasicException&) {
        // Drops whatever a failed load may have left, so that the isEmpty test in DrawOverlay
        // holds.
        gEyeArrows.free();
    }
}

} // namespace

// ---------------------------------------------------------------- panel entry

int CCockpitPanelEntry::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'id__':
        stream.ReadTagValue(id);
        return kTagHandled;
    case 'pnls':
        // Left, right, up, down: the values carry no names of their own, so WriteTags must keep
        // the same order.
        stream.ReadTagValue(left);
        stream.ReadTagValue(right);
        stream.ReadTagValue(up);
        stream.ReadTagValue(down);
        return kTagHandled;
    case 'ptch':
        readDegrees(stream, eyePitch);
        return kTagHandled;
    case 'hdg_':
        readDegrees(stream, eyeHeading);
        return kTagHandled;
    case 'upch':
        readDegrees(stream, userPitch);
        return kTagHandled;
    case 'posi':
        stream.ReadDouble(eyePosition.x);
        stream.ReadDouble(eyePosition.y);
        stream.ReadDouble(eyePosition.z);
        return kTagHandled;
    case 'scrl':
        stream.ReadInt(scroll[0]);
        stream.ReadInt(scroll[1]);
        return kTagHandled;
    case 'main':
        // The tag has no value; its presence alone sets the flag, which is why WriteTags leaves it
        // out for other panels.
        flags |= kMain;
        return kTagHandled;
    case 'pos_':
        // A second form of the eye position, read as one vector. WriteTags writes only 'posi', so
        // a panel read this way is saved in the other form.
        stream.ReadVector(eyePosition);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCockpitPanelEntry::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('id__', "---- panel ID ----");
    stream.WriteTagValue(id);
    stream.WriteTag('pnls', "---- surrounding panels ----");
    stream.WriteTagValue(left);
    stream.WriteTagValue(right);
    stream.WriteTagValue(up);
    stream.WriteTagValue(down);
    stream.WriteTag('ptch', "---- eye pitch ----");
    stream.WriteDouble(radiansToDegrees(eyePitch));
    stream.WriteTag('hdg_', "---- eye heading ----");
    stream.WriteDouble(radiansToDegrees(eyeHeading));
    stream.WriteTag('upch', "---- user pitch ----");
    stream.WriteDouble(radiansToDegrees(userPitch));
    stream.WriteTag('posi', "---- eye position ----");
    stream.WriteDouble(eyePosition.x);
    stream.WriteDouble(eyePosition.y);
    stream.WriteDouble(eyePosition.z);
    stream.WriteTag('scrl', "---- scroll offset ----");
    stream.WriteInt(scroll[0]);
    stream.WriteInt(scroll[1]);
    if (IsMain()) stream.WriteTag('main', "---- main (default) ----");
}

// ---------------------------------------------------------------- interior

int32_t CInteriorCam::GetZoom() const { return interiorCamZoom; }

// ZoomIn and ZoomOut come through here too, so a stepped zoom is published just as a directly set
// one is.
void CInteriorCam::SetZoom(int32_t value)
{
    interiorCamZoom = value;
    PublishZoom();
}

void CInteriorCam::CopyFrom(const CCamera& other)
{
    CCamera::CopyFrom(other);
    // A camera of another kind has no seat to give; this one then keeps its own.
    if (auto* interior = dynamic_cast<const CInteriorCam*>(&other)) {
        seatEye = interior->seatEye;
        seatPitch = interior->seatPitch;
        seatHeading = interior->seatHeading;
        seatBank = interior->seatBank;
    }
}

void CInteriorCam::ZoomIn() { SetZoom(ZoomStep(GetZoom(), true)); }
void CInteriorCam::ZoomOut() { SetZoom(ZoomStep(GetZoom(), false)); }

// ---------------------------------------------------------------- cockpit

CCockpitCam::CCockpitCam()
{
    mId.tag = STag('cock');
    loadEyeArrows();
}

int CCockpitCam::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'panl': {
        auto entry = std::make_unique<CCockpitPanelEntry>();
        // A panel that has neither 'posi' nor 'pos_' keeps this eye, so a 'seat' tag counts only
        // for the panels that come after it.
        entry->eyePosition = seatEye;
        entry->ReadObject(stream, true);
        mPanels.push_back(std::move(entry));
        return kTagHandled;
    }
    case 'seat':
        // Unlike the panel angles, these are read and written without conversion, in radians.
        stream.ReadDouble(seatPitch);
        stream.ReadDouble(seatHeading);
        stream.ReadDouble(seatBank);
        stream.ReadDouble(seatEye.x);
        stream.ReadDouble(seatEye.y);
        stream.ReadDouble(seatEye.z);
        return kTagHandled;
    case 'wdth':
        stream.ReadFloat(mWidth);
        return kTagHandled;
    default:
        return CInteriorCam::ReadTag(tag, stream);
    }
}

void CCockpitCam::WriteTags(CStream& stream)
{
    CInteriorCam::WriteTags(stream);
    // The seat first: a panel read back starts from the seat's eye.
    stream.WriteTag('seat', "---- seat location (p,h,b,x,y,z) ----");
    for (double value : {seatPitch, seatHeading, seatBank, seatEye.x, seatEye.y, seatEye.z}) stream.WriteDouble(value);
    for (auto& entry : mPanels) {
        stream.WriteTag('panl');
        entry->WriteObject(stream);
    }
}

int CCockpitCam::EndRead()
{
    // Waits for the end because the main panel may stand anywhere in the list. Its pitch and
    // heading replace those of the 'seat' tag; with no main panel, the seat's angles stay.
    GoToMainPanel();
    return CInteriorCam::EndRead();
}

// The panels are copied one by one, while the manager pointer is shared with the source. A source
// that is not a cockpit camera changes only the inherited parts and leaves the panels alone.
void CCockpitCam::CopyFrom(const CCamera& other)
{
    CInteriorCam::CopyFrom(other);
    auto* cockpit = dynamic_cast<const CCockpitCam*>(&other);
    if (!cockpit) return;
    mCockpitManager = cockpit->mCockpitManager;
    mWidth = cockpit->mWidth;
    mPanels.clear();
    mCurrent = nullptr;
    for (auto& entry : cockpit->mPanels) {
        mPanels.push_back(std::make_unique<CCockpitPanelEntry>(*entry));
        // The current panel must point into this camera's own list; the source's pointer would
        // dangle once the source is destroyed.
        if (entry.get() == cockpit->mCurrent) mCurrent = mPanels.back().get();
    }
}

CCamera* CCockpitCam::Clone()
{
    auto* copy = new CCockpitCam;
    copy->CopyFrom(*this);
    // The copy is handed out with a reference already added for the caller, who has to release it.
    copy->AddReference();
    return copy;
}

void CCockpitCam::SetActive(bool on)
{
    // Taken before the base class changes the state. The manager hears only of real changes, so
    // switching on an active camera does not activate the cockpit twice.
    const bool was = IsActive();
    CInteriorCam::SetActive(on);
    if (on != was && gCockpitManagerHooks.activate && mCockpitManager)
        gCockpitManagerHooks.activate(mCockpitManager, on ? 1 : 0);
}

void CCockpitCam::Update(CWorldObject* target)
{
    CInteriorCam::Update(target);
    if (!target) return;
    auto* model = dynamic_cast<CModelObject*>(target);
    const double lateral =
        mCockpitManager && gCockpitManagerHooks.lateralValue ? gCockpitManagerHooks.lateralValue(mCockpitManager) : 0.0;
    // The manager's lateral share slides the eye along x: with a width of 8 feet and a share of
    // 0.5, the eye moves 8 / 2 * 0.5 = 2 feet.
    const SVector seat(seatEye.x + mWidth / 2.0 * lateral, seatEye.y, seatEye.z);
    // Only a model object can turn the seat into world axes. For another target the offset is
    // added unturned, and the angles below are zero.
    mPosition = target->GetPosition().OffsetBy(model ? model->ToWorldFrame(seat) : seat);
    // The user's pitch is added here and not stored in seatPitch, so it stays with its panel when
    // the view moves away and comes back.
    gViewPitchOffset = cameraAngle(seatPitch + (mCurrent ? mCurrent->userPitch : 0.0));
    gViewHeadingOffset = cameraAngle(seatHeading);
    const SVector angles = model ? model->GetAngles() : SVector();
    // The angles are passed as x, z, y, not in the vector's own order.
    ApplyView(cameraAngle(angles.x), cameraAngle(angles.z), cameraAngle(angles.y));
}

// Takes the first entry with the ID and replaces the seat's pitch and heading with that panel's,
// but leaves seatEye as it is. An unknown ID changes nothing and calls no hook.
bool CCockpitCam::GoToPanel(STag id)
{
    for (auto& entry : mPanels) {
        if (entry->id != id) continue;
        mCurrent = entry.get();
        seatPitch = entry->eyePitch;
        seatHeading = entry->eyeHeading;
        if (mCockpitManager && gCockpitManagerHooks.selectCockpit) gCockpitManagerHooks.selectCockpit(mCockpitManager, id, 1);
        if (gCameraHooks.redrawView) gCameraHooks.redrawView();
        return true;
    }
    return false;
}

bool CCockpitCam::GoToMainPanel()
{
    for (auto& entry : mPanels)
        if (entry->IsMain()) return GoToPanel(entry->id);
    return false;
}

// One routine serves the four directions; the member pointer picks which neighbour field to
// follow. With no current panel, or 'NONE' on that side, the view stays, as it does when the
// neighbour's ID is not in the list.
void CCockpitCam::GoNeighbour(STag CCockpitPanelEntry::*side)
{
    if (!mCurrent) return;
    const STag next = mCurrent->*side;
    if (next != STag('NONE')) GoToPanel(next);
}

void CCockpitCam::GoRight() { GoNeighbour(&CCockpitPanelEntry::right); }
void CCockpitCam::GoLeft() { GoNeighbour(&CCockpitPanelEntry::left); }
void CCockpitCam::GoUp() { GoNeighbour(&CCockpitPanelEntry::up); }
void CCockpitCam::GoDown() { GoNeighbour(&CCockpitPanelEntry::down); }

namespace {

// The casts drop the fraction of a pixel. At 400 pixels a second, a frame of 0.05 seconds scrolls
// 20 pixels.
void scrollBy(void* manager, double dx, double dy)
{
    if (manager && gCockpitManagerHooks.scroll)
        gCockpitManagerHooks.scroll(manager, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

} // namespace

void CCockpitCam::ScrollLeft() { scrollBy(mCockpitManager, -400.0 * frameSeconds(), 0.0); }
void CCockpitCam::ScrollRight() { scrollBy(mCockpitManager, 400.0 * frameSeconds(), 0.0); }
void CCockpitCam::ScrollUp() { scrollBy(mCockpitManager, 0.0, 250.0 * frameSeconds()); }
void CCockpitCam::ScrollDown() { scrollBy(mCockpitManager, 0.0, -250.0 * frameSeconds()); }
// Half a screen a press, whatever the frame time: 540 pixels on a screen 1080 high.
void CCockpitCam::PageUp() { scrollBy(mCockpitManager, 0.0, gFrameBuffer.ySize / 2); }
void CCockpitCam::PageDown() { scrollBy(mCockpitManager, 0.0, -(gFrameBuffer.ySize / 2)); }

// The order matters. The user pitch is cleared on the panel being left, before GoToMainPanel
// changes mCurrent. That call then sets pitch and heading from the main panel, so the zeros last
// only when there is none.
void CCockpitCam::Home()
{
    seatPitch = 0.0;
    seatHeading = 0.0;
    seatBank = 0.0;
    if (mCurrent) mCurrent->userPitch = 0.0;
    GoToMainPanel();
    if (mCockpitManager && gCockpitManagerHooks.goHome) gCockpitManagerHooks.goHome(mCockpitManager);
}

void CCockpitCam::HeadPitchUp()
{
    // Up is negative. Steps of 5 degrees stop at 45 either way, so nine presses from level reach
    // the limit, and -43 goes to -45, not -48.
    if (mCurrent) mCurrent->userPitch = std::max(mCurrent->userPitch - degreesToRadians(5.0), degreesToRadians(-45.0));
}

void CCockpitCam::HeadPitchDown()
{
    if (mCurrent) mCurrent->userPitch = std::min(mCurrent->userPitch + degreesToRadians(5.0), degreesToRadians(45.0));
}

// Leaves the key state alone, which suits the scroll steps, as they scale with the frame time.
template <void (CCockpitCam::*F)()> int CCockpitCam::KeyCall(CKey*, int32_t)
{
    (this->*F)();
    return 1;
}

// One step a press: the binding's key is cleared before the step.
template <void (CCockpitCam::*F)()> int CCockpitCam::KeyOnce(CKey* key, int32_t)
{
    // The handler is not told which binding called it, so it clears the key of every listed
    // binding that is down. The list must hold each tag that RegisterKeys binds through KeyOnce.
    // Without a key the step still runs, and nothing is cleared.
    if (key) {
        for (uint32_t f : {'cplf', 'cprt', 'cpup', 'cpdn', 'ckpu', 'ckpd', 'ckhm', 'chpu', 'chpd', 'czin', 'czot'}) {
            const int32_t* cell = bindingCell(STag(f));
            if (cell && mKeys.IsKeyDown(*cell)) mKeys.ClearKey(*cell);
        }
    }
    (this->*F)();
    return 1;
}

int CCockpitCam::KeyZoomRatioIn(CKey*, int32_t)
{
    // The binding is known here, so only its own key is released; the step is the same as that of
    // 'czin'.
    ReleaseKey('czri');
    ZoomIn();
    return 1;
}

int CCockpitCam::KeyZoomRatioOut(CKey*, int32_t)
{
    ReleaseKey('czro');
    ZoomOut();
    return 1;
}

// Scrolling goes through KeyCall, single steps through KeyOnce. A tag added here also belongs in
// UnregisterKeys, or its binding outlasts the registration.
void CCockpitCam::RegisterKeys()
{
    Bind('cplf', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::GoLeft>>);
    Bind('cprt', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::GoRight>>);
    Bind('cpup', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::GoUp>>);
    Bind('cpdn', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::GoDown>>);
    Bind('czin', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::StepZoomIn>>);
    Bind('czot', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::StepZoomOut>>);
    Bind('czri', bindingHandler<&CCockpitCam::KeyZoomRatioIn>);
    Bind('czro', bindingHandler<&CCockpitCam::KeyZoomRatioOut>);
    Bind('cklf', bindingHandler<&CCockpitCam::KeyCall<&CCockpitCam::ScrollLeft>>);
    Bind('ckri', bindingHandler<&CCockpitCam::KeyCall<&CCockpitCam::ScrollRight>>);
    Bind('ckup', bindingHandler<&CCockpitCam::KeyCall<&CCockpitCam::ScrollUp>>);
    Bind('ckdn', bindingHandler<&CCockpitCam::KeyCall<&CCockpitCam::ScrollDown>>);
    Bind('ckpu', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::PageUp>>);
    Bind('ckpd', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::PageDown>>);
    Bind('ckhm', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::Home>>);
    Bind('chpu', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::HeadPitchUp>>);
    Bind('chpd', bindingHandler<&CCockpitCam::KeyOnce<&CCockpitCam::HeadPitchDown>>);
}

void CCockpitCam::UnregisterKeys()
{
    for (uint32_t f : {'cplf', 'cprt', 'cpup', 'cpdn', 'czin', 'czot', 'czri', 'czro', 'cklf', 'ckri', 'ckup', 'ckdn',
                       'ckpu', 'ckpd', 'ckhm', 'chpu', 'chpd'})
        Unbind(f);
}

void CCockpitCam::StorePlacement(CCameraPos& record)
{
    record.id = GetId();
    record.defined = 1;
    // Copies the whole entry, user pitch and neighbours included. With no current panel the record
    // keeps the head it had.
    if (mCurrent) record.head = *mCurrent;
    // The scroll comes from the manager, not from the panel's file value; without a manager it is
    // stored as zero.
    record.head.scroll[0] = 0;
    record.head.scroll[1] = 0;
    if (mCockpitManager && gCockpitManagerHooks.getScroll)
        gCockpitManagerHooks.getScroll(mCockpitManager, record.head.scroll[0], record.head.scroll[1]);
}

void CCockpitCam::RecallPlacement(const CCameraPos& record)
{
    // Only the camera's tag is compared, not its index, so a record can be recalled by another
    // camera with the same tag.
    if (record.id.tag != GetTag() || !record.defined) return;
    // Must come before the assignments below, because it overwrites pitch and heading with the
    // panel's own. If the panel is not in the list, the stored eye and angles are still applied.
    GoToPanel(record.head.id);
    seatPitch = record.head.eyePitch;
    seatHeading = record.head.eyeHeading;
    seatEye = record.head.eyePosition;
    if (mCockpitManager && gCockpitManagerHooks.scrollTo)
        gCockpitManagerHooks.scrollTo(mCockpitManager, record.head.scroll[0], record.head.scroll[1]);
    // GoToPanel asked for a redraw before the recalled eye and scroll were in place, so another is
    // needed.
    if (gCameraHooks.redrawView) gCameraHooks.redrawView();
}

void CCockpitCam::DrawOverlay()
{
    // The arrows only while a modifier of the pan-left binding is held (its
    // Control or Shift bit; a Meta bit never counts) over the user's own
    // vehicle with a panel.
    const int32_t* cell = bindingCell(STag('cplf'));
    // The upper 16 bits of a binding hold its modifiers. Without a binding there are none, and the
    // arrows stay hidden.
    const int32_t modifiers = cell ? (*cell >> 16) : 0;
    const bool modifier = ((modifiers & kModControl) && gKeyState[kScanControl]) ||
                          ((modifiers & kModShift) && (gKeyState[kScanLeftShift] || gKeyState[kScanRightShift]));
    if (gEyeArrows.isEmpty() || !mCurrent || !mTarget || mTarget != gUserObject || !modifier) {
        mArrowsShown = false;
        return;
    }
    mBlinkTimer -= gFrameTime;
    // The timer starts at zero, so the arrows appear in the first frame that gets here. With
    // drawCockpitArrows off, each expiry gives another hidden period, so switching it on takes
    // effect at the next one.
    if (mBlinkTimer <= 0) {
        mArrowsShown = drawCockpitArrows != 0 && !mArrowsShown;
        mBlinkTimer = mArrowsShown ? kArrowsShownTime : kArrowsHiddenTime;
    }
    if (!mArrowsShown) return;
    // The 3D window's clip and projection stay as the view left them.
    const SViewportState saved = saveViewport();
    // The corners are inclusive: a screen of 1024 by 768 ends at 1023, 767.
    setViewport(0, 0, gFrameBuffer.xSize - 1, gFrameBuffer.ySize - 1);
    DrawEyeArrows();
    restoreViewport(saved);
}

void CCockpitCam::DrawEyeArrows() const
{
    if (!mCurrent) return;
    const STag none('NONE');
    const int32_t width = gFrameBuffer.xSize;
    const int32_t height = gFrameBuffer.ySize;
    const struct {
        STag neighbour;
        EEyeArrow image;
    } sides[] = {{mCurrent->left, kEyeArrowLeft},
                 {mCurrent->right, kEyeArrowRight},
                 {mCurrent->up, kEyeArrowUp},
                 {mCurrent->down, kEyeArrowDown}};
    // Only 'NONE' hides an arrow; whether the neighbour's ID is in the panel list is not checked.
    for (const auto& side : sides) {
        if (side.neighbour == none) continue;
        // A file with fewer images has no arrow for the later directions.
        if (side.image >= gEyeArrows.numBitmaps()) continue;
        const CPackedBitmap* arrow = gEyeArrows.getBitmap(side.image);
        if (!arrow || arrow->isEmpty()) continue;
        // Centres the arrow along its edge: on a screen 640 wide, an arrow of 32 starts at 304 for
        // up and down, while the right arrow starts at 608 to end flush with the edge.
        const int32_t middleX = (width - arrow->width()) / 2;
        const int32_t middleY = (height - arrow->height()) / 2;
        switch (side.image) {
        case kEyeArrowLeft: arrow->drawRows(0, middleY); break;
        case kEyeArrowRight: arrow->drawRows(width - arrow->width(), middleY); break;
        case kEyeArrowUp: arrow->drawRows(middleX, 0); break;
        default: arrow->drawRows(middleX, height - arrow->height()); break;
        }
    }
}
