/*
 * Four cockpit units that answer panel messages and save their settings: a course selector, an
 * audio selector, marker beacon lamps and an emergency transmitter. Each handler first refuses
 * messages for another unit number, then answers 'getd' with a value or applies 'setd', and hands
 * what it does not know to CDependent. Changes are announced to the panels as they happen, through
 * SendChange or a 'chan' broadcast. The marker lamps are worked out on demand, at most once per
 * value of a frame counter that Update advances, while the transmitter watches the airspeed in its
 * own Update.
 */
#include "systems/cabin/radio_panels.h"

#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/panel_address.h"
#include "systems/controls/control_support.h"

// ---------------------------------------------------------------- CNavigationGage

CNavigationGage::CNavigationGage()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::GAUGE;
}

CNavigationGage& CNavigationGage::operator=(const CNavigationGage& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    obs = other.obs;
    return *this;
}

CSubsystem* CNavigationGage::Clone() { return cloneSubsystem(*this); }

// Stores the heading without announcing it, unlike the 'setd' path, which goes through SendChange.
void CNavigationGage::SetObs(int32_t degrees)
{
    const int32_t wrapped = TruncateToInt32(WrapDegrees360(degrees));
    // 360 and 0 are the same heading; only 0 is kept, so that comparisons and the display see one
    // value.
    obs = wrapped == 360 ? 0 : wrapped;
}

int CNavigationGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A message for another unit ends here with 0; CDependent sees only those for this unit or for
    // any unit.
    if (!message || !isUnitOf(*this, *message)) return 0;
    if (!isOwnAddress(*this, group, *message)) return CDependent::ReceiveMessage(messageId, group, message);
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    // A read may leave the datum at 0, but a set has to name 'obs_'.
    if (messageId == 'getd' && (datum == 0 || datum == static_cast<int32_t>('obs_'))) {
        message->SetInt(obs, this);
        return 1;
    }
    if (messageId == 'setd' && datum == static_cast<int32_t>('obs_')) {
        double wanted = 0.0;
        // The two step actions start from the current heading and ignore the number in the
        // message. From 359, 'incr' wants 360, which ends as 0.
        if (message->GetAction() == static_cast<int32_t>('decr')) wanted = obs - 1.0;
        else if (message->GetAction() == static_cast<int32_t>('incr')) wanted = obs + 1.0;
        else wanted = messageNumber(*message);
        // Truncation comes after the wrap and drops fractions: 90.7 is set as 90.
        int32_t value = TruncateToInt32(WrapDegrees360(wanted));
        if (value == 360) value = 0;
        SendChange(&obs, value);
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

int CNavigationGage::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'obs_') return CDependent::ReadTag(tagRead, stream);
    stream.ReadInt(obs);
    return kTagHandled;
}

void CNavigationGage::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('obs_', "---- OBS Heading ----");
    stream.WriteInt(obs);
}

// ---------------------------------------------------------------- CAudioPanel

const CAudioPanel::SSelection CAudioPanel::kSelectionTable[kSelections] = {
    {'mrks', "-- Marker Sensitivity HI --"},
    {'mics', "-- MIC Select --"},
    {'sTel', "-- Telephone on speaker --"},
    {'sCm1', "-- COM1 on speaker --"},
    {'sCm2', "-- COM2 on speaker --"},
    {'sNv1', "-- NAV1 on speaker --"},
    {'sNv2', "-- NAV2 on speaker --"},
    {'sDME', "-- DME on speaker --"},
    {'sADF', "-- ADF on speaker --"},
    {'sMkr', "-- Marker on speaker --"},
    {'sAto', "-- auto speaker audio --"},
    {'pTel', "-- Telephone on headphones --"},
    {'pCm1', "-- COM1 on headphones --"},
    {'pCm2', "-- COM2 on headphones --"},
    {'pNv1', "-- NAV1 on headphones --"},
    {'pNv2', "-- NAV2 on headphones --"},
    {'pDME', "-- DME on headphones --"},
    {'pADF', "-- ADF on headphones --"},
    {'pMkr', "-- Marker on headphones --"},
    {'pAto', "-- auto headphone audio --"},
};

