// What the situation draws over its view: timed messages, the status word
// and the message boxes, and the loading screen while a situation loads.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "render/video/windows_frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/pump_functions.h"
#include "shell/events/event_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/windows/main_window.h"

namespace {

constexpr int kWhite = 255;
constexpr int kBlack = 0;
// A flight event shown red in the message box.
constexpr int32_t kRedEventFlag = 0x40000;
// DrawMessageBox passes over events without this flag.
constexpr int32_t kDisplayEventFlag = 0x2;
// Distance of both boxes from the frame's edges, in pixels.
constexpr int32_t kBoxMargin = 10;

// The loading screen's layout for one screen height.
struct SLoadingLayout {
    // The key of the table: it must equal the frame height exactly for the row to be used.
    int32_t height;
    const char* picture;
    const char* gauge;
    // The gauge is drawn from this point, while the text below is centred on its own point.
    int32_t gaugeX, gaugeY;
    int32_t textX, textY;
};
constexpr SLoadingLayout kLoadingLayouts[] = {
    {600, "load600.pbm", "lgage600.pbg", 513, 313, 576, 469},
    {624, "load624.pbm", "lgage600.pbg", 528, 337, 592, 495},
    {768, "load768.pbm", "lgage768.pbg", 657, 401, 738, 604},
};
// Used for any height not in the table, so a frame 720 high gets the 480 layout rather than the
// nearest one.
constexpr SLoadingLayout kDefaultLoadingLayout = {480, "load480.pbm", "lgage480.pbg", 411, 251, 462, 373};

const SLoadingLayout& loadingLayout()
{
    for (const SLoadingLayout& layout : kLoadingLayouts) {
        if (layout.height == frameHeight()) return layout;
    }
    return kDefaultLoadingLayout;
}

// Missing art is told once for the run, then drawn without.
void tellMissingArt(const char* message)
{
    // One flag serves all callers: after the first message, failures of other pictures or fonts
    // are silent too.
    static bool told = false;
    if (!told) std::fprintf(stderr, "%s\n", message);
    told = true;
}

// Expects an array of kMessageBoxPieceCount pieces. The width test matters to the box loops, which
// subtract the middle piece's width until nothing is left and would not end with a width of zero.
bool boxPiecesPresent(const CPackedBitmap* pieces)
{
    for (int i = 0; i < kMessageBoxPieceCount; ++i) {
        if (pieces[i].isEmpty() || pieces[i].width() <= 0) return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- messages

void CSituation::AddMessage(const char* text, int32_t time)
{
    SMessage message;
    // A null text is stored as an empty one; it still takes up a line until its time runs out.
    message.text = text ? text : "";
    message.time = time;
    mMessages.push_back(message);
}

void CSituation::ClearMessages() { mMessages.clear(); }

void CSituation::ToggleRangeFinder()
{
    AcknowledgeCommand('phlp');
    mRangeFinder = mRangeFinder ? 0 : 1;
}

// The first condition that holds wins, so a paused replay reads "PAUSED". A hook that is not set
// counts as false, and null means no status box. The words are keys that DrawOverlay passes to
// lookupMessage.
const char* CSituation::StatusWord() const
{
    if (gSituationHooks.isLiveMicSending && gSituationHooks.isLiveMicSending()) return "LiveMic";
    if (!gSimulateFlag) return "Slew Mode";
    if (mPaused) return "PAUSED";
    if (gUserObject && gUserObject->TestGestalt(kGestaltVehicle)) {
        if (gSituationHooks.isReplaying && gSituationHooks.isReplaying(gUserObject)) return "Instant Replay";
        const bool braking = gSituationHooks.brakesApplied && gSituationHooks.brakesApplied(gUserObject);
        const bool parked = gSituationHooks.parkingBrakeSet && gSituationHooks.parkingBrakeSet(gUserObject);
        // Brakes are told only while the view is on the user's own vehicle, and only if the
        // parking brake is set or the notice time is still running.
        if (gUserObject == gCameraObject && braking && (parked || gBrakesNotice > 0)) return "Brakes";
    }
    return nullptr;
}

void CSituation::DrawOverlay()
{
    if (IsEditorMode()) return;
    if (CModelObject* user = asModelObject(gUserObject)) user->DrawCameraOverlay();
    if (useDebugPrint != 0 && gCameraObject && gCameraObject->TestGestalt(kGestaltSimulatedObject)) {
        if (CModelObject* view = asModelObject(gCameraObject)) {
            if (useDebugPrint <= 3) view->DrawInfoText();
        }
    }
    // ApplyViewport and setViewport below change both of these. They are put back before
    // DrawRangeFinder, which draws with the caller's settings.
    const SClipWindow savedClip = currentClipWindow();
    const SProjection savedProjection = currentProjection();
    if (CMainWindow* main = GetMainWindow()) main->ApplyViewport(false);

    // Each message is drawn, then counts down; one whose time ran out goes
    // after its last drawing.
    const int32_t lineHeight = gMonoFont ? gMonoFont->lineHeight() : 0;
    const SClipWindow clip = currentClipWindow();
    // The block is placed from the bottom up with one line left free. Three messages of height 12
    // above a bottom of 479 start at 479 - 48 = 431, then 443 and 455, with the oldest on top.
    int32_t y = clip.bottom - lineHeight * (static_cast<int32_t>(mMessages.size()) + 1);
    for (auto it = mMessages.begin(); it != mMessages.end();) {
        if (gMonoFont) gMonoFont->drawCenteredBetween(clip.left, clip.right, y, kWhite, kBlack, it->text.getText());
        // Time runs down even when there is no font to draw with, so messages cannot pile up.
        it->time -= gFrameTime;
        y += lineHeight;
        if (it->time < 0)
            it = mMessages.erase(it);
        else
            ++it;
    }
    // The boxes are placed by the whole frame, not by the main window's part of it.
    setViewport(0, 0, frameWidth() - 1, frameHeight() - 1);
    if (const char* word = StatusWord()) DrawStatusBox(lookupMessage(word));
    DrawMessageBox();
    setClipWindow(savedClip);
    setProjection(savedProjection);
    DrawRangeFinder();
}

void CSituation::DrawMessageBox()
{
    if (!(drawMessageBoxes & 0x1) || !gEventManager || !gSmallFont) return;
    if (!boxPiecesPresent(mMessageBoxPieces)) return;
    const CEvent* shown = nullptr;
    const std::vector<CEvent*>& history = gEventManager->history();
    // Searched from the newest event back, so one box shows the latest event that is addressed to
    // nobody or to the object in view.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (((*it)->flags & kDisplayEventFlag) && (!(*it)->target || (*it)->target == gCameraObject)) {
            shown = *it;
            break;
        }
    }
    if (!shown) return;
    const CPackedBitmap& left = mMessageBoxPieces[kMessageBoxLeft];
    const CPackedBitmap& middle = mMessageBoxPieces[kMessageBoxMiddle];
    const CPackedBitmap& right = mMessageBoxPieces[kMessageBoxRight];
    const int32_t screenW = frameWidth();
    const int32_t y = frameHeight() - left.height() - kBoxMargin;
    // From here w is the text width still to be covered by middle pieces.
    int32_t w = gSmallFont->getTextWidth(shown->text.c_str());
    left.drawRows(kBoxMargin, y);
    int32_t x = kBoxMargin + left.width();
    // Whole pieces are laid until the text is covered: a text 100 wide with pieces of 32 takes
    // four, as w goes 100, 68, 36, 4.
    while (x + w < screenW && w > 0) {
        middle.drawRows(x, y);
        x += middle.width();
        w -= middle.width();
    }
    if (x + right.width() < screenW) {
        right.drawRows(x, y);
        // x moves on only if the right piece was drawn, so it marks the true end of the box for
        // centring the text.
        x += right.width();
    }
    // The colour is shared by the font class, so both cases set it; otherwise a red event would
    // colour the next white one.
    if (shown->flags & kRedEventFlag)
        CBitFont::setTrueColor(255, 0, 0);
    else
        CBitFont::setTrueColor(255, 255, 255);
    // The middle of the box, which runs from the margin to x: an end at 300 gives 155.
    gSmallFont->drawCentered((x + kBoxMargin) / 2, y + 8, kFontTrueColor, kNoShadow, shown->text.c_str());
}

// Built from right to left, so the box keeps its right edge at the margin and grows leftwards with
// the text. Null text draws nothing.
void CSituation::DrawStatusBox(const char* text)
{
    if (!(drawMessageBoxes & 0x2) || !gSmallFont || !text) return;
    if (!boxPiecesPresent(mMessageBoxPieces)) return;
    const CPackedBitmap& left = mMessageBoxPieces[kMessageBoxLeft];
    const CPackedBitmap& middle = mMessageBoxPieces[kMessageBoxMiddle];
    const CPackedBitmap& right = mMessageBoxPieces[kMessageBoxRight];
    const int32_t screenW = frameWidth();
    int32_t w = gSmallFont->getTextWidth(text);
    int32_t x = screenW - right.width() - kBoxMargin;
    const int32_t y = frameHeight() - left.height() - kBoxMargin;
    right.drawRows(x, y);
    while (w > 0) {
        x -= middle.width();
        middle.drawRows(x, y);
        w -= middle.width();
    }
    left.drawRows(x - left.width(), y);
    // The middle between the two outer edges. With a frame 640 wide, x at 500 and a left piece of
    // 16, the box runs from 484 to 630 and the text is centred on 557.
    gSmallFont->drawCentered((screenW + x - left.width() - kBoxMargin) / 2, y + 8, kWhite, kNoShadow, text);
}

// ---------------------------------------------------------------- loading

void CSituation::ShowProgress(int32_t maximum)
{
    mProgressCurrent = 0;
    mProgressMaximum = maximum;
    mProgressStepSize = 3;
    mProgressVisible = 1;
    // DrawProgressFrame never lets the gauge go back, so a new run has to reset this.
    mLastGaugeFrame = 0;
    const SLoadingLayout& layout = loadingLayout();
    if (!mLoadingPicture) {
        auto* picture = new CPackedBitmap;
        try {
            picture->loadPBM(layout.picture, true);
        } catch (const VRK_BasicException& error) {
            // The emptied picture is still kept, so the pointer is set and a later ShowProgress
            // does not try the file again until DeleteLoadingArt has run. Drawing skips it by
            // isEmpty.
            picture->free();
            tellMissingArt(error.getMessage());
        }
        mLoadingPicture = picture;
    }
    if (!mLoadingGauge) {
        auto* gauge = new CPackedBitmapSet;
        try {
            gauge->load(layout.gauge, true, 1);
        } catch (const VRK_BasicException& error) {
            // A set that failed while loading may be half filled, so it is replaced by a new one.
            delete gauge;
            gauge = new CPackedBitmapSet;
            tellMissingArt(error.getMessage());
        }
        mLoadingGauge = gauge;
    }
}

void CSituation::UpdateProgress(const char* text)
{
    // The test of the maximum also protects the division in DrawProgressFrame.
    if (!mProgressVisible || mProgressMaximum <= 0) return;
    // Only a text counts as a step; null or an empty text redraws the screen with the old text and
    // count.
    if (text && *text) {
        // A text longer than the buffer is cut and still terminated.
        std::snprintf(mProgressText, sizeof mProgressText, "%s", text);
        ++mProgressCurrent;
        // Steps beyond the maximum are not drawn. Their text is already stored and appears with
        // the next redraw.
        if (mProgressCurrent > mProgressMaximum) {
            mProgressCurrent = mProgressMaximum;
            return;
        }
    }
    DrawProgressFrame();
}

void CSituation::DrawProgressFrame()
{
    const SClipWindow savedClip = currentClipWindow();
    const SProjection savedProjection = currentProjection();
    setViewport(0, 0, frameWidth() - 1, frameHeight() - 1);
    lockFrameBuffer();
    const SLoadingLayout& layout = loadingLayout();
    if (mLoadingPicture && !mLoadingPicture->isEmpty()) mLoadingPicture->drawRows(0, 0);
    const int32_t frames = mLoadingGauge ? mLoadingGauge->numBitmaps() : 0;
    if (frames > 0) {
        // Scaled to the last frame's index: step 5 of 20 with 11 frames gives 5 * 10 / 20 = 2. The
        // wide type keeps the product from overflowing.
        const int64_t wanted = static_cast<int64_t>(mProgressCurrent) * (frames - 1) / mProgressMaximum;
        // The larger of the wanted and the last frame is taken, so the gauge only stands still or
        // advances, and the clamp keeps the index inside the set.
        const int32_t index = std::clamp<int32_t>(
            std::max<int32_t>(static_cast<int32_t>(wanted), mLastGaugeFrame), 0, frames - 1);
        if (CPackedBitmap* frame = mLoadingGauge->getBitmap(index); frame && !frame->isEmpty())
            frame->drawRows(layout.gaugeX, layout.gaugeY);
        mLastGaugeFrame = index;
    }
    if (mProgressText[0] && gTallThinFont)
        gTallThinFont->drawCentered(layout.textX, layout.textY, kWhite, kNoShadow, mProgressText);
    // Drawing is finished and the buffer unlocked before showFrame puts it on the screen.
    unlockFrameBuffer();
    setClipWindow(savedClip);
    setProjection(savedProjection);
    // The loading screen shows outside the frame loop: it is put on the
    // screen at once.
    showFrame();
}

void CSituation::DeleteLoadingArt()
{
    delete mLoadingPicture;
    // Nulled so that drawing skips the picture and the next ShowProgress loads it anew; calling
    // this twice does no harm.
    mLoadingPicture = nullptr;
    delete mLoadingGauge;
    mLoadingGauge = nullptr;
}

void CSituation::HideProgress()
{
    mProgressVisible = 0;
    DeleteLoadingArt();
}

// Answers 1 only if the mode changed, and by then the world's bitmaps have been reloaded.
// ReinitDisplay relies on that to avoid doing it twice.
int CSituation::SetColourMode(int32_t mode)
{
    if ((mState != 1 && mState != 2) || mode == mColourMode) return 0;
    mColourMode = mode;
    freeGlobalFonts();
    try {
        loadGlobalFonts();
    } catch (const VRK_BasicException& error) {
        // A failed font load does not stop the change of mode; the notice is then drawn only if
        // its font exists.
        tellMissingArt(error.getMessage());
    }
    const char* notice = lookupMessage(
        mode == 0 ? "Please wait...remapping to 256 colors." : "Please wait...remapping to hi-color mode.");
    lockFrameBuffer();
    setViewport(0, 0, frameWidth() - 1, frameHeight() - 1);
    fillRect(0, 0, frameWidth() - 1, frameHeight() - 1, 0);
    if (gTallThinFont) gTallThinFont->drawCentered(frameWidth() / 2, frameHeight() / 2, kWhite, kNoShadow, notice);
    unlockFrameBuffer();
    // The notice has to be on the screen before the walk below, since reloading each object's
    // bitmaps is the wait it announces.
    showFrame();
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) object->ReloadBitmaps();
    return 1;
}
