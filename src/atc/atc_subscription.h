#pragma once
// CATCSubscription: one conversation between one radio and an ATC site. It
// holds both message queues, the conversation state the controller keeps
// for the airplane (altitude, heading, squawk, ATIS letter, taxi route) and
// the listeners the frequency space knows it by. The site owns it; the
// radio only points at it.
//
// Every radio message of the conversation is composed here: the controller's
// and the pilot's headers (call sign and facility), then phrase items added
// by the builders (atc_messages.cpp), each with its read-back phrase and the
// tag the receiving logic reacts to. Builders add to `msg` after the caller
// has prepared it. Units: feet, MHz, degrees unless said.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/radio_transmission.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CAirport;
class CATCGoal;
class CATCSite;
class CComm;
class CFlightPlan;
class CRadio;
class CSegmentManager;
class CTrafficInfo;
class CVehicle;
class CWorldObject;

// Altitudes as controllers say them: (x + 500) / 1000 (resp. (x + 50) /
// 100) truncated toward zero, times 1000 (resp. 100).
int32_t RoundToThousand(int32_t x);
int32_t RoundToHundred(int32_t x);
// The sign of x times |x| rounded to thousands from 1000 feet on, else to
// hundreds.
int32_t RoundAltitude(int32_t x);
// Nautical miles needed to descend from the altitude to the target at the
// speed (knots) at 1000 feet a minute; 200 when the distance left is above
// 200, 0 when there is nothing to descend.
float DescentDistance(float altitude, float targetAltitude, float speed, float distance);
// The situation's clock in seconds; 0 without a situation.
float GetSituationTime();

class CATCSubscription : public CStreamableObject {
public:
    // A message holds at most this many phrase items.
    static constexpr int32_t kMaxPhraseItems = CRadioTransmission::kMaxPhrases;
    // Header phrases: the controller's first message of a conversation and
    // the later ones, the pilot's calls before and after it.
    static constexpr int32_t kControllerFullHeader = 970;
    static constexpr int32_t kControllerShortHeader = 980;
    static constexpr int32_t kPilotFullHeader = 950;
    static constexpr int32_t kPilotShortHeader = 900;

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
    // speakers, the messages re-addressed to this subscription.
    void TakeConversation(CATCSubscription& restored);
    // Its queued messages are addressed anew (ReAddress of each).
    void ReAddress();
    // A message of this conversation composed in another run (listener
    // numbers, queue identities and sender names are not saved) gets this
    // subscription's id, frequency, listeners, reply queue and sender name,
    // the pilot's or the controller's as the sender was.
    void ReAddress(CRadioTransmission& message) const;
    void Attach(CATCSite* owner, CRadio* tunedRadio, CVehicle* owner_vehicle, float tunedFrequency);

    // ---- composing
    // The controller's header: sender fields, the current speaker becomes
    // the controller's, call sign and facility symbols, phrase 970 with the
    // full call sign the first time, 980 with the abbreviated one after.
    void PrepareControllerMessage() { PrepareControllerMessage(msg); }
    void PrepareControllerMessage(CRadioTransmission& r);
    // The pilot's header: phrase 950 (facility and full call sign) until a
    // controller message was prepared, then 900 (abbreviated call sign).
    void PreparePilotMessage() { PreparePilotMessage(msg); }
    void PreparePilotMessage(CRadioTransmission& r);
    // Stores the item and appends the phrase for the message's speaker; a
    // 21st item is reported and dropped.
    void AddPhrase(CRadioTransmission& r, int32_t phraseId, STag tag, int32_t readbackPhraseId);
    // The speaker of the message: the pilot's when the pilot sends it.
    int32_t SpeakerOf(const CRadioTransmission& r) const;