CAudioPanel::CAudioPanel()
    : CDependent(STag(kSignature))
{
}

CAudioPanel& CAudioPanel::operator=(const CAudioPanel& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    for (size_t i = 0; i < kSelections; ++i) selections[i] = other.selections[i];
    return *this;
}

CSubsystem* CAudioPanel::Clone() { return cloneSubsystem(*this); }

// The position in kSelectionTable is also the position in selections, so a table row and its
// stored value share one index. Reordering the rows is harmless to files, which carry the tags and
// not the indexes.
int CAudioPanel::IndexOf(uint32_t selectionTag)
{
    for (size_t i = 0; i < kSelections; ++i) {
        if (kSelectionTable[i].tag == selectionTag) return static_cast<int>(i);
    }
    return -1;
}

int32_t* CAudioPanel::Find(uint32_t selectionTag)
{
    const int index = IndexOf(selectionTag);
    return index < 0 ? nullptr : &selections[index];
}

int32_t CAudioPanel::GetSelection(uint32_t selectionTag) const
{
    const int index = IndexOf(selectionTag);
    // -1 marks an unknown tag, as distinct from 0, a selection that is off.
    return index < 0 ? -1 : selections[index];
}

int CAudioPanel::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isUnitOf(*this, *message)) return 0;
    // Here the group itself names the selection, such as 'sCm1', instead of the unit id with a
    // datum. A tag outside the table goes to CDependent.
    int32_t* selection = Find(static_cast<uint32_t>(group));
    if (!selection || (messageId != 'getd' && messageId != 'setd'))
        return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(*selection, this);
        return 1;
    }
    const int32_t value = TruncateToInt32(messageNumber(*message));
    // The change is sent under the selection's own tag, the same one a panel uses to ask for it.
    SendChange(STag(static_cast<uint32_t>(group)), selection, value, HW::SWITCH, unitNumber);
    message->SetReceiver(this);
    return 1;
}

int CAudioPanel::ReadTag(STag tagRead, CStream& stream)
{
    int32_t* selection = Find(tagRead.getCode());
    if (!selection) return CDependent::ReadTag(tagRead, stream);
    // Only 'mics' has a number after its tag; for the others the tag alone means 1.
    if (tagRead == 'mics') stream.ReadInt(*selection);
    else *selection = 1;
    return kTagHandled;
}

void CAudioPanel::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    for (size_t i = 0; i < kSelections; ++i) {
        // A missing tag stands for 0. A selection other than 'mics' loses its exact value in a
        // file: one set to 2 is written as a bare tag and read back as 1.
        if (selections[i] == 0) continue;
        stream.WriteTag(STag(kSelectionTable[i].tag), kSelectionTable[i].comment);
        if (kSelectionTable[i].tag == 'mics') stream.WriteInt(selections[i]);
    }
}

// ---------------------------------------------------------------- CMarkerPanel

CMarkerPanel::CMarkerPanel()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

CMarkerPanel& CMarkerPanel::operator=(const CMarkerPanel& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // Both frame numbers go with the lamps, so the copy knows whether the lamp values it received
    // are still current.
    frameCounter = other.frameCounter;
    computedFrame = other.computedFrame;
    outer = other.outer;
    middle = other.middle;
    inner = other.inner;
    announceChanges = other.announceChanges;
    return *this;
}

CSubsystem* CMarkerPanel::Clone() { return cloneSubsystem(*this); }

void CMarkerPanel::Update(double)
{
    // The counter is only compared for equality with computedFrame, so wrapping to 0 does no harm.
    // Until this runs again, further questions get the lamps already computed.
    if (++frameCounter > kFrameWrap) frameCounter = 0;
}

// Asking also marks the frame as computed. A caller that gets 0 must therefore do the scan,
// because the next call in the same frame gets 1.
int32_t CMarkerPanel::AlreadyComputed()
{
    if (computedFrame == frameCounter) return 1;
    computedFrame = frameCounter;
    return 0;
}

