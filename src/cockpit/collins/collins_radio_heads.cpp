/*
 * Runs two cockpit radio heads: a tuning unit that shows and tunes the comm, nav, ADF, transponder
 * and DME sets, and an HF radio head. Both are built from click areas found by tag: reading fills
 * their rectangles, the end of reading moves them to the gauge's position, and the mouse code and
 * the drawing then share them. The tuning unit takes its page and selected line from a separate
 * unit object and acts on an "own" set of radios picked by side. On both heads a press on a digit
 * area only records it, and the held-mouse call does the stepping on a timer. Pointer moves leave
 * hover marks that the next drawing of the digits turns into a highlight.
 */
#include "cockpit/collins/collins_radio_heads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "avionics/collins/collins_rtu.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/dme_panel.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/transponder.h"
#include "cockpit/radios/generic_radio_gauge.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "shell/startup/global_fonts.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The order is fixed by the index constants below: 0 to 4 are the text lines, 5 to 9 the line
// keys, 10 to 17 the other labelled keys and 18 to 32 the digit groups. A new id has to go in the
// right range and the constants have to move with it.
constexpr uint32_t kMainIds[CCollinsRTUGauge::kMainAreaCount] = {
    'lin1', 'lin2', 'lin3', 'lin4', 'lin5', 'btn1', 'btn2', 'btn3', 'btn4', 'btn5', 'atci', 'atcs', 'dmeh', '1/2_',
    'coms', 'adft', 'tune', 'brt_', 'cmaw', 'cmaf', 'cmsw', 'cmsf', 'nvaw', 'nvaf', 'adf1', 'adf2', 'adf3', 'adf4',
    'adf5', 'xpd1', 'xpd2', 'xpd3', 'xpd4'};
constexpr int kFirstLine = 0;
constexpr int kFirstKey = 5;
// The keys with a cursor and help text, in the order they are tested.
constexpr int kFirstLabelled = 5;
// 5 + 13 = 18, so the labelled keys end just where the digit groups begin.
constexpr int kLabelledCount = 13;
// The main page's digit groups.
constexpr int kFirstDigitArea = 18;
constexpr int kDigitAreaCount = 15;
// The main page has the most digit areas, 15 against 4 or 5 on the others, so an array of this
// size holds what PageAreas writes for any mode.
constexpr int kMaxPageAreas = kDigitAreaCount;

// Each page's digit areas: their ids and the main areas they copy.
struct SPageLayout {
    // Entry i of ids is placed where the main area named by entry i of from lies. Entries past
    // count are zero and are not read.
    uint32_t ids[5];
    uint32_t from[5];
    int count;
};
// Index 0 is the page of mode 1: comm, nav, ADF and transponder are modes 1 to 4, and mode 0 is
// the main page, which uses its own areas directly.
constexpr SPageLayout kPageLayouts[CCollinsRTUGauge::kPageCount] = {
    {{'cmaw', 'cmaf', 'cmsw', 'cmsf'}, {'cmaw', 'cmaf', 'cmsw', 'cmsf'}, 4},
    // Line 2 shows the standby frequency, line 3 the active one.
    {{'nvaw', 'nvaf', 'nvsw', 'nvsf'}, {'nvaw', 'nvaf', 'cmsw', 'cmsf'}, 4},
    {{'adf1', 'adf2', 'adf3', 'adf4', 'adf5'}, {'adf1', 'adf2', 'adf3', 'adf4', 'adf5'}, 5},
    {{'xpd1', 'xpd2', 'xpd3', 'xpd4'}, {'xpd1', 'xpd2', 'xpd3', 'xpd4'}, 4},
};

// Scales one colour component by the brightness and cuts off the fraction: 180 at 0.5 gives 90.
int rtuComponent(int32_t component, float brightness)
{
    // The brightness is held in 0 to 1; the product stays a colour.
    const float value = static_cast<float>(component) * brightness;
    // Written as a negated test so that a brightness that is not a number also gives 0 instead of
    // reaching the integer conversion.
    if (!(value > 0.0f)) return 0;
    return value >= 255.0f ? 255 : static_cast<int>(value);
}

// The owner's radio of a kind and unit when it is of the class.
template <class T> T* ownerRadioOf(const CVehicle* vehicle, uint32_t kind, int32_t unit)
{
    // With no vehicle, or when the radio found is of another class, the result is null, and the
    // callers treat that as a set that is not fitted.
    if (!vehicle) return nullptr;
    return dynamic_cast<T*>(static_cast<CRadio*>(vehicle->GetRadio(static_cast<int32_t>(kind), unit)));
}

// The receiver of a request that was given, sent as a 'getd'; null when it
// was not given or nothing answered.
CEventHandler* requestAnswer(EventMessage& request)
{
    // A request left out of the gauge's description is never broadcast, so its partner stays null.
    if (!request.IsFromDescription()) return nullptr;
    request.Broadcast('getd', request.GetGroup(), request.GetSystem());
    return request.WasHandled() ? request.GetReceiver() : nullptr;
}

} // namespace

// ================================================================ tuning unit

CCollinsRTUGauge::CCollinsRTUGauge()
    : mUnitRequest(this)
    , mCrossRequest(this)
    , mDME1Request(this)
    , mDME2Request(this)
{
    // The tags are set before anything is read, because ReadTag finds an area by comparing its tag
    // with the one in the stream.
    for (int i = 0; i < kMainAreaCount; ++i) mAreas[static_cast<size_t>(i)] = CClickArea(STag(kMainIds[i]));
    for (int page = 0; page < kPageCount; ++page) {
        const SPageLayout& layout = kPageLayouts[page];
        mPageSizes[static_cast<size_t>(page)] = layout.count;
        for (int i = 0; i < layout.count; ++i)
            mPages[static_cast<size_t>(page)][static_cast<size_t>(i)] = CClickArea(STag(layout.ids[i]));
    }
}

CCollinsRTUGauge::~CCollinsRTUGauge() = default;

