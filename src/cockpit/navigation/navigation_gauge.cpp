/*
 * Draws a course indicator and lets the mouse or keys change its course, and switches the keyboard
 * focus between two such gauges. The panel file names the art, the OBS group and the source;
 * EndRead looks up the art, RequestData finds the source, and ReceiveMessage follows later changes
 * of both course and source. Each draw computes a fresh indication for mSource and picks needle
 * frames and flags from it. The knob steps a GPS receiver's course directly and any other course
 * by messages to the OBS receiver. CNavGaugeGroup gives the focus to one of its two gauges when a
 * two-key sequence is typed.
 */
#include "cockpit/navigation/navigation_gauge.h"

#include <cstdio>

#include "avionics/radio/radio.h"
#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/gauges/gauge_panel.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "gps/radio/kln89_radio.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_manager.h"
#include "sim/situation.h"

using namespace nav_gauges;

namespace {

// The selector bit: 'fcs_' was read.
constexpr int32_t kHasSelector = 1;
// The needle bits: a localizer, a glide-slope needle is named.
constexpr int32_t kHasLocalizer = 1;
// Separate bits, so a gauge may have either needle, both or neither; EndRead sets them from the
// names.
constexpr int32_t kHasGlide = 2;

} // namespace

// ---------------------------------------------------------------- CNavigationGauge

CNavigationGauge::CNavigationGauge()
{
    mObsMessage.SetSender(this);
    mSelectorMessage.SetSender(this);
    // The keys act only while the gauge holds the focus; a key command
    // without a key binds nothing.
    if (int32_t* cell = gKeyManager.FindCellById(STag('ival'))) {
        mFocusManager->AddBinding(cell, nullptr, 0, 0);
        // The binding's address is kept because TakeFocusKey recognises a key by comparing
        // addresses.
        mIncreaseBinding = mFocusManager->FindBinding(cell);
    }
    if (int32_t* cell = gKeyManager.FindCellById(STag('dval'))) {
        mFocusManager->AddBinding(cell, nullptr, 0, 0);
        mDecreaseBinding = mFocusManager->FindBinding(cell);
    }
}

CNavigationGauge::~CNavigationGauge() = default;

int CNavigationGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'comp':
        mCard = readSharedNeedle(stream);
        return kTagHandled;
    case 'ctag':
        stream.ReadTagValue(mCardTag);
        return kTagHandled;
    case 'ltag':
        stream.ReadTagValue(mLocalizer.tag);
        return kTagHandled;
    case 'gtag':
        stream.ReadTagValue(mGlide.tag);
        return kTagHandled;
    case 'lndl':
    case 'gndl': {
        SNeedleArt& needle = tag == 'lndl' ? mLocalizer : mGlide;
        ReadSafeName(stream, needle.name, "needle");
        needle.x = ReadCoordinate(stream);
        needle.y = ReadCoordinate(stream);
        return kTagHandled;
    }
    case 'wtab':
        ReadSafeName(stream, mWarning.name, "flag");
        return kTagHandled;
    case 'ttab':
        ReadSafeName(stream, mTo.name, "flag");
        return kTagHandled;
    case 'ftab':
        ReadSafeName(stream, mFrom.name, "flag");
        return kTagHandled;
    case 'gspl':
        mGlideFlagX = ReadCoordinate(stream);
        mGlideFlagY = ReadCoordinate(stream);
        return kTagHandled;
    case 'ntpl':
        mNavFlagX = ReadCoordinate(stream);
        mNavFlagY = ReadCoordinate(stream);
        return kTagHandled;
    case 'obs_':
        // The values follow each other in the stream in this order: name, left, top, right,
        // bottom, group. The rectangle is still relative to the gauge here; EndRead moves it.
        ReadSafeName(stream, mKnobName, "knob");
        mKnobLeft = ReadCoordinate(stream);
        mKnobTop = ReadCoordinate(stream);
        mKnobRight = ReadCoordinate(stream);
        mKnobBottom = ReadCoordinate(stream);
        stream.ReadTagValue(mObsGroup);
        return kTagHandled;
    case 'radi':
        // This fixed radio is used when there is no selector or when no receiver answers it.
        stream.ReadTagValue(mRadioTag);
        stream.ReadInt(mRadioNumber);
        return kTagHandled;
    case 'fcs_':
        ReadMessage(stream, &mSelectorMessage);
        mSelectorFlags |= kHasSelector;
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CNavigationGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    mNeedleFlags = 0;
    // The bits follow the names, not the art found. A needle whose set is missing keeps its bit,
    // and DrawNeedleFrame then finds no frames and draws nothing.
    if (mLocalizer.name.getLength() > 0) mNeedleFlags |= kHasLocalizer;
    if (mGlide.name.getLength() > 0) mNeedleFlags |= kHasGlide;
    mLocalizer.set = sharedSet(mLocalizer.name);
    mGlide.set = sharedSet(mGlide.name);
    for (SFlagArt* flag : { &mWarning, &mTo, &mFrom }) flag->bitmap = sharedBitmap(flag->name);
    mKnobSet = sharedSet(mKnobName);
    // The knob is pressed in panel coordinates, with or without its art.
    mKnobLeft += mX;
    // With the gauge at x 200, a right edge read as 30 becomes 230. The corners are added to in
    // place, so this must run once for each reading of the rectangle; a second run would shift it
    // again.
    mKnobRight += mX;
    mKnobTop += mY;
    mKnobBottom += mY;
    return result;
}

void CNavigationGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const VRKStr* name : { &mLocalizer.name, &mGlide.name, &mWarning.name, &mTo.name, &mFrom.name, &mKnobName })
        addNamedArt(*name, files);
    if (mCard) mCard->CollectArtFiles(files);
}

void CNavigationGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The level is read back from the base and not taken from the argument. The card is not set
    // here but at each draw.
    const float level = GetBrightness();
    for (CPackedBitmapSet* set : { mLocalizer.set, mGlide.set })
        if (set) set->setBrightness(level);
    for (const SFlagArt* flag : { &mWarning, &mTo, &mFrom })
        if (flag->bitmap) flag->bitmap->setBrightness(level);
    if (mKnobSet) mKnobSet->setBrightness(brightness);
}

// ---------------------------------------------------------------- source and course

void CNavigationGauge::RequestData()
{
    // The datum and the user fields are filled in before the broadcast because they travel with
    // it.
    mObsMessage.SetInt(0);
    mObsMessage.SetUser(EventMessage::DATATAG, static_cast<int32_t>('obs_'));
    mObsMessage.SetUser(EventMessage::HARDWARE, kObsHardware);
    mObsMessage.Broadcast('getd', static_cast<int32_t>(mObsGroup.getCode()), 0);
    // Without a receiver the old course stays.
    if (mObsMessage.GetReceiver()) mCourse = messageInt(mObsMessage);
    const bool selector = (mSelectorFlags & kHasSelector) != 0;
    if (selector) mSelectorMessage.Broadcast('getd');
    // Once a selector has answered, its number decides alone: one that stands for no source gives
    // null, and the fixed radio is not tried.
    if (selector && mSelectorMessage.GetReceiver())
        mSource = navigationSource(mOwner, messageInt(mSelectorMessage));
    else
        mSource = findRadio(mOwner, mRadioTag, mRadioNumber);
}

int CNavigationGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id == 'chan' && message) {
        // News from the OBS group carries the new course itself. Anything else counts only if its
        // data tag is the selector's and its sender is the receiver that answered the selector
        // request.
        if (group == static_cast<int32_t>(mObsGroup.getCode())) {
            mCourse = messageInt(*message);
        } else if ((mSelectorFlags & kHasSelector) &&
            message->GetUser(EventMessage::DATATAG) == mSelectorMessage.GetUser(EventMessage::DATATAG) &&
            mSelectorMessage.GetReceiver() && message->GetSender() == mSelectorMessage.GetReceiver()) {
            // The selector is asked again, and the source comes from its answer, not from the
            // datum of the message that came in.
            mSelectorMessage.Send('getd');
            CRadio* next = navigationSource(mOwner, messageInt(mSelectorMessage));
            // News that leaves the source as it was must not hand a course over, or it would
            // overwrite the OBS or the GPS course.
            if (next != mSource) {
                CKLN89GPSRadio* oldGps = asGps(mSource);
                CKLN89GPSRadio* newGps = asGps(next);
                if (oldGps && mObsMessage.GetReceiver()) {
                    // The OBS takes over the course the GPS was flying.
                    mObsMessage.SetInt(oldGps->getObsCourse());
                    // SendObsStep leaves 'incr' or 'decr' as the action of this same message; 0
                    // replaces it before the course is sent as a value.
                    mObsMessage.SetAction(0);
                    mObsMessage.Send('setd', static_cast<int32_t>(mObsGroup.getCode()), 0);
                } else if (newGps && mObsMessage.GetReceiver()) {
                    // From a radio to a GPS the course goes the other way, taken from the last
                    // datum of the OBS message. Between two GPS receivers the branch above runs
                    // instead.
                    newGps->setObsCourse(messageInt(mObsMessage));
                }
                mSource = next;
            }
        }
    }
    return CBitmapGauge::ReceiveMessage(id, group, message);
}

