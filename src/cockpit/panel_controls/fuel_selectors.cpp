/*
 * Draws and works three fuel selectors whose state lives in two tank messages. Each draw asks the
 * tanks with 'getd', turns the answers into a frame or position and hands it to drawSetFrame; a
 * press sends 'setd' to the tanks, and the next draw follows their answers. The two button
 * selectors share a base class that runs this cycle and leaves the frame choice, the states behind
 * a button and the press order to its subclasses. The slider stands apart and takes its position
 * from the x coordinate of the press.
 */
#include "cockpit/panel_controls/fuel_selectors.h"

#include "cockpit/panel_controls/panel_controls.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"

namespace {

// The fuel tanks' group: the Skyhawk's fixed address, the slider's preset.
constexpr int32_t kTankGroup = 'ftnk';

bool isSelected(const EventMessage& message) { return messageInteger(message) != 0; }

// Group 0 leaves the messages' group alone, as for the Navajo, whose messages are read from the
// tags 'obms' and 'ibms'.
void prepareTanks(EventMessage& first, EventMessage& second, int32_t datum, int32_t group)
{
    prepareTankMessage(first, datum, 1);
    prepareTankMessage(second, datum, 2);
    if (group != 0) {
        first.SetGroup(group);
        second.SetGroup(group);
    }
}

} // namespace

// The subclasses address the buttons by index, so first, middle and last must stay 0, 1 and 2.
// shown seeds the position that the first NextFrame compares with.
CFuelSelectorGauge::CFuelSelectorGauge(STag first, STag middle, STag last, int32_t shown)
    : mButtons{ CClickArea(first), CClickArea(middle), CClickArea(last) }
    , mShown(shown)
{
}

CFuelSelectorGauge::~CFuelSelectorGauge() = default;

int CFuelSelectorGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'swit') return CBitmapGauge::ReadTag(tag, stream);
    ReadSafeName(stream, mSwitchName, "switch");
    return kTagHandled;
}

int CFuelSelectorGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The areas are read from earlier tags, so they get their offset only here, once the gauge's
    // own position is known.
    for (CClickArea& button : mButtons) button.SetOffset(mX, mY);
    if (!loadFrameSet(mSwitch, mSwitchName))
        ReportOnce(std::string("Selector frames \"") + mSwitchName.getText() + "\" cannot be read");
    return result;
}

void CFuelSelectorGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mSwitchName.getLength() > 0) addArtFiles(mSwitchName.getText(), files);
}

void CFuelSelectorGauge::RequestData()
{
    mFirstTank.Broadcast('getd');
    mSecondTank.Broadcast('getd');
}

void CFuelSelectorGauge::ShowHelp(int32_t x, int32_t y)
{
    for (const CClickArea& button : mButtons) {
        VRKStr text;
        // A hit area without text does not end the search: a later overlapping button may still
        // supply one, and the gauge's own help comes last.
        if (button.IsHit(x, y) && button.GetHelpText(text) && text.getLength() > 0) {
            DrawHelpText(text.getText(), nullptr, nullptr, nullptr, -1);
            return;
        }
    }
    CGauge::ShowHelp(x, y);
}

int CFuelSelectorGauge::MouseOver(int32_t x, int32_t y)
{
    for (const CClickArea& button : mButtons) {
        if (button.IsHit(x, y)) return button.SetMouseCursor(this);
    }
    return CBitmapGauge::MouseOver(x, y);
}

void CFuelSelectorGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mSwitch.isEmpty()) mSwitch.setBrightness(brightness);
    for (CClickArea& button : mButtons) button.SetBrightness(brightness);
}

void CFuelSelectorGauge::DrawNeedles()
{
    // A tank without a receiver is not asked and keeps the datum it holds, which still counts in
    // the frame choice below.
    for (EventMessage* tank : { &mFirstTank, &mSecondTank }) {
        if (tank->GetReceiver()) tank->Send('getd');
    }
    // NextFrame also moves mShown, so it must run once per draw; a second call would skip the
    // in-between frame.
    const int32_t frame = NextFrame(isSelected(mFirstTank), isSelected(mSecondTank));
    drawSetFrame(mSwitch, frame, mX + mDrawOffsetX, mY + mDrawOffsetY);
}