// A linear search of the main areas alone. The nav page's 'nvsw' and 'nvsf' are not among them, so
// they give null here and must be looked up with GetPageArea.
CClickArea* CCollinsRTUGauge::GetArea(STag id) const
{
    for (const CClickArea& area : mAreas)
        if (area.GetTag() == id) return const_cast<CClickArea*>(&area);
    return nullptr;
}

CClickArea* CCollinsRTUGauge::GetPageArea(int page, STag id) const
{
    // Pages count from 1, as the unit's modes do, so page 1 is stored at index 0. Page 0, the main
    // page, gives null.
    if (page < 1 || page > kPageCount) return nullptr;
    const auto& areas = mPages[static_cast<size_t>(page - 1)];
    for (int i = 0; i < mPageSizes[static_cast<size_t>(page - 1)]; ++i)
        if (areas[static_cast<size_t>(i)].GetTag() == id) return const_cast<CClickArea*>(&areas[static_cast<size_t>(i)]);
    return nullptr;
}

// Reads the name and then the position, in that order. The bitmap itself is loaded in EndRead.
void CCollinsRTUGauge::ReadPicture(CStream& stream, SPicture& picture)
{
    ReadSafeName(stream, picture.name, "picture");
    picture.x = ReadCoordinate(stream);
    picture.y = ReadCoordinate(stream);
}

int CCollinsRTUGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'rtu_': ReadMessage(stream, &mUnitRequest); return kTagHandled;
    case 'xrtu': ReadMessage(stream, &mCrossRequest); return kTagHandled;
    case 'dme1': ReadMessage(stream, &mDME1Request); return kTagHandled;
    case 'dme2': ReadMessage(stream, &mDME2Request); return kTagHandled;
    case 'dmeH': ReadPicture(stream, mDMEHold); return kTagHandled;
    case 'repl': ReadPicture(stream, mReply); return kTagHandled;
    // Both colours are three integers, read as red, green and blue and scaled by the brightness
    // when text is drawn.
    case 'nrgb':
    case 'hrgb': {
        int32_t* colour = tag == 'nrgb' ? mNormal : mHighlight;
        for (int i = 0; i < 3; ++i) stream.ReadInt(colour[i]);
        return kTagHandled;
    }
    case 'side': stream.ReadInt(mSide); return kTagHandled;
    default: break;
    }
    // Any of the 33 main ids is accepted here, digit groups included. The page areas cannot be
    // read from the stream, since EndRead derives them.
    if (CClickArea* area = GetArea(tag)) {
        area->ReadObject(stream, true);
        return kTagHandled;
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CCollinsRTUGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The main areas get their offset first, as the page areas are copied from them in the next
    // loop. Copying has to wait until all tags are read, because the areas may come in any order.
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    for (int page = 0; page < kPageCount; ++page) {
        const SPageLayout& layout = kPageLayouts[page];
        for (int i = 0; i < layout.count; ++i) {
            if (const CClickArea* from = GetArea(STag(layout.from[i])))
                mPages[static_cast<size_t>(page)][static_cast<size_t>(i)].CopyFrom(*from);
        }
    }
    LoadPicture(mDMEHold.bitmap, mDMEHold.name);
    LoadPicture(mReply.bitmap, mReply.name);
    return result;
}

void CCollinsRTUGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mDMEHold.name.getLength() > 0) addArtFiles(mDMEHold.name.getText(), files);
    if (mReply.name.getLength() > 0) addArtFiles(mReply.name.getText(), files);
}

void CCollinsRTUGauge::ChooseOwnSet()
{
    // Side 1 uses index 0 and any other value index 1, so a bad side in the file still gives a
    // valid index. All five own pointers are replaced together, including one that line key 5 had
    // switched to the other set.
    const size_t own = mSide == 1 ? 0 : 1;
    mOwnComm = mComm[own];
    mOwnNav = mNav[own];
    mOwnTransponder = mTransponder[own];
    mOwnADF = mADF[own];
    mOwnDME = mDME[own];
}

void CCollinsRTUGauge::Update()
{
    CGauge::Update();
    const CVehicle* vehicle = gaugeVehicle(mOwner);
    // Units count from 1 and the arrays from 0. A radio no longer found becomes null here, so the
    // pointers follow what the vehicle has now.
    for (int32_t unit = 1; unit <= 2; ++unit) {
        const size_t i = static_cast<size_t>(unit - 1);
        mComm[i] = ownerRadioOf<CCommRadio>(vehicle, CRadio::kComm, unit);
        mNav[i] = ownerRadioOf<CNavRadio>(vehicle, CRadio::kNav, unit);
        mTransponder[i] = ownerRadioOf<CTransponder>(vehicle, CRadio::kTransponder, unit);
        mADF[i] = ownerRadioOf<CAutoDirectionFinder>(vehicle, CRadio::kDirectionFinder, unit);
    }
    // The own pointers are copies of array entries, so they must be chosen again whenever the
    // arrays are refilled.
    ChooseOwnSet();
}

void CCollinsRTUGauge::RequestData()
{
    CGauge::RequestData();
    // An answer of the wrong class is treated like no answer. Without the unit the gauge draws
    // nothing and ignores clicks.
    mUnit = dynamic_cast<CCollinsRTU*>(requestAnswer(mUnitRequest));
    mCrossUnit = dynamic_cast<CCollinsRTU*>(requestAnswer(mCrossRequest));
    mDME[0] = dynamic_cast<CDMEPanel*>(requestAnswer(mDME1Request));
    mDME[1] = dynamic_cast<CDMEPanel*>(requestAnswer(mDME2Request));
    ChooseOwnSet();
}

void CCollinsRTUGauge::ShowHelp(int32_t x, int32_t y)
{
    for (int i = kFirstLabelled; i < kFirstLabelled + kLabelledCount; ++i)
        if (ShowHelpOf(mAreas[static_cast<size_t>(i)], x, y)) return;
    CGauge::ShowHelp(x, y);
}

