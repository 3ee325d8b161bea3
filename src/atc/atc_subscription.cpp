#include "atc/atc_subscription.h"

#include "foundation/streams/tagged_stream.h"
#include "scenery/navigation/comm.h"
#include "sim/navigation/segment.h"

namespace {

int32_t gNextSubscriptionId = 0;

} // namespace

CATCSubscription::CATCSubscription() : taxiPath(std::make_unique<CSegmentManager>()), id(gNextSubscriptionId++) {}

CATCSubscription::~CATCSubscription() = default;

int32_t CATCSubscription::PeekNextId() { return gNextSubscriptionId; }

int32_t CATCSubscription::GetServiceBits() const { return comm ? comm->GetType() : 0; }

void CATCSubscription::SetComm(const CComm* facility)
{
    if (!facility) {
        comm.reset();
        return;
    }
    auto copy = std::make_unique<CComm>();
    copy->CopyFrom(*facility);
    comm = std::move(copy);
}

void CATCSubscription::Attach(CATCSite* owner, CRadio* tunedRadio, CVehicle* ownerVehicle, float tunedFrequency)
{
    site = owner;
    radio = tunedRadio;
    vehicle = ownerVehicle;
    frequency = tunedFrequency;
}

namespace {

void moveQueue(CRadioTransmissionQueue& from, CRadioTransmissionQueue& to, int32_t id)
{
    to.Clear();
    while (const CRadioTransmission* front = from.Front()) {
        CRadioTransmission moved(*front);
        moved.atcID = id;
        to.Push(moved);
        from.Pop();
    }
}

} // namespace

void CATCSubscription::TakeConversation(CATCSubscription& restored)
{
    moveQueue(restored.pilotToController, pilotToController, id);
    moveQueue(restored.controllerToPilot, controllerToPilot, id);
    msg = restored.msg;
    lastTransmission = restored.lastTransmission;
    desiredAltitude = restored.desiredAltitude;
    desiredMagneticHeading = restored.desiredMagneticHeading;
    useAbbreviatedCallsign = restored.useAbbreviatedCallsign;
    taxiPath = std::move(restored.taxiPath);
    restored.taxiPath = std::make_unique<CSegmentManager>();
    vfr = restored.vfr;
    desiredSquawkCode = restored.desiredSquawkCode;
    atisCode = restored.atisCode;
    returnValue = restored.returnValue;
    atcSpeakerNumber = restored.atcSpeakerNumber;
    pilotSpeakerNumber = restored.pilotSpeakerNumber;
}

void CATCSubscription::ReAddress()
{
    CRadioTransmissionQueue held;
    moveQueue(pilotToController, held, id);
    moveQueue(held, pilotToController, id);
    moveQueue(controllerToPilot, held, id);
    moveQueue(held, controllerToPilot, id);
}

int CATCSubscription::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pltT': pilotToController.ReadObject(stream, true); break;
    case 'cntr': controllerToPilot.ReadObject(stream, true); break;
    case 'msg_': msg.ReadObject(stream, true); break;
    case 'lstT': lastTransmission.ReadObject(stream, true); break;
    case 'dalt': stream.ReadFloat(desiredAltitude); break;
    case 'dhed': stream.ReadFloat(desiredMagneticHeading); break;
    case 'sAbb': stream.ReadInt(useAbbreviatedCallsign); break;
    case 'taxi': taxiPath->ReadObject(stream, true); break;
    case 'vfr_': stream.ReadInt(vfr); break;
    case 'sqwk': stream.ReadInt(desiredSquawkCode); break;
    case 'tsCd': stream.ReadChar(atisCode); break;
    case 'frqn': stream.ReadFloat(frequency); break;
    case 'rtrn': stream.ReadInt(returnValue); break;
    case 'tcVc': stream.ReadInt(atcSpeakerNumber); break;
    case 'pltV': stream.ReadInt(pilotSpeakerNumber); break;
    case 'atln': stream.ReadInt(atcListener); break;
    case 'plln': stream.ReadInt(pilotListener); break;
    // The id written is the counter's next value; a restored subscription
    // keeps the fresh one it took when it was made.
    case 'cont': {
        int32_t ignored = 0;
        stream.ReadInt(ignored);
        break;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CATCSubscription::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Centre and ATIS conversations are not kept: they start afresh.
    if (GetServiceBits() & (0x40 | 0x80)) return;
    stream.WriteTag('pltT', "---- pilotToController ----");
    pilotToController.WriteObject(stream);
    stream.WriteTag('cntr', "---- controllerToPilot ----");
    controllerToPilot.WriteObject(stream);
    stream.WriteTag('msg_', "---- msg ----");
    msg.WriteObject(stream);
    stream.WriteTag('lstT', "---- lastTransmission ----");
    lastTransmission.WriteObject(stream);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteFloat(desiredAltitude);
    stream.WriteTag('dhed', "---- desiredMagneticHeading ----");
    stream.WriteFloat(desiredMagneticHeading);
    stream.WriteTag('sAbb', "---- useAbbreviatedCallsign ----");
    stream.WriteInt(useAbbreviatedCallsign);
    if (taxiPath->GetEntryCount() > 0) {
        stream.WriteTag('taxi', "---- taxiway path----");
        taxiPath->WriteObject(stream);
    }
    stream.WriteTag('vfr_', "---- vfr ----");
    stream.WriteInt(vfr);
    stream.WriteTag('sqwk', "---- desiredSquawkCode ----");
    stream.WriteInt(desiredSquawkCode);
    if (atisCode != 0) {
        stream.WriteTag('tsCd', "---- atisCode ----");
        stream.WriteChar(atisCode);
    }
    stream.WriteTag('frqn', "---- frequency ----");
    stream.WriteFloat(frequency);
    stream.WriteTag('rtrn', "---- returnValue ----");
    stream.WriteInt(returnValue);
    stream.WriteTag('tcVc', "---- atcSpeakerNumber ----");
    stream.WriteInt(atcSpeakerNumber);
    stream.WriteTag('pltV', "---- pilotSpeakerNumber ----");
    stream.WriteInt(pilotSpeakerNumber);
    stream.WriteTag('cont', "---- count ----");
    stream.WriteInt(gNextSubscriptionId);
    stream.WriteTag('atln', "---- atc listener ID ----");
    stream.WriteInt(atcListener);
    stream.WriteTag('plln', "----  ----");
    stream.WriteInt(pilotListener);
}