void CFuelSelectorGauge::Set(EventMessage& message, int32_t state)
{
    if (!message.GetReceiver()) return;
    message.SetInt(state);
    message.Send('setd');
}

int CFuelSelectorGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    CClickArea* order[3] = {};
    PressOrder(order);
    // The loop does not stop at a hit, so where areas overlap the last one in the order decides. A
    // Skyhawk press inside both 'left' and 'both' sends 1, 0 and then 1, 1, leaving both tanks
    // selected.
    for (CClickArea* button : order) {
        if (!button->IsHit(x, y)) continue;
        bool first = false, second = false;
        ButtonStates(*button, first, second);
        Set(mFirstTank, first ? 1 : 0);
        Set(mSecondTank, second ? 1 : 0);
    }
    return 0;
}

CSkyhawkFuelSelector::CSkyhawkFuelSelector()
    : CFuelSelectorGauge(STag('left'), STag('both'), STag('righ'), 1)
{
    // Both messages start at 1, so before an answer arrives the gauge reads as both tanks
    // selected, which fits the starting position 1.
    prepareTanks(mFirstTank, mSecondTank, 1, kTankGroup);
}

int CSkyhawkFuelSelector::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'left': mButtons[0].ReadObject(stream, true); return kTagHandled;
    case 'both': mButtons[1].ReadObject(stream, true); return kTagHandled;
    case 'righ': mButtons[2].ReadObject(stream, true); return kTagHandled;
    default: return CFuelSelectorGauge::ReadTag(tag, stream);
    }
}

// A change between left and right shows "both" for one frame on the way.
int32_t CSkyhawkFuelSelector::NextFrame(bool left, bool right)
{
    // -1 remains when neither tank is selected: drawSetFrame then draws nothing and mShown keeps
    // the last position. Going from left to right, mShown 0 gives frame 1 and becomes 2, and the
    // next draw gives frame 2.
    int32_t frame = -1;
    if (left && right) {
        frame = 1;
        mShown = 1;
    } else if (left) {
        frame = mShown == 2 ? 1 : 0;
        mShown = 0;
    } else if (right) {
        frame = mShown != 0 ? 2 : 1;
        mShown = 2;
    }
    return frame;
}

void CSkyhawkFuelSelector::ButtonStates(const CClickArea& button, bool& left, bool& right) const
{
    // Addresses are compared, not contents, so the argument must be an element of mButtons. The
    // middle button differs from both ends and so selects both tanks.
    left = &button != &mButtons[2];
    right = &button != &mButtons[0];
}

void CSkyhawkFuelSelector::PressOrder(CClickArea* order[3])
{
    order[0] = &mButtons[0];
    order[1] = &mButtons[2];
    order[2] = &mButtons[1];
}

CNavajoFuelSelector::CNavajoFuelSelector()
    : CFuelSelectorGauge(STag('otbd'), STag('off '), STag('inbd'), 0)
{
    prepareTanks(mFirstTank, mSecondTank, 1, 0);
}

int CNavajoFuelSelector::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'obca': mButtons[0].ReadObject(stream, true); return kTagHandled;
    case 'ofca': mButtons[1].ReadObject(stream, true); return kTagHandled;
    case 'ibca': mButtons[2].ReadObject(stream, true); return kTagHandled;
    case 'obms': ReadMessage(stream, &mFirstTank); return kTagHandled;
    case 'ibms': ReadMessage(stream, &mSecondTank); return kTagHandled;
    default: return CFuelSelectorGauge::ReadTag(tag, stream);
    }
}

// Outboard is tested first and wins if both tanks report selected. From outboard to inboard the
// frames run 1, then 2; with neither selected the frame is 1 at once.
int32_t CNavajoFuelSelector::NextFrame(bool outboard, bool inboard)
{
    int32_t frame = 0;
    if (outboard) {
        frame = mShown == 2 ? 1 : 0;
        mShown = 0;
    } else if (!inboard) {
        frame = 1;
        mShown = 1;
    } else {
        frame = mShown == 0 ? 1 : 2;
        mShown = 2;
    }
    return frame;
}