// Fills out with the digit areas that the mouse can reach in a mode and returns how many. The
// caller's array must hold kMaxPageAreas pointers; an unknown mode writes nothing and returns 0.
int CCollinsRTUGauge::PageAreas(int32_t mode, CClickArea** out) const
{
    if (mode == 0) {
        for (int i = 0; i < kDigitAreaCount; ++i)
            out[i] = const_cast<CClickArea*>(&mAreas[static_cast<size_t>(kFirstDigitArea + i)]);
        return kDigitAreaCount;
    }
    if (mode < 1 || mode > kPageCount) return 0;
    const size_t page = static_cast<size_t>(mode - 1);
    for (int i = 0; i < mPageSizes[page]; ++i) out[i] = const_cast<CClickArea*>(&mPages[page][static_cast<size_t>(i)]);
    return mPageSizes[page];
}

int CCollinsRTUGauge::MouseOver(int32_t x, int32_t y)
{
    // The labelled keys are tested before the digits and work without the unit, as their places do
    // not depend on the page.
    for (int i = kFirstLabelled; i < kFirstLabelled + kLabelledCount; ++i) {
        const CClickArea& area = mAreas[static_cast<size_t>(i)];
        if (area.IsHit(x, y)) return area.SetMouseCursor(this);
    }
    if (!mUnit) return CGauge::MouseOver(x, y);
    CClickArea* areas[kMaxPageAreas];
    const int count = PageAreas(mUnit->GetMode(), areas);
    for (int i = 0; i < count; ++i) {
        if (areas[i]->IsHit(x, y)) {
            // The flag makes DrawGroups show this group in the highlight colour; DrawMainPage
            // clears it once the groups are drawn.
            areas[i]->SetFlag(1);
            return areas[i]->SetMouseCursor(this);
        }
    }
    return CGauge::MouseOver(x, y);
}

// ---------------------------------------------------------------- keys

void CCollinsRTUGauge::SwitchTransponderMode()
{
    if (!mOwnTransponder) return;
    // Swaps between on and altitude reporting. From any other mode, where the altitude lamp is
    // out, it goes to altitude.
    mOwnTransponder->SetMode(mOwnTransponder->IsAltitudeLamp() ? CTransponder::kModeOn : CTransponder::kModeAltitude);
    // The other transponder is switched off so that the pair does not run together. The test below
    // covers both slots holding the same object.
    CTransponder* other = mOwnTransponder == mTransponder[0] ? mTransponder[1] : mTransponder[0];
    if (other && other != mOwnTransponder) other->SetMode(CTransponder::kModeOff);
}

void CCollinsRTUGauge::PressLineKey(int key)
{
    if (!mUnit) return;
    // Mode and line are worked on as local copies and written back at the end, so the lambdas can
    // change them freely.
    int32_t mode = mUnit->GetMode();
    int32_t line = mUnit->GetLine();
    // Key k selects line k, or acts when line k is already selected.
    auto selectOr = [&](auto act) {
        if (line == key) act();
        else line = key;
    };
    // On the comm, nav and ADF pages this swaps the own radio for the other of its pair. On the
    // main and transponder pages it does nothing.
    if (key == 5) {
        // Never selects line 5 and never restarts the page's time.
        if (line != 5) return;
        if (mode == 1 && mOwnComm) mOwnComm = mOwnComm == mComm[0] ? mComm[1] : mComm[0];
        else if (mode == 2 && mOwnNav) mOwnNav = mOwnNav == mNav[0] ? mNav[1] : mNav[0];
        else if (mode == 3 && mOwnADF) mOwnADF = mOwnADF == mADF[0] ? mADF[1] : mADF[0];
        return;
    }
    switch (mode * 10 + key) {
    case 1: selectOr([&] { mode = 1; }); break;
    case 11: selectOr([&] { mode = 0; }); break;
    case 31: selectOr([&] { if (mOwnADF) mOwnADF->PressBFO(); }); break;
    case 41: selectOr([&] { SwitchTransponderMode(); }); break;
    case 2:
    case 12: selectOr([&] { if (mOwnComm) mOwnComm->SwapComm(); }); break;
    case 22: line = 2; break;
    // Keys 2 and 3 pick ADF or ANT. PressADF is called just when the lamp shows the other choice,
    // so pressing the same key twice does not switch back. The selected line stays as it was.
    case 32: if (mOwnADF && !mOwnADF->IsADFLamp()) mOwnADF->PressADF(); break;
    case 3: selectOr([&] { mode = 2; }); break;
    case 23: selectOr([&] { mode = 0; }); break;
    case 33: if (mOwnADF && mOwnADF->IsADFLamp()) mOwnADF->PressADF(); break;
    case 4: selectOr([&] { mode = 3; }); break;
    case 14:
    case 24:
    case 44: line = 4; break;
    case 34: selectOr([&] { mode = 0; }); break;
    default: break;
    }
    // Reached by keys 1 to 4 even when neither value changed, so the unit sees both calls on each
    // such press.
    mUnit->SetMode(mode);
    mUnit->SetLine(line);
}

int CCollinsRTUGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mUnit) return 0;
    // The order of tests matters: line keys first, then digits, then the text lines. A click on a
    // digit inside a line therefore starts tuning instead of selecting the line.
    for (int k = 0; k < 5; ++k) {
        if (mAreas[static_cast<size_t>(kFirstKey + k)].IsHit(x, y)) {
            PressLineKey(k + 1);
            return 0;
        }
    }
    CClickArea* areas[kMaxPageAreas];
    const int count = PageAreas(mUnit->GetMode(), areas);
    for (int i = 0; i < count; ++i) {
        if (areas[i]->IsHit(x, y)) {
            // Nothing is stepped yet. Taking the capture and returning 1 leaves the work to
            // MouseHeld.
            mPressed = areas[i];
            capture = this;
            return 1;
        }
    }
    for (int k = 0; k < 5; ++k) {
        if (mAreas[static_cast<size_t>(kFirstLine + k)].IsHit(x, y)) {
            PressLineKey(k + 1);
            return 0;
        }
    }
    // GetArea cannot return null for the ids used from here on, because they are all in kMainIds.
    // Removing one from that table would break these calls.
    if (GetArea('atci')->IsHit(x, y) && mOwnTransponder) mOwnTransponder->Ident();
    if (GetArea('atcs')->IsHit(x, y) && mOwnTransponder) {
        // On goes to standby, and any other switch position goes to on. Turning this set on puts
        // the other one in standby, but turning it to standby leaves the other alone.
        if (mOwnTransponder->GetModeSwitch() == CTransponder::kModeOn) {
            mOwnTransponder->SetModeSwitch(CTransponder::kModeStandby);
        } else {
            mOwnTransponder->SetModeSwitch(CTransponder::kModeOn);
            CTransponder* other = mOwnTransponder == mTransponder[0] ? mTransponder[1] : mTransponder[0];
            if (other && other != mOwnTransponder) other->SetModeSwitch(CTransponder::kModeStandby);
        }
    }
    if (GetArea('dmeh')->IsHit(x, y) && mOwnDME) {
        // Leaving hold does not restore the earlier mode. It follows the own nav radio: 1 for the
        // first, and 2 for the second or when there is none.
        if (mOwnDME->GetMode() == CDMEPanel::kModeHold) mOwnDME->SetMode(mOwnNav && mOwnNav == mNav[0] ? 1 : 2);
        else mOwnDME->SetMode(CDMEPanel::kModeHold);
    }
    if (GetArea('1/2_')->IsHit(x, y)) {
        mSide = mSide == 1 ? 2 : 1;
        ChooseOwnSet();
    }
    return 0;
}