// Returns 1 after a fresh scan and 0 when the lamps of this frame were reused. Without an owner or
// navigation data a fresh scan leaves all three lamps off.
int32_t CMarkerPanel::ComputeMarkers()
{
    if (AlreadyComputed()) return 0;
    // The old lamps are saved before clearing, since the announcement below is made from the
    // difference.
    const int32_t was[3] = {outer, middle, inner};
    outer = middle = inner = 0;
    if (owner && gNavDataManager) {
        const double height = owner->GetHeightAboveGround();
        // Below the full width the square narrows to the beacon.
        const double reach = height >= kFullWidthHeight ? kHalfWidth : height / kFullWidthHeight * kHalfWidth;
        const SPosition& here = owner->GetPosition();
        CILSIter walk(&gNavDataManager->GetILSList());
        while (CILS* beacon = walk.next()) {
            int32_t* lamp = nullptr;
            switch (beacon->GetType()) {
            case kInnerMarker: lamp = &inner; break;
            case kMiddleMarker: lamp = &middle; break;
            case kOuterMarker: lamp = &outer; break;
            // This continues the while loop, not the switch: other station types are skipped, and
            // lamp is never null when it is written.
            default: continue;
            }
            const SVector offset = beacon->GetPosition().VectorFrom(here);
            const double x = std::fabs(offset.x);
            const double z = std::fabs(offset.z);
            // The zone is a square along the x and z axes, not a circle: a beacon at 0.9 of the
            // reach on both axes counts, though it is about 1.27 reaches away. A lamp is only ever
            // set here, so one beacon out of range cannot put out a lamp lit by another of its
            // type.
            if (x < kHalfWidth && z < kHalfWidth && x < reach && z < reach) *lamp = 1;
        }
    }
    // Sent after all three lamps are final. A listener that asks back during the broadcast gets
    // these values without a second scan, because the frame is already marked.
    if (announceChanges) {
        const int32_t now[3] = {outer, middle, inner};
        const uint32_t datums[3] = {'outr', 'midl', 'innr'};
        for (int i = 0; i < 3; ++i) {
            if (now[i] == was[i]) continue;
            EventMessage message(this);
            message.SetInt(now[i]);
            message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datums[i]));
            message.Broadcast('chan', 'mrkr', 0);
        }
    }
    return 1;
}

int32_t CMarkerPanel::IsOuterMarker()
{
    ComputeMarkers();
    return outer;
}

int32_t CMarkerPanel::IsMiddleMarker()
{
    ComputeMarkers();
    return middle;
}

int32_t CMarkerPanel::IsInnerMarker()
{
    ComputeMarkers();
    return inner;
}

// Null pointers are allowed for lamps the caller does not need.
void CMarkerPanel::GetMarkers(int32_t* outerOut, int32_t* middleOut, int32_t* innerOut)
{
    ComputeMarkers();
    if (outerOut) *outerOut = outer;
    if (middleOut) *middleOut = middle;
    if (innerOut) *innerOut = inner;
}

int CMarkerPanel::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isUnitOf(*this, *message)) return 0;
    // Only 'getd' and 'setd' at the panel's own address are handled below; other messages go to
    // CDependent.
    if (!isOwnAddress(*this, group, *message) || (messageId != 'getd' && messageId != 'setd'))
        return CDependent::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        switch (datum) {
        case 'outr': message->SetInt(IsOuterMarker(), this); return 1;
        case 'midl': message->SetInt(IsMiddleMarker(), this); return 1;
        case 'innr': message->SetInt(IsInnerMarker(), this); return 1;
        default: break;
        }
    }
    // The lamps answer three questions and cannot be set: anything else is
    // taken, answered with 0 and told to the log.
    Log("\nMarker panel: unsupported '%s' of datum '%s'\n", STag(static_cast<uint32_t>(messageId)).getText(),
        STag(datum).getText());
    if (messageId == 'getd') message->SetInt(0, this);
    else message->SetReceiver(this);
    return 1;
}

// ---------------------------------------------------------------- CEmergencyLocator

CEmergencyLocator::CEmergencyLocator()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::SWITCH;
    hardwareState = 0;
    quietState = 0;
}