void CNavajoFuelSelector::ButtonStates(const CClickArea& button, bool& outboard, bool& inboard) const
{
    // The middle button matches neither address, so it switches both tanks off.
    outboard = &button == &mButtons[0];
    inboard = &button == &mButtons[2];
}

void CNavajoFuelSelector::PressOrder(CClickArea* order[3])
{
    order[0] = &mButtons[0];
    order[1] = &mButtons[2];
    order[2] = &mButtons[1];
}

// Both messages start at 0, so the help picks "Off" until a tank answers otherwise.
CMalibuFuelSelectSlider::CMalibuFuelSelectSlider() { prepareTanks(mLeftTank, mRightTank, 0, kTankGroup); }

CMalibuFuelSelectSlider::~CMalibuFuelSelectSlider() = default;

int CMalibuFuelSelectSlider::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap': ReadSafeName(stream, mSliderName, "slider"); return kTagHandled;
    case 'left': ReadMessage(stream, &mLeftTank); return kTagHandled;
    case 'rght': ReadMessage(stream, &mRightTank); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CMalibuFuelSelectSlider::EndRead()
{
    const int result = CGauge::EndRead();
    if (!loadFrameSet(mSlider, mSliderName))
        ReportOnce(std::string("Slider frames \"") + mSliderName.getText() + "\" cannot be read");
    return result;
}

void CMalibuFuelSelectSlider::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mSliderName.getLength() > 0) addArtFiles(mSliderName.getText(), files);
}

void CMalibuFuelSelectSlider::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    if (!mSlider.isEmpty()) mSlider.setBrightness(brightness);
}

// The right tank is asked last and wins if both are selected. With neither selected mPosition is
// left as it was, which is why DrawNeedles sets it to 0 beforehand.
void CMalibuFuelSelectSlider::AskTanks()
{
    if (mLeftTank.GetReceiver()) {
        mLeftTank.Broadcast('getd');
        if (isSelected(mLeftTank)) mPosition = 1;
    }
    if (mRightTank.GetReceiver()) {
        mRightTank.Broadcast('getd');
        if (isSelected(mRightTank)) mPosition = 2;
    }
}

void CMalibuFuelSelectSlider::RequestData()
{
    // Unlike in AskTanks, the broadcast goes out whether or not the message has a receiver yet;
    // the receiver is checked only afterwards, before the answer is used.
    mLeftTank.Broadcast('getd');
    if (mLeftTank.GetReceiver() && isSelected(mLeftTank)) mPosition = 1;
    mRightTank.Broadcast('getd');
    if (mRightTank.GetReceiver() && isSelected(mRightTank)) mPosition = 2;
}

void CMalibuFuelSelectSlider::DrawNeedles()
{
    mPosition = 0;
    AskTanks();
    drawSetFrame(mSlider, mPosition, mX + mDrawOffsetX, mY + mDrawOffsetY);
}

void CMalibuFuelSelectSlider::ShowHelp(int32_t, int32_t)
{
    const char* word = isSelected(mLeftTank) ? "Left" : isSelected(mRightTank) ? "Right" : "Off";
    DrawHelpText(mHelpText.getText(), lookupMessage(word), nullptr, nullptr, -1);
}

int CMalibuFuelSelectSlider::OnMouseDown(int32_t x, int32_t, int32_t, CEventHandler*& capture)
{
    // The thirds as single-precision width / 3, cut toward zero.
    const auto third = static_cast<int32_t>(static_cast<float>(mWidth) / 3.0f);
    const int32_t d = x - mX;
    int32_t left = 0, right = 0;
    // With a width of 100, third is 33: d up to 33 is off, 34 to 66 is left, and 67 upward is
    // right.
    if (d > 2 * third) {
        mPosition = 2;
        right = 1;
    } else if (d > third) {
        mPosition = 1;
        left = 1;
    } else {
        mPosition = 0;
    }
    // Both tanks are set on every press, so choosing one deselects the other, and off sends 0 to
    // both.
    for (EventMessage* tank : { &mLeftTank, &mRightTank }) {
        if (!tank->GetReceiver()) continue;
        tank->SetInt(tank == &mLeftTank ? left : right);
        tank->Send('setd');
    }
    capture = this;
    return 1;
}