// The ids with an s in third place ('cmsw', 'cmsf', 'nvsw', 'nvsf') pass true and step the standby
// frequency; those with an a pass false and step the active one. A final w steps MHz and a final f
// steps kHz. Areas without a radio do nothing.
void CCollinsRTUGauge::StepArea(STag id, bool up)
{
    CCommRadio* comm = mOwnComm;
    CNavRadio* nav = mOwnNav;
    switch (id.getCode()) {
    case 'cmaw':
    case 'cmsw':
        if (comm) up ? comm->CommMHzUp(id == 'cmsw') : comm->CommMHzDown(id == 'cmsw');
        break;
    case 'cmaf':
    case 'cmsf':
        if (comm) up ? comm->CommKHzUp(id == 'cmsf') : comm->CommKHzDown(id == 'cmsf');
        break;
    case 'nvaw':
    case 'nvsw':
        if (nav) up ? nav->NavMHzUp(id == 'nvsw') : nav->NavMHzDown(id == 'nvsw');
        break;
    case 'nvaf':
    case 'nvsf':
        if (nav) up ? nav->NavKHzUp(id == 'nvsf') : nav->NavKHzDown(id == 'nvsf');
        break;
    case 'adf1': if (mOwnADF) up ? mOwnADF->DigitUp1000() : mOwnADF->DigitDown1000(); break;
    case 'adf2': if (mOwnADF) up ? mOwnADF->DigitUp100() : mOwnADF->DigitDown100(); break;
    case 'adf3': if (mOwnADF) up ? mOwnADF->DigitUp10() : mOwnADF->DigitDown10(); break;
    case 'adf4': if (mOwnADF) up ? mOwnADF->DigitUp1() : mOwnADF->DigitDown1(); break;
    // The code's octal digits, wrapping 7 and 0, on the code the line shows.
    case 'xpd1': if (mOwnTransponder) up ? mOwnTransponder->CodeDigitUp1000(0) : mOwnTransponder->CodeDigitDown1000(0); break;
    case 'xpd2': if (mOwnTransponder) up ? mOwnTransponder->CodeDigitUp100(0) : mOwnTransponder->CodeDigitDown100(0); break;
    case 'xpd3': if (mOwnTransponder) up ? mOwnTransponder->CodeDigitUp10(0) : mOwnTransponder->CodeDigitDown10(0); break;
    case 'xpd4': if (mOwnTransponder) up ? mOwnTransponder->CodeDigitUp1(0) : mOwnTransponder->CodeDigitDown1(0); break;
    default: break;
    }
}

int CCollinsRTUGauge::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    if (!mPressed) return 1;
    // Counts down by the frame time and steps when it falls below zero, so the rate hardly depends
    // on the frame rate. The timer is set afresh rather than added to, so one long frame gives one
    // step, not a burst.
    mTimer -= gFrameTime;
    if (mTimer >= 0) return 1;
    mTimer = kRepeatPeriod;
    // Button bit 2 steps up and anything else steps down. The pointer's position is not tested, so
    // the pressed digit keeps stepping if the pointer slides off it.
    StepArea(mPressed->GetTag(), (buttons & 2) != 0);
    return 1;
}

// ---------------------------------------------------------------- drawing

void CCollinsRTUGauge::SetColour(bool highlight) const
{
    // The colour is state shared by all fonts, so it has to be set before each run of text that
    // needs it. Without a unit the colours are used at full brightness.
    const int32_t* colour = highlight ? mHighlight : mNormal;
    const float brightness = mUnit ? mUnit->GetBrightness() : 1.0f;
    CBitFont::setTrueColor(rtuComponent(colour[0], brightness), rtuComponent(colour[1], brightness), rtuComponent(colour[2], brightness));
}

int CCollinsRTUGauge::DrawCharacter(char code, int32_t x, int32_t y) const
{
    // Returns what the font's drawChar gives, which DrawGroups adds to x to place the next
    // character; 0 without a font.
    return gDigitalFont ? gDigitalFont->drawChar(static_cast<unsigned char>(code), x, y, kFontTrueColor, kNoShadow) : 0;
}

void CCollinsRTUGauge::DrawLeft(int line, const char* text) const
{
    // Lines count from 1 here and from 0 in the area table.
    const CClickArea& area = mAreas[static_cast<size_t>(kFirstLine + line - 1)];
    if (gDigitalFont) gDigitalFont->drawText(text, mX + mDrawOffsetX + area.Left(), mY + mDrawOffsetY + area.Top(), kFontTrueColor, kNoShadow);
}

void CCollinsRTUGauge::DrawRight(int line, const char* text, int32_t inset) const
{
    // The text ends at the line's right edge, moved left by the inset.
    const CClickArea& area = mAreas[static_cast<size_t>(kFirstLine + line - 1)];
    if (gDigitalFont)
        gDigitalFont->drawRight(mX + mDrawOffsetX + area.Right() - inset, mY + mDrawOffsetY + area.Top(), kFontTrueColor,
            kNoShadow, text);
}