CEmergencyLocator& CEmergencyLocator::operator=(const CEmergencyLocator& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    switchPosition = other.switchPosition;
    gLimit = other.gLimit;
    transmitting = other.transmitting;
    // The copy's first Update then measures from the same speed as the original, instead of taking
    // the difference to some other speed for a deceleration.
    lastForwardSpeed = other.lastForwardSpeed;
    return *this;
}

CSubsystem* CEmergencyLocator::Clone() { return cloneSubsystem(*this); }

// Switch and light changes go out under the same unit id; the hardware type tells a listener which
// of them the value belongs to.
void CEmergencyLocator::Publish(int32_t value, HardwareType hardware)
{
    EventMessage message(this);
    message.SetInt(value);
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.Broadcast('chan', static_cast<int32_t>(unitId.getCode()), 0);
}

void CEmergencyLocator::SetTransmitting(int32_t on)
{
    // Update may call this in many frames in a row, so the light is announced only when it really
    // changes.
    if (on == transmitting) return;
    transmitting = on;
    Publish(transmitting, HW::LIGHT);
}

void CEmergencyLocator::SetSwitch(int32_t position)
{
    const int32_t before = switchPosition;
    switch (position) {
    case kOn:
        switchPosition = kOn;
        SetTransmitting(0);
        break;
    case kArmed: switchPosition = kArmed; break;
    case kReset:
        switchPosition = kReset;
        SetTransmitting(1);
        break;
    // An unknown position leaves everything as it was and announces nothing.
    default: return;
    }
    if (switchPosition != before) Publish(switchPosition, HW::SWITCH);
}

void CEmergencyLocator::Update(double dt)
{
    // The deceleration is a rate over dt: a frame without time tells none.
    if (!(dt > 0.0) || !owner) return;
    const float forward = static_cast<float>(owner->GetBodyAirVelocity().z);
    // gLimit is in ft/s², so the speed is taken in ft/s. With a limit of 5 g, about 161 ft/s², a
    // frame of 0.05 s has to lose more than about 8 ft/s. Update never switches the transmitter
    // off: once tripped, it stays on through gentler frames.
    if (switchPosition == kArmed && (forward - lastForwardSpeed) / dt < -gLimit) SetTransmitting(1);
    // Followed in every position, so that arming it after a landing does
    // not take the whole landing for one frame's deceleration.
    lastForwardSpeed = forward;
}

int CEmergencyLocator::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isUnitOf(*this, *message)) return 0;
    // Only the unit id is compared here, because the hardware type chooses between switch and
    // light below. Both can be read, but only the switch can be set.
    if (group != static_cast<int32_t>(unitId.getCode())) return CDependent::ReceiveMessage(messageId, group, message);
    const int32_t hardware = message->GetUser(EventMessage::HARDWARE);
    if (messageId == 'getd' && (hardware == HW::SWITCH || hardware == HW::LIGHT)) {
        message->SetInt(hardware == HW::SWITCH ? switchPosition : transmitting, this);
        return 1;
    }
    if (messageId == 'setd' && hardware == hardwareType) {
        SetSwitch(TruncateToInt32(messageNumber(*message)));
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

int CEmergencyLocator::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'gLim': {
        float g = 0.0f;
        stream.ReadFloat(g);
        // Files hold the limit in g and the object in ft/s²; WriteTags divides by the same factor.
        gLimit = static_cast<float>(g * kFeetPerSecondSquaredPerG);
        return kTagHandled;
    }
    // Stored directly, not through SetSwitch, so loading announces nothing and leaves transmitting
    // alone.
    case 'eltS': stream.ReadInt(switchPosition); return kTagHandled;
    default: return CDependent::ReadTag(tagRead, stream);
    }
}

void CEmergencyLocator::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        // The position is written even when it is 0; whether the unit was transmitting is not
        // written here.
        stream.WriteTag('eltS', "-- ELT Switch State (0=On|1=Auto|2=Reset) --");
        stream.WriteInt(switchPosition);
    } else if (kind == kVehicleStream) {
        stream.WriteTag('gLim', "-- G Limit --");
        stream.WriteFloat(static_cast<float>(gLimit / kFeetPerSecondSquaredPerG));
    }
}