    // ---- builders (each adds to msg)
    void AddIfrp();
    void AddVfrp();
    void AddExtendPlan();
    void AddPlanExtended();
    void AddClosePlan();
    void AddPlanClosed();
    void AddPlanOpened();
    void AddTapp();
    void AddAppr(int32_t patternFlag);
    void AddClimb(float altitude);
    void AddDescend(float altitude);
    void AddMaintain(float altitude);
    void AddTrmd();
    void AddContactTower(float frequency);
    void AddContactGround(float frequency);
    void AddContactDeparture(float frequency);
    void AddContactApproach(float frequency);
    void AddContactClearance(float frequency);
    void AddContactCenter(float frequency);
    void AddContactATIS(float frequency);
    void AddCnap();
    void AddMiss();
    void AddClnd();
    void AddTrbs();
    void AddTrdw();
    void AddTrfn();
    void AddTake();
    void AddDpta();
    void AddDrtr();
    void AddRvta();
    void AddVectorsToAirport();
    void AddRapp();
    void AddGord();
    void AddExtd();
    void AddTkof();
    void AddRqto();
    void AddGtto();
    // The site's wind now: direction and speed (with the gust), "calm"
    // without wind, nothing when the weather does not say.
    void AddWind();
    void AddThru();
    void AddRadarContact();
    void AddGddy();
    void AddRxir();
    void AddRxtt();
    void AddRalt();
    void AddRdck();
    void AddTaxiToRunway();
    void AddTxtp();
    void AddHoldPosition();
    void AddTxca();
    void AddClearance();
    void AddRequestClearance();
    void AddVectors(int32_t heading);
    void AddSquawk();
    void AddLoudAndClear();
    void AddAltimeter();
    void AddSayAgain();
    void AddNegativeContact();
    void AddTrafficInSight();
    void AddTraffic(const CTrafficInfo& traffic);
    void AddFlfw();
    void AddRpps();
    void AddNxwy();
    void AddHigher();
    void AddLower();
    void AddRown();
    void AddOffc(float feet);
    void AddRoger();
    void AddNegative();

    // ---- altitude requests (each prepares a controller message)
    void AnswerRequestHigher();
    void AnswerRequestLower();

    // ---- voices and squawk codes
    void ChoosePilotSpeaker();
    int32_t NewSquawkCode();
    bool IsValidSquawkCode(int32_t code) const;
    bool NeedsNewSquawkCode() const;
    // The code of the airplane's first transponder while it replies (modes
    // 5 and 6), else -1.
    int32_t GetTransponderCode() const;

    // ---- queries for goals
    SPosition GetTransmitterPosition() const;
    bool IsPlayerAirplane() const;
    CAirport* GetAirport() const;
    CFlightPlan* GetFlightPlan() const;
    VRKStr GetSiteName() const;
    CWorldObject* FindAirportObject() const;
    bool IsAtTakeoffPosition() const;
    // Closer than 300 feet.
    bool IsNear(const SPosition& position) const;
    bool IsOnActiveRunway() const;
    bool IsOnAirport() const;
    bool FindTaxiPathToActiveRunway();
    bool FindTaxiPathToNode(SPosition& end);
    bool ClaimRunway();
    void ReleaseRunway();
    double AlongRunwayDistance() const;
    double CrossRunwayDistance() const;
    SPosition PointFromRunway(double milesAlong, double milesAcross) const;
    bool IsSquawkInUse(int32_t code) const;
    // 80 % of the airplane's ceiling, truncated; 0 for another vehicle.
    int32_t CruiseCeiling() const;
    // The airplane reads back every waiting call of its radio.
    void SendReadback();
    // The read-back of the oldest waiting call, composed but not queued; the
    // call (and the "say again?" calls after it) leave the radio's queue.
    // False, nothing changed, when none waits or the send queue is full.
    bool BuildReadback(CRadioTransmission& readback);

    // ---- the controller's goals (the goal tree is in atc/goals)
    static constexpr int32_t kMaxTrafficFound = 3;
    // Airborne traffic within 5 nautical miles, at most 3 targets in the
    // situation's list order, each known by its airplane's serial number
    // (atc_traffic.cpp).
    void FindTraffic(CTrafficInfo* found, int32_t& count) const;
    // The tuned facility offers only these services (the root's menu).
    void SetServiceBits(int32_t bits);
    // The root of the goal tree; null until one is started.
    CATCGoal* GetGoal() const { return goal.get(); }
    // A new root made by the factory ('goal', 'atop') and started; none
    // while that row has no creator.
    void StartGoal();
    // The root's update (seconds of the frame).
    void Update(float seconds);
    // The user called ATC on this radio: the goals' menu.
    void ShowMenu();
    // "ATC" and the goal tree's status lines.
    void PrintGoals(std::vector<std::string>& lines) const;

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
    std::unique_ptr<CATCGoal> goal;
    CATCSite* site = nullptr;
    CVehicle* vehicle = nullptr;
    int32_t id = 0;
};