// Entry i of areas is the group that character i belongs to. With "118.30" and the comm groups,
// "118" goes with the whole part and ".30" with the fraction. Characters past count use the normal
// colour. The last character's colour stays set, so callers reset it before drawing a label.
void CCollinsRTUGauge::DrawGroups(int line, const char* text, CClickArea* const* areas, int count) const
{
    const CClickArea& area = mAreas[static_cast<size_t>(kFirstLine + line - 1)];
    int32_t x = mX + mDrawOffsetX + area.Left();
    const int32_t y = mY + mDrawOffsetY + area.Top();
    for (int i = 0; text[i] != '\0'; ++i) {
        CClickArea* group = i < count ? areas[i] : nullptr;
        SetColour(group && group->GetFlag() == 1);
        x += DrawCharacter(text[i], x, y);
    }
}

void CCollinsRTUGauge::DrawStar(int line) const
{
    // An unselected or out of range line draws no star and keeps the index inside the five lines.
    if (line < 1 || line > 5) return;
    const CClickArea& area = mAreas[static_cast<size_t>(kFirstLine + line - 1)];
    SetColour(false);
    DrawCharacter('*', mX + mDrawOffsetX + (area.Left() + area.Right()) / 2, mY + mDrawOffsetY + area.Top());
}

const char* CCollinsRTUGauge::NavLabel() const
{
    // The own nav radio must not be null; both callers check it first. The label changes to ILS
    // when the tuned station has one.
    const bool ils = mOwnNav->GetStationILS() != nullptr;
    if (mOwnNav == mNav[0]) return ils ? "ILS1" : "VOR1";
    return ils ? "ILS2" : "VOR2";
}

void CCollinsRTUGauge::DrawMainPage()
{
    // Offsets into a follow kMainIds from index 18: 0 to 3 comm, 4 and 5 nav, 6 to 10 ADF and 11
    // to 14 transponder.
    CClickArea* a = &mAreas[static_cast<size_t>(kFirstDigitArea)];
    // Character by character: the groups of each line, one area a character.
    auto groups = [](CClickArea* whole, CClickArea* fraction, CClickArea** out) {
        for (int i = 0; i < 3; ++i) out[i] = whole;
        for (int i = 3; i < 6; ++i) out[i] = fraction;
    };
    CClickArea* chars[6];
    VRKStr text;
    if (mOwnComm) {
        mOwnComm->GetCommFrequencyText(text, 0);
        groups(&a[0], &a[1], chars);
        DrawGroups(1, text.getText(), chars, 6);
        SetColour(false);
        DrawRight(1, mOwnComm == mComm[0] ? "COM1" : "COM2");
        mOwnComm->GetCommFrequencyText(text, 1);
        groups(&a[2], &a[3], chars);
        DrawGroups(2, text.getText(), chars, 6);
        SetColour(false);
        // The inset of one widest glyph and a pixel keeps this label clear of the line's right
        // edge.
        DrawRight(2, "PRE^", (gDigitalFont ? gDigitalFont->widestGlyph() : 0) + 1);
    }
    if (mOwnNav) {
        mOwnNav->GetNavFrequencyText(text, 0);
        groups(&a[4], &a[5], chars);
        DrawGroups(3, text.getText(), chars, 6);
        SetColour(false);
        DrawRight(3, NavLabel());
    }
    if (mOwnADF) {
        mOwnADF->GetFrequencyText(text, 0);
        for (int i = 0; i < 5; ++i) chars[i] = &a[6 + i];
        // The ADF has five digit areas but up to six characters are grouped, so a sixth shares the
        // last area.
        chars[5] = &a[10];
        DrawGroups(4, text.getText(), chars, 6);
        SetColour(false);
        DrawRight(4, mOwnADF == mADF[0] ? "ADF1" : "ADF2");
    }
    if (mOwnTransponder) {
        mOwnTransponder->GetFrequencyText(text, 0);
        for (int i = 0; i < 4; ++i) chars[i] = &a[11 + i];
        DrawGroups(5, text.getText(), chars, 4);
        SetColour(false);
        const char* label = mOwnTransponder == mTransponder[0] ? "ATC1" : "ATC2";
        DrawRight(5, mOwnTransponder->GetDisplayMode() == CTransponder::kModeStandby ? "STBY" : label);
    }
    DrawStar(mUnit->GetLine());
    // Cleared after the groups are drawn, so a highlight lasts one drawing unless MouseOver marks
    // the group again. Clearing earlier would lose it.
    for (int i = 0; i < kDigitAreaCount; ++i)
        if (a[i].GetFlag() == 1) a[i].SetFlag(0);
}

void CCollinsRTUGauge::DrawCommPage()
{
    if (!mOwnComm) return;
    SetColour(false);
    const char* label = mOwnComm == mComm[0] ? "COM1" : "COM2";
    VRKStr text;
    mOwnComm->GetCommFrequencyText(text, 0);
    DrawLeft(1, text.getText());
    DrawRight(1, label);
    mOwnComm->GetCommFrequencyText(text, 1);
    DrawLeft(2, text.getText());
    DrawRight(2, "PRE  ");
    DrawRight(3, "SQ");
    DrawRight(4, mOwnComm->IsTest() ? "ON TST" : "TST");
    DrawRight(5, label);
    DrawStar(mUnit->GetLine());
}

void CCollinsRTUGauge::DrawNavPage()
{
    if (!mOwnNav) return;
    SetColour(false);
    VRKStr text;
    // Text 1 is the standby frequency and text 0 the active one. Their lines must agree with the
    // nav entry of kPageLayouts, or the digits clicked would not be the ones seen.
    mOwnNav->GetNavFrequencyText(text, 1);
    DrawLeft(2, text.getText());
    mOwnNav->GetNavFrequencyText(text, 0);
    DrawLeft(3, text.getText());
    DrawRight(3, "RTN");
    DrawRight(4, mOwnNav->IsTest() ? "ON TST" : "TST");
    DrawRight(5, NavLabel());
    DrawStar(mUnit->GetLine());
}

