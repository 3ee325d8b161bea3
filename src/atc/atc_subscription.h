#pragma once
// CATCSubscription: one conversation between one radio and an ATC site. It
// holds both message queues, the conversation state the controller keeps
// for the airplane (altitude, heading, squawk, ATIS letter, taxi route) and
// the listeners the frequency space knows it by. The site owns it; the
// radio only points at it.
#include <cstdint>
#include <memory>

#include "avionics/radio/radio_transmission.h"
#include "foundation/streams/streamable_object.h"

class CATCSite;
class CComm;
class CRadio;
class CSegmentManager;
class CVehicle;

class CATCSubscription : public CStreamableObject {
public:
    CATCSubscription();
    ~CATCSubscription() override;
    CATCSubscription(const CATCSubscription&) = delete;
    CATCSubscription& operator=(const CATCSubscription&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A further slot that subclasses may fill; it does nothing here.
    virtual void Unused() {}

    // The id the next subscription takes: ids count from 0 for the whole
    // run and are never reused.
    static int32_t PeekNextId();

    int32_t GetId() const { return id; }
    CATCSite* GetSite() const { return site; }
    CRadio* GetRadio() const { return radio; }
    CVehicle* GetVehicle() const { return vehicle; }
    const CComm* GetComm() const { return comm.get(); }
    // Service bits of the tuned facility; 0 without one.
    int32_t GetServiceBits() const;
    // Takes a copy of the facility.
    void SetComm(const CComm* facility);
    // The conversation of a restored subscription: queues, state and
    // speakers, the messages re-addressed to this subscription's id.
    void TakeConversation(CATCSubscription& restored);
    // Its queued messages take its id.
    void ReAddress();
    void Attach(CATCSite* owner, CRadio* tunedRadio, CVehicle* owner_vehicle, float tunedFrequency);

    CRadioTransmissionQueue pilotToController;
    CRadioTransmissionQueue controllerToPilot;
    CRadioTransmission msg;
    CRadioTransmission lastTransmission;
    float desiredAltitude = 0.0f;          // feet
    float desiredMagneticHeading = 0.0f;   // degrees
    int32_t useAbbreviatedCallsign = 0;
    std::unique_ptr<CSegmentManager> taxiPath;
    int32_t vfr = 1;
    int32_t desiredSquawkCode = -1;
    char atisCode = 0;                     // 0: none given yet
    float frequency = 0.0f;                // MHz
    int32_t returnValue = 0;
    int32_t atcSpeakerNumber = -1;
    int32_t pilotSpeakerNumber = -1;
    int32_t atcListener = -1;
    int32_t pilotListener = -1;
    int32_t currentSpeaker = -1;

private:
    CRadio* radio = nullptr;
    std::unique_ptr<CComm> comm;
    CATCSite* site = nullptr;
    CVehicle* vehicle = nullptr;
    int32_t id = 0;
};
