/*
 * Turns presses on two click areas into stepped changes of two subsystem values and, for the light
 * knob, passes notices of those values on to the cockpit's lights. RequestData broadcasts 'getd'
 * for both groups; a knob can be turned only while its message has a receiver. OnMouseDown chooses
 * the knob, MouseHeld counts frame time and makes the steps, and MouseReleased ends the turning.
 * Each message is also the knob's memory: the last number answered or sent stays in it, and
 * ShowHelp prints that number without asking again.
 */
#include "cockpit/knobs/dual_knob.h"

#include <cmath>
#include <cstdio>

#include "cockpit/panels/cockpit.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"

namespace {

// A knob's value as its subsystem last answered it; 0 when it is not a
// finite number.
double knobValue(const EventMessage& message) { return finiteOrZero(messageNumber(message)); }

void broadcastRequest(EventMessage& message, STag group)
{
    message.Broadcast('getd', static_cast<int32_t>(group.getCode()), 0);
}

} // namespace

CDualKnob::CDualKnob()
    : mOuterMessage(this)
    , mInnerMessage(this)
{
    // Starting at real 0 gives the help a defined reading, 0%, before a subsystem has answered.
    for (EventMessage* message : { &mOuterMessage, &mInnerMessage }) {
        message->SetReal(0.0);
        message->SetHardwareEngine(0, 0);
    }
}

CDualKnob::~CDualKnob() = default;

int CDualKnob::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'inca':
        mInnerArea.ReadObject(stream, true);
        return kTagHandled;
    case 'ouca':
        mOuterArea.ReadObject(stream, true);
        return kTagHandled;
    case 'igrp':
        stream.ReadTagValue(mInnerGroup);
        return kTagHandled;
    case 'ogrp':
        stream.ReadTagValue(mOuterGroup);
        return kTagHandled;
    case 'iinc':
    case 'idec':
    case 'oinc':
    case 'odec': {
        double& step = tag == 'iinc' ? mInnerIncrement
            : tag == 'idec'          ? mInnerDecrement
            : tag == 'oinc'          ? mOuterIncrement
                                     : mOuterDecrement;
        if (!readFiniteDouble(stream, step))
            ReportOnce(std::string("Dual knob step '") + tag.getText() + "' is not a number");
        return kTagHandled;
    }
    case 'usri':
        ReadUserData(stream, &mInnerMessage);
        return kTagHandled;
    case 'usro':
        ReadUserData(stream, &mOuterMessage);
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

int CDualKnob::EndRead()
{
    const int result = CGauge::EndRead();
    // The mouse methods test panel points, so both areas are shifted by the gauge's own position.
    mInnerArea.SetOffset(mX, mY);
    mOuterArea.SetOffset(mX, mY);
    return result;
}

void CDualKnob::RequestData()
{
    broadcastRequest(mInnerMessage, mInnerGroup);
    broadcastRequest(mOuterMessage, mOuterGroup);
}

int CDualKnob::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // The inner area is tried first, so where the two overlap the press goes to the inner knob.
    if (mInnerArea.IsHit(x, y)) mPressed = &mInnerArea;
    else if (mOuterArea.IsHit(x, y)) mPressed = &mOuterArea;
    else return 0;
    // The press only starts the clock. The first step comes from MouseHeld once kStepTime has
    // passed, so a short click changes nothing.
    mHoldTime = 0;
    capture = this;
    return 1;
}

int CDualKnob::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return 0;
    mHoldTime += gFrameTime;
    if (mHoldTime < kStepTime) return 1;
    // The remainder is dropped, not carried over: a frame of 20000 units gives one step, not two.
    mHoldTime = 0;
    // Off the knob the clock runs on without steps, and mPressed stays, so turning resumes when
    // the pointer comes back.
    if (!mPressed->IsHit(x, y)) return 1;
    const bool inner = mPressed == &mInnerArea;
    EventMessage& message = inner ? mInnerMessage : mOuterMessage;
    const STag group = inner ? mInnerGroup : mOuterGroup;
    if (!message.GetReceiver()) return 1;
    const int32_t groupCode = static_cast<int32_t>(group.getCode());
    double value = 0.0;
    if (buttons & 1) {
        // The value is asked for before each step, so that the step starts from the subsystem's
        // number and not from an old one. With both buttons down the left one wins.
        message.Send('getd', groupCode, 0);
        value = knobValue(message) - (inner ? mInnerDecrement : mOuterDecrement);
        // A value of 0.03 less a step of 0.05 gives -0.02 and becomes 0; the negated test turns a
        // NaN into 0 as well.
        if (!(value >= 0.0)) value = 0.0;
    } else if (buttons & 2) {
        message.Send('getd', groupCode, 0);
        value = knobValue(message) + (inner ? mInnerIncrement : mOuterIncrement);
        if (value > 1.0) value = 1.0;
    } else {
        return 1;
    }
    message.SetReal(value);
    message.Send('setd', groupCode, 0);
    return 1;
}

int CDualKnob::MouseReleased(int32_t, int32_t, int32_t)
{
    mPressed = nullptr;
    mHoldTime = 0;
    return 0;
}

int CDualKnob::MouseOver(int32_t x, int32_t y)
{
    if (mInnerArea.IsHit(x, y)) return mInnerArea.SetMouseCursor(this);
    if (mOuterArea.IsHit(x, y)) return mOuterArea.SetMouseCursor(this);
    return 0;
}

void CDualKnob::ShowHelp(int32_t x, int32_t y)
{
    for (CClickArea* area : { &mInnerArea, &mOuterArea }) {
        VRKStr help;
        if (!area->IsHit(x, y) || !area->GetHelpText(help) || help.getLength() == 0) continue;
        const double value = knobValue(area == &mInnerArea ? mInnerMessage : mOuterMessage);
        char line[64];
        // The percentage is cut, not rounded: 0.456 shows as 45%.
        std::snprintf(line, sizeof line, lookupFormat("%d%%"), TruncateToInt32(value * 100.0));
        DrawHelpText(help.getText(), line, nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

void CDualKnob::CollectSharedFiles(StringList& files)
{
    mInnerArea.CollectArtFiles(files);
    mOuterArea.CollectArtFiles(files);
}

int CSkyhawkLightKnob::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    // Group 0 is refused even if a knob's own group code is 0.
    if (id == 'chan' && group != 0 && (group == static_cast<int32_t>(mInnerGroup.getCode())
                            || group == static_cast<int32_t>(mOuterGroup.getCode()))) {
        // The level by the notice's type: an int converted, a real as it
        // is; a notice of any other type says nothing of a level.
        int32_t integer = 0;
        double level = 0.0;
        bool known = true;
        if (message->GetInt(integer)) level = integer;
        else if (!message->GetReal(level)) known = false;
        // A level that is not finite is dropped, and the light keeps the one it has.
        if (known && std::isfinite(level)) {
            if (auto* cockpit = dynamic_cast<CCockpit*>(mCockpit))
                cockpit->SetLightLevel(STag(static_cast<uint32_t>(group)), static_cast<float>(level));
        }
    }
    message->AddReceipt();
    return 0;
}