void CCollinsRTUGauge::DrawADFPage()
{
    if (!mOwnADF) return;
    SetColour(false);
    DrawLeft(1, mOwnADF->IsBFOLamp() ? "ON" : "OFF");
    DrawRight(1, "BFO");
    const bool needle = mOwnADF->IsADFLamp();
    // This star marks which of ADF and ANT is in use. The one at the end marks the selected line,
    // so two stars can show at once.
    DrawStar(needle ? 2 : 3);
    SetColour(false);
    DrawRight(2, "ADF");
    DrawRight(3, "ANT");
    VRKStr text;
    mOwnADF->GetFrequencyText(text, 0);
    DrawLeft(4, text.getText());
    DrawRight(4, "RTN");
    DrawRight(5, mOwnADF == mADF[0] ? "ADF1" : "ADF2");
    DrawStar(mUnit->GetLine());
}

void CCollinsRTUGauge::DrawTransponderPage()
{
    if (!mOwnTransponder) return;
    SetColour(false);
    DrawRight(1, mOwnTransponder->IsAltitudeLamp() ? "ON ALT" : "OFF ALT");
    char text[32];
    std::snprintf(text, sizeof text, "%d FT", mOwnTransponder->GetPressureAltitude());
    DrawRight(2, text);
    DrawRight(4, mOwnTransponder->IsTest() ? "ON TST" : "TST");
    // Padded to four digits, so a code of 21 reads 0021.
    std::snprintf(text, sizeof text, "%04d", mOwnTransponder->GetCode());
    DrawLeft(5, text);
    DrawRight(5, "RTN");
    DrawStar(mUnit->GetLine());
}

void CCollinsRTUGauge::DrawNeedles()
{
    // A unit that is off or absent shows nothing at all, the hold and reply pictures included.
    if (!mUnit || !mUnit->IsOn()) return;
    // A font without glyphs (its file missing) draws no text.
    const int32_t mode = gDigitalFont && gDigitalFont->widestGlyph() > 0 ? mUnit->GetMode() : -1;
    switch (mode) {
    case 0: DrawMainPage(); break;
    case 1: DrawCommPage(); break;
    case 2: DrawNavPage(); break;
    case 3: DrawADFPage(); break;
    case 4: DrawTransponderPage(); break;
    default: break;
    }
    // The pictures do not depend on the font or the page, so they are still drawn when the mode
    // was set to -1 above.
    const int32_t ox = mX + mDrawOffsetX;
    const int32_t oy = mY + mDrawOffsetY;
    auto drawWhole = [&](const SPicture& picture) {
        if (picture.bitmap.isEmpty()) return;
        // The last two arguments are the last column and row, not the size: a picture 40 wide
        // passes 39.
        picture.bitmap.drawRegion(ox + picture.x, oy + picture.y, 0, 0, picture.bitmap.width() - 1,
            picture.bitmap.height() - 1);
    };
    if (mOwnDME && mOwnDME->GetMode() == CDMEPanel::kModeHold) drawWhole(mDMEHold);
    if (mOwnTransponder && mOwnTransponder->IsReplyLamp()) drawWhole(mReply);
}

// ================================================================ HF radio

namespace {

// These ids and the digit ids below are in the order of the two enums that follow, which index the
// areas. Changing one means changing the other.
constexpr uint32_t kHFIds[CCollinsHFRadioGauge::kAreaCount] = {
    'chan', 'mhz_', 'khz_', 'tx__', 'dash', 'volu', 'lsb_', 'usb_', 'am__', 'tel_', 'tune', 'stor'};
constexpr uint32_t kHFDigitIds[CCollinsHFRadioGauge::kDigitCount] = {'mhz1', 'mhz2', 'khz1', 'khz2', 'khz3', 'khz4'};
enum : size_t { kChan, kMhz, kKhz, kTx, kDash, kVolume, kLsb, kUsb, kAm, kTel, kTune, kStore };
enum : size_t { kMhz1, kMhz2, kKhz1, kKhz2, kKhz3, kKhz4 };
constexpr int kHFNormal[3] = {180, 0, 0};
constexpr int kHFHighlight[3] = {255, 0, 0};

// The knob frame of a value, or -1 when it shows none: a value outside
// 0..frames-1 (or not a number) draws nothing.
int32_t hfKnobFrame(double value, int32_t frames)
{
    // The fraction is cut off, so 5.9 shows frame 5. The finite test comes first because
    // converting such a value to an integer is undefined.
    if (!std::isfinite(value) || value < 0.0 || value > frames - 1) return -1;
    return static_cast<int32_t>(value);
}

} // namespace

// The font is kept as the address of the global pointer, so a font loaded after the gauge is built
// is still picked up.
CCollinsHFRadioGauge::CCollinsHFRadioGauge()
    : mFont(&gDigitalFont)
{
    for (size_t i = 0; i < mAreas.size(); ++i) mAreas[i] = CClickArea(STag(kHFIds[i]));
    for (size_t i = 0; i < mDigits.size(); ++i) mDigits[i] = CClickArea(STag(kHFDigitIds[i]));
}

CCollinsHFRadioGauge::~CCollinsHFRadioGauge() = default;

CClickArea* CCollinsHFRadioGauge::GetArea(STag id) const
{
    for (const CClickArea& area : mAreas)
        if (area.GetTag() == id) return const_cast<CClickArea*>(&area);
    return nullptr;
}