// ---------------------------------------------------------------- drawing

int32_t CNavigationGauge::DeviationFrame(int32_t frames, double deviation)
{
    // With 21 frames, last is 20 and centre 10: a deviation of 0 gives frame 10, 0.5 gives 15, -1
    // gives 0, and 1.5 would give 25 and is held at 20. With 20 frames the centre is 9, and a
    // deviation of 1 gives 18. No frames give -1.
    const int32_t last = frames - 1;
    if (last < 0) return -1;
    const int32_t centre = last / 2;
    const int32_t frame = TruncateToInt32(centre + centre * deviation);
    return frame < 0 ? 0 : (frame > last ? last : frame);
}

void CNavigationGauge::DrawFlag(const SFlagArt& flag, int32_t x, int32_t y) { drawBitmap(flag.bitmap, x, y); }

void CNavigationGauge::DrawNeedleFrame(const SNeedleArt& needle, double deviation, int32_t originX, int32_t originY,
    int32_t& shown)
{
    const int32_t frame = DeviationFrame(frameCount(needle.set), deviation);
    // Stored before the test, so the caller's record says -1 when there was nothing to draw.
    shown = frame;
    if (frame < 0) return;
    // The source is cut to the gauge's width and height, so larger art is not drawn in full.
    drawFrameRegion(needle.set, frame, originX + needle.x, originY + needle.y, mWidth - 1, mHeight - 1);
}

void CNavigationGauge::DrawNeedles()
{
    const int32_t originX = mX + mDrawOffsetX;
    const int32_t originY = mY + mDrawOffsetY;
    // Starting from the defaults keeps the last draw's values from lingering. Where nothing is
    // computed, toFrom stays -1 and navFlag 1, which brings up the warning flag below, and both
    // needles stand at the centre.
    mIndication = SNavIndication();
    mShownNavFlag = 0;
    mShownLocalizer = -1;
    mShownGlide = -1;
    bool flagsDue = true;
    if (CKLN89GPSRadio* gps = asGps(mSource)) {
        // A receiver that is off keeps the last course on the card and leaves the indication at
        // its defaults.
        if (gps->IsPowered()) {
            mCourse = gps->getObsCourse();
            if (gpsShowsCourse(*gps)) gpsIndication(mOwner, *gps, mCourse, mIndication);
        }
    } else if (mSource) {
        if (mObsMessage.GetReceiver()) {
            // The OBS is asked at each draw, so the course is current even if no change message
            // came.
            mObsMessage.Send('getd');
            mCourse = messageInt(mObsMessage);
        }
        radioIndication(mOwner, *mSource, mCourse, mIndication);
    } else {
        DrawFlag(mWarning, originX + mNavFlagX, originY + mNavFlagY);
        mShownNavFlag = 'warn';
        // The warning is already drawn, so the choice of flag below is skipped.
        flagsDue = false;
    }
    if (flagsDue) {
        // TO, FROM and the warning share one place, so at most one of them is drawn. A localizer
        // (toFrom 2) matches no branch and shows none, whatever its navFlag.
        const SFlagArt* flag = nullptr;
        if (mIndication.toFrom == 1) {
            flag = &mTo;
            mShownNavFlag = 'to__';
        } else if (mIndication.toFrom == 0) {
            flag = &mFrom;
            mShownNavFlag = 'from';
        } else if (mIndication.toFrom == -1 && mIndication.navFlag > 0) {
            flag = &mWarning;
            mShownNavFlag = 'warn';
        }
        if (flag) DrawFlag(*flag, originX + mNavFlagX, originY + mNavFlagY);
    }
    // The glide warning uses the same art at its own place, and only on a gauge with a glide
    // needle. gpsIndication never writes glideFlag, so with a GPS source it stays 1 and the flag
    // shows.
    if (mIndication.glideFlag != 0 && (mNeedleFlags & kHasGlide))
        DrawFlag(mWarning, originX + mGlideFlagX, originY + mGlideFlagY);
    if (mNeedleFlags & kHasLocalizer)
        DrawNeedleFrame(mLocalizer, mIndication.courseDeviation, originX, originY, mShownLocalizer);
    if (mNeedleFlags & kHasGlide) DrawNeedleFrame(mGlide, mIndication.glideDeviation, originX, originY, mShownGlide);
    if (mCard) {
        // The card gets its brightness here, just before it is drawn at the gauge's centre with
        // the course as its angle.
        mCard->SetBrightness(GetBrightness());
        mCard->Draw(originX + mCentreX, originY + mCentreY, mCourse);
    }
}

void CNavigationGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    // mX and mY are not added here as they are for the needles, because EndRead has already put
    // them into the knob's rectangle.
    if (frameCount(mKnobSet) > 0) drawFrame(mKnobSet, mKnobFrame, mKnobLeft + mDrawOffsetX, mKnobTop + mDrawOffsetY);
}

void CNavigationGauge::ShowHelp(int32_t, int32_t)
{
    char line[64];
    std::snprintf(line, sizeof line, "%d%c (%s)", mCourse, kHelpDegreeSign, lookupMessage("OBS"));
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- knob and keys

bool CNavigationGauge::InKnob(int32_t x, int32_t y) const
{
    // All four edges belong to the knob: left 210 and right 229 make 20 columns.
    return x >= mKnobLeft && x <= mKnobRight && y >= mKnobTop && y <= mKnobBottom;
}

int CNavigationGauge::MouseOver(int32_t x, int32_t y)
{
    if (!InKnob(x, y)) return 0;
    if (mCursor && gSituation) gSituation->ChooseCursor(mCursor, this);
    return 1;
}

int CNavigationGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!InKnob(x, y)) return 0;
    // The press itself turns nothing. It starts the 8192 wait, and the first step comes from
    // MouseHeld once its polls have used that up.
    mRepeat.Press();
    capture = this;
    return 1;
}

int CNavigationGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Off the knob the repeat is not polled, so its timer stands still until the pointer comes
    // back.
    if (!InKnob(x, y)) return 1;
    const int32_t step = mRepeat.Poll(gFrameTime);
    // With bit 2 of the buttons set the course goes up, otherwise down.
    if (step > 0) TurnKnob((buttons & 2) != 0, step);
    return 1;
}

void CNavigationGauge::SendObsStep(int32_t action)
{
    // The action gives the direction of the step, and the datum is left as it is. It stays in the
    // message until the next SetAction.
    mObsMessage.SetAction(action);
    mObsMessage.Send('setd', static_cast<int32_t>(mObsGroup.getCode()), 0);
}

void CNavigationGauge::StepKnobFrame(bool forward)
{
    const int32_t frames = frameCount(mKnobSet);
    if (frames <= 0) return;
    // The frames run in a ring: with 4 of them, 3 goes forward to 0 and 0 goes back to 3.
    if (forward) mKnobFrame = mKnobFrame + 1 >= frames ? 0 : mKnobFrame + 1;
    else mKnobFrame = mKnobFrame - 1 < 0 ? frames - 1 : mKnobFrame - 1;
}

void CNavigationGauge::TurnKnob(bool up, int32_t step)
{
    if (CKLN89GPSRadio* gps = asGps(mSource)) {
        // A GPS course takes the whole step at once and stops at the turn of the circle: 358 up by
        // 3 gives 0.
        gps->setObsCourse(steppedGpsCourse(gps->getObsCourse(), up ? step : -step));
    } else if (mObsMessage.GetReceiver()) {
        // The OBS gets one message for each unit of the step, so a step of 12 sends 12.
        for (int32_t i = 0; i < step; ++i) SendObsStep(up ? 'incr' : 'decr');
    }
    // The knob's picture moves by one frame whatever the size of the step, even if no receiver
    // took it.
    StepKnobFrame(up);
}

void CNavigationGauge::IncreaseCourse()
{
    // One key press sends kKeySteps separate steps but turns the knob's picture by a single frame.
    if (mObsMessage.GetReceiver())
        for (int32_t i = 0; i < kKeySteps; ++i) SendObsStep('incr');
    StepKnobFrame(true);
}

void CNavigationGauge::DecreaseCourse()
{
    if (mObsMessage.GetReceiver())
        for (int32_t i = 0; i < kKeySteps; ++i) SendObsStep('decr');
    StepKnobFrame(false);
}

bool CNavigationGauge::TakeFocusKey(const CControlEvent& binding)
{
    // Compared by address, not by key code. False tells the two Invoke methods to pass the binding
    // on to the base.
    if (&binding == mIncreaseBinding) IncreaseCourse();
    else if (&binding == mDecreaseBinding) DecreaseCourse();
    else return false;
    return true;
}