int CCollinsHFRadioGauge::ReadTag(STag tag, CStream& stream)
{
    // This tag has no data to read; its presence alone selects the other font.
    if (tag == 'ft13') {
        mFont = &gDigital13Font;
        return kTagHandled;
    }
    if (CClickArea* area = GetArea(tag)) {
        area->ReadObject(stream, true);
        return kTagHandled;
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CCollinsHFRadioGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    // A font without glyphs (its file missing) lays out empty digit areas.
    const CBitFont* font = GetFont();
    // The digit areas are built from the font's own measures, so this waits until the end of
    // reading, when the font choice and the row rectangles are both known.
    const int32_t w = font ? std::max(font->widestGlyph(), 0) : 0;
    const int32_t s = font && w > 0 ? font->spacing : 0;
    const int32_t point = font && w > 0 ? std::max(font->glyphWidth('.'), 0) : 0;
    auto place = [&](size_t digit, const CClickArea& row, int32_t x) {
        CClickArea& area = mDigits[digit];
        if (w > 0) area.SetRect(x, row.Top(), x + w, row.Bottom());
        else area.SetRect(0, 0, 0, 0);
        area.SetOffset(mX, mY);
    };
    const CClickArea& mhz = mAreas[kMhz];
    // Digits are placed from the row's right edge leftwards. With a right edge of 100, a width of
    // 10 and a spacing of 2, the units digit covers 90 to 100 and the tens digit 78 to 88.
    int32_t x = mhz.Right() - w;
    place(kMhz2, mhz, x);
    x -= w + s;
    place(kMhz1, mhz, x);
    const CClickArea& khz = mAreas[kKhz];
    x = khz.Right() - w;
    const size_t order[4] = {kKhz4, kKhz3, kKhz2, kKhz1};
    for (size_t i = 0; i < 4; ++i) {
        place(order[i], khz, x);
        x -= s + w;
        // After the tenths digit the point needs room too. With the same numbers and a point 4
        // wide, the tenths start at 90, the units at 78 - 6 = 72, then come 60 and 48.
        if (i == 0) x -= s + point;
    }
    return result;
}

void CCollinsHFRadioGauge::RequestData()
{
    CGauge::RequestData();
    // Uses the request inherited from the base class, so it must follow the base call.
    mRadio = mRequest.WasHandled() ? dynamic_cast<CHFCommRadio*>(mRequest.GetReceiver()) : nullptr;
}

void CCollinsHFRadioGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const CClickArea& area : mAreas) area.CollectArtFiles(files);
}

void CCollinsHFRadioGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    for (CClickArea& area : mAreas) area.SetBrightness(brightness);
}

void CCollinsHFRadioGauge::ShowHelp(int32_t x, int32_t y)
{
    for (const CClickArea& area : mAreas)
        if (ShowHelpOf(area, x, y)) return;
    CGauge::ShowHelp(x, y);
}

int CCollinsHFRadioGauge::MouseOver(int32_t x, int32_t y)
{
    // Digits just note the hover and do not end the search, because the cursor comes from the row
    // area that contains them.
    for (size_t i = 0; i < mDigits.size(); ++i)
        if (mDigits[i].IsHit(x, y)) mDigitHover[i] = 1;
    if (mAreas[kChan].IsHit(x, y)) {
        mChannelHover = 1;
        return mAreas[kChan].SetMouseCursor(this);
    }
    for (size_t i = kChan + 1; i < mAreas.size(); ++i)
        if (mAreas[i].IsHit(x, y)) return mAreas[i].SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CCollinsHFRadioGauge::SetColour(bool highlight) const
{
    const int* colour = highlight ? kHFHighlight : kHFNormal;
    CBitFont::setTrueColor(colour[0], colour[1], colour[2]);
}

// Draws MHz and kHz as two separate texts, each from the right, and colours each character by the
// hover mark of its digit area.
void CCollinsHFRadioGauge::DrawFrequency(double kilohertz, int32_t ox, int32_t oy)
{
    CBitFont* font = GetFont();
    if (!font || font->widestGlyph() <= 0 || !std::isfinite(kilohertz)) return;
    // Kept to what the digit areas can show; a memory always holds less.
    const double f = std::clamp(kilohertz, 0.0, 99999.9);
    // 8891.5 splits into 8 and 891.5, shown as "08" and "891.5".
    const int32_t mhz = static_cast<int32_t>(f / 1000.0);
    const double khz = f - mhz * 1000.0;
    char text[32];
    const CClickArea& mhzRow = mAreas[kMhz];
    // Below 1000 kHz the MHz digits are left blank rather than shown as 00.
    if (mhz > 0) {
        std::snprintf(text, sizeof text, "%02d", mhz);
        int32_t x = ox + mhzRow.Right() - font->widestGlyph();
        const size_t length = std::strlen(text);
        for (size_t i = length; i-- > 0;) {
            const size_t fromRight = length - 1 - i;
            SetColour(fromRight < 2 && mDigitHover[fromRight == 0 ? kMhz2 : kMhz1] == 1);
            font->drawChar(static_cast<unsigned char>(text[i]), x, oy + mhzRow.Top(), kFontTrueColor, kNoShadow);
            x -= font->glyphWidth(static_cast<unsigned char>(text[i])) + font->spacing;
        }
    }
    std::snprintf(text, sizeof text, "%05.1f", khz);
    const CClickArea& khzRow = mAreas[kKhz];
    int32_t x = ox + khzRow.Right();
    // From the right: tenths, the point (coloured as the digit to its
    // left), units, tens, hundreds.
    const size_t colours[5] = {kKhz4, kKhz3, kKhz3, kKhz2, kKhz1};
    const size_t length = std::strlen(text);
    for (size_t i = length; i-- > 0;) {
        const size_t fromRight = length - 1 - i;
        // The length test keeps the index inside the five-entry table; a longer text would have
        // its extra characters in the normal colour.
        SetColour(fromRight < 5 && mDigitHover[colours[fromRight]] == 1);
        x -= font->glyphWidth(static_cast<unsigned char>(text[i]));
        font->drawChar(static_cast<unsigned char>(text[i]), x, oy + khzRow.Top(), kFontTrueColor, kNoShadow);
        x -= 1;
    }
}

// The radio must not be null; DrawNeedles checks it before the call.
void CCollinsHFRadioGauge::DrawKnobs(int32_t ox, int32_t oy)
{
    const CClickArea& volume = mAreas[kVolume];
    if (const int32_t frames = volume.GetFrameCount(); frames > 0) {
        // The volume is scaled to the last frame: with 11 frames a volume of 0.5 shows frame 5.
        const int32_t frame = hfKnobFrame(static_cast<double>(mRadio->GetVolume()) * (frames - 1), frames);
        if (frame >= 0) volume.Draw(ox, oy, frame);
    }
    const CClickArea& tune = mAreas[kTune];
    if (const int32_t frames = tune.GetFrameCount(); frames > 0) {
        // The mode is the frame number. The limit is the smaller of the picture's frames and the
        // number of modes, so neither can be overrun.
        const int32_t frame = hfKnobFrame(mRadio->GetMode(), std::min(frames, CHFCommRadio::kLastMode + 1));
        if (frame >= 0) tune.Draw(ox, oy, frame);
    }
}

void CCollinsHFRadioGauge::DrawNeedles()
{
    const int32_t ox = mX + mDrawOffsetX;
    const int32_t oy = mY + mDrawOffsetY;
    CBitFont* font = GetFont();
    if (mRadio && mRadio->IsOn() && font && font->widestGlyph() > 0) {
        int32_t channel = 0;
        double first = 0.0, second = 0.0;
        mRadio->GetChannel(channel, first, second);
        // A channel holds two frequencies, and the radio says which of them is on show.
        const double f = mRadio->IsFirstFrequencyShown() ? first : second;
        // Channel 0 has no number to show, but its frequency is still drawn.
        if (channel > 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d", channel);
            SetColour(mChannelHover == 1);
            font->drawRight(ox + mAreas[kChan].Right(), oy + mAreas[kChan].Top(), kFontTrueColor, kNoShadow, text);
        }
        DrawFrequency(f, ox, oy);
        SetColour(false);
        if (mRadio->IsTransmitting()) {
            const CClickArea& tx = mAreas[kTx];
            font->drawChar('T', ox + tx.Left(), oy + tx.Top(), kFontTrueColor, kNoShadow);
            font->drawChar('X', ox + tx.Left(), oy + tx.Top() + font->tallestGlyph(), kFontTrueColor, kNoShadow);
        }
        if (mRadio->IsDashShown())
            font->drawChar('-', ox + mAreas[kDash].Left(), oy + mAreas[kDash].Top(), kFontTrueColor, kNoShadow);
    }
    // Outside the power test, so the knobs keep their positions on a radio that is off.
    if (mRadio) DrawKnobs(ox, oy);
    // The hover marks are used up by each drawing, even with the radio off, so none is left over
    // when the pointer moves away.
    mChannelHover = 0;
    mDigitHover.fill(0);
}

int CCollinsHFRadioGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!mRadio) return 0;
    // These four areas repeat while held, so they take the capture. The mode buttons and the tune
    // knob below act once per click.
    for (size_t i : {kChan, kMhz, kKhz, kVolume}) {
        if (mAreas[i].IsHit(x, y)) {
            mPressed = &mAreas[i];
            capture = this;
            return 1;
        }
    }
    const size_t modes[4] = {kLsb, kUsb, kAm, kTel};
    // The position in the modes table is the mode number passed to the radio, so the table's order
    // matters.
    for (int32_t mode = 0; mode < 4; ++mode)
        if (mAreas[modes[mode]].IsHit(x, y)) mRadio->SetMode(mode);
    if (mAreas[kTune].IsHit(x, y)) {
        if (buttons & 1) mRadio->ModeDown();
        else if (buttons & 2) mRadio->ModeUp();
    }
    return 0;
}

int CCollinsHFRadioGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed || !mRadio) return 1;
    mTimer -= gFrameTime;
    if (mTimer >= 0) return 1;
    mTimer = kRepeatPeriod;
    // The timer has already been restarted, so a pointer outside the pressed area skips this step
    // and the next chance comes a full period later.
    if (!mPressed->IsHit(x, y)) return 1;
    const bool down = (buttons & 1) != 0;
    const bool up = !down && (buttons & 2) != 0;
    if (mPressed == &mAreas[kVolume]) {
        // Any press without the left button raises the volume.
        const float volume = mRadio->GetVolume();
        // Moves by 0.05 and stops at 0 and 1, the range for which DrawKnobs finds a frame.
        if (down) mRadio->SetVolume(std::max(volume - 0.05f, 0.0f));
        else mRadio->SetVolume(std::min(volume + 0.05f, 1.0f));
        return 1;
    }
    if (!down && !up) return 1;
    if (mPressed == &mAreas[kChan]) {
        down ? mRadio->ChannelDown() : mRadio->ChannelUp();
        return 1;
    }
    CHFCommRadio& radio = *mRadio;
    using Step = void (CRadio::*)();
    struct SDigitStep {
        size_t digit;
        Step down, up;
    };
    // Each digit area steps by its weight in kHz: in 14250.5 the leading 1 is the 10000 digit and
    // the final 5 the fraction.
    static constexpr SDigitStep kSteps[6] = {
        {kMhz1, &CRadio::DigitDown10000, &CRadio::DigitUp10000},
        {kMhz2, &CRadio::DigitDown1000, &CRadio::DigitUp1000},
        {kKhz1, &CRadio::DigitDown100, &CRadio::DigitUp100},
        {kKhz2, &CRadio::DigitDown10, &CRadio::DigitUp10},
        {kKhz3, &CRadio::DigitDown1, &CRadio::DigitUp1},
        {kKhz4, &CRadio::FractionDown, &CRadio::FractionUp},
    };
    const bool mhz = mPressed == &mAreas[kMhz];
    for (const SDigitStep& step : kSteps) {
        // Relies on the enum order, with both MHz digits before the kHz ones. It limits the step
        // to the row that was pressed, even if digit areas of the two rows overlap.
        const bool inRow = mhz ? step.digit <= kMhz2 : step.digit >= kKhz1;
        if (inRow && mDigits[step.digit].IsHit(x, y)) {
            (radio.*(down ? step.down : step.up))();
            break;
        }
    }
    return 1;
}

int CCollinsHFRadioGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mPressed = nullptr;
    // With the timer at 0, the next press steps on its first held frame instead of waiting a
    // period.
    mTimer = 0;
    return 0;
}

// Registers both gauges by type code, so that a 'gage' of type 'crtu' or 'khfr' can be created. It
// has to run before such gauges are read.
void installCollinsRadioHeads()
{
    setTypeCreator('gage', 'crtu', &createOfType<CCollinsRTUGauge>);
    setTypeCreator('gage', 'khfr', &createOfType<CCollinsHFRadioGauge>);
}