int CNavigationGauge::InvokeBinding(CControlEvent& binding)
{
    return TakeFocusKey(binding) ? 1 : CBitmapGauge::InvokeBinding(binding);
}

int CNavigationGauge::InvokeBindingValue(CControlEvent& binding, int32_t value)
{
    return TakeFocusKey(binding) ? 1 : CBitmapGauge::InvokeBindingValue(binding, value);
}

// ---------------------------------------------------------------- CNavGaugeGroup

CNavGaugeGroup::CNavGaugeGroup()
{
    // "Select OBS" as its key is bound when the group is made, then the key
    // 1 or 2 of the main keyboard (codes 2 and 3).
    const int32_t* cell = gKeyManager.FindCellById(STag('aobs'));
    // Without the command's cell the first code of both sequences is 0.
    const int32_t command = cell ? *cell : 0;
    const int32_t keys[2] = { 2, 3 };
    for (size_t i = 0; i < mSequences.size(); ++i) {
        const int32_t codes[2] = { command, keys[i] };
        mSequences[i].SetId(STag('aobs'));
        // The sequence belongs to the input group of its command's key.
        mSequences[i].SetModifiers((command >> 16) & kInputGroupBits);
        mSequences[i].SetSequence(2, codes);
        // The manager gets the sequence's address, and SequenceOf later finds the sequence by it,
        // so mSequences must stay in place while the bindings exist.
        mKeyManager->AddSequenceKeyBinding(&mSequences[i], nullptr);
    }
}

CNavGaugeGroup::~CNavGaugeGroup()
{
    // The bindings name the sequences, which go before the base's managers.
    mKeyManager->SetActive(false);
    mKeyManager->RemoveAllBindings();
}

int CNavGaugeGroup::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'nav1':
        stream.ReadTagValue(mFirstId);
        return kTagHandled;
    case 'nav2':
        stream.ReadTagValue(mSecondId);
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

void CNavGaugeGroup::Update()
{
    // The gauges are looked up by id at every update. A cockpit that is missing or of another type
    // leaves both null, and SelectGauge then does nothing for them.
    auto* cockpit = dynamic_cast<CCockpit*>(mCockpit);
    mFirst = cockpit ? cockpit->FindGauge(mFirstId) : nullptr;
    mSecond = cockpit ? cockpit->FindGauge(mSecondId) : nullptr;
    CGauge::Update();
}

CKeySequence* CNavGaugeGroup::SequenceOf(const CControlEvent& binding)
{
    for (CKeySequence& sequence : mSequences)
        if (binding.key == &sequence) return &sequence;
    return nullptr;
}

int CNavGaugeGroup::InvokeBinding(CControlEvent& binding)
{
    CKeySequence* sequence = SequenceOf(binding);
    if (!sequence) return CGauge::InvokeBinding(binding);
    SelectGauge(*sequence);
    return 1;
}

int CNavGaugeGroup::InvokeBindingValue(CControlEvent& binding, int32_t value)
{
    CKeySequence* sequence = SequenceOf(binding);
    // A binding that is not one of the two sequences goes to the base with its value; for the
    // sequences the value is ignored.
    if (!sequence) return CGauge::InvokeBindingValue(binding, value);
    SelectGauge(*sequence);
    return 1;
}

void CNavGaugeGroup::SelectGauge(CKeySequence& sequence)
{
    // The cell is read again here instead of being kept from the constructor, so the key cleared
    // is the one bound now; 0 means no key and is skipped.
    if (const int32_t* cell = gKeyManager.FindCellById(STag('aobs')); cell && *cell != 0)
        mKeyManager->ClearKey(*cell);
    // An empty sequence has no last code, and the index below would fall outside it.
    if (sequence.GetCount() < 1) return;
    // The last code tells the gauges apart, as both sequences begin with the same command: 2 picks
    // the first and 3 the second.
    const int32_t key = sequence.GetCodes()[sequence.GetCount() - 1] & 0xFFFF;
    CGauge* chosen = key == 2 ? mFirst : (key == 3 ? mSecond : nullptr);
    if (!chosen) return;
    // The release has to come before TakeFocus, or it would take the focus from the chosen gauge
    // again. If no gauge was found, the return above leaves the present focus alone.
    if (mCockpit) mCockpit->ReleaseAllFocus();
    chosen->TakeFocus();
}
