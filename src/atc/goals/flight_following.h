#pragma once
// Traffic advisories. CFlightFollowing ('flfl') watches the airborne traffic
// within 5 nautical miles of the user's airplane and announces each target
// once; the tower, departure and approach services are built on it.
// CGoalSendTrafficUpdate ('traf') says one advisory and waits for "traffic
// in sight" or "negative contact"; the answer reaches the flight following
// through the subscription's returnValue (1 in sight, 2 negative contact).
//
// Targets are known by the traffic airplane's serial number. Serial numbers
// are not kept between runs, so the known list is not read back.
#include <array>
#include <cstdint>

#include "atc/goals/atc_goal.h"
#include "atc/traffic_info.h"
#include "avionics/radio/radio_transmission.h"

class CFlightFollowing : public CATCGoal {
public:
    static constexpr int32_t kPhaseTrafficUpdate = 10000;
    static constexpr int32_t kMaxInfos = 8;
    static constexpr int32_t kMaxKnown = 50;
    // Seconds between two searches; the timer starts past it, so the first
    // search runs at once.
    static constexpr float kSearchInterval = 30.0f;
    static constexpr float kFirstSearchTimer = 60.0f;

    CFlightFollowing();
    explicit CFlightFollowing(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('flfl'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Flight following"; }
    const char* GetPhaseText(int32_t value) const override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t GetInfoCount() const { return infoCount; }
    int32_t GetNextInfo() const { return nextInfo; }
    const CTrafficInfo& GetInfo(int32_t index) const { return infos[static_cast<size_t>(index)]; }
    int32_t GetKnownCount() const { return knownTrafficCount; }
    int32_t GetKnown(int32_t index) const { return knownTraffic[static_cast<size_t>(index)]; }

    int32_t useFlightFollowing = 0;
    float checkTrafficTimer = kFirstSearchTimer;

protected:
    // The traffic work after the base update: the tower and departure run it
    // after their own base update.
    void FollowTraffic(float seconds);

private:
    bool IsKnown(int32_t identity) const;
    void Search();

    std::array<CTrafficInfo, kMaxInfos> infos;
    int32_t infoCount = 0;
    int32_t nextInfo = 0;
    int32_t knownTrafficCount = 0;
    std::array<int32_t, kMaxKnown> knownTraffic {};
};

class CGoalSendTrafficUpdate : public CATCGoal {
public:
    enum EPhase : int32_t { kWaitChannel = 0, kHaveChannel, kSayMessage, kWaitResponse };

    CGoalSendTrafficUpdate() = default;
    CGoalSendTrafficUpdate(CATCSubscription* subscription, const CRadioTransmission& message);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('traf'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Send Traffic Update"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    void Bind(CATCSubscription* subscription) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CRadioTransmission transmission;
    float timer = 0.0f;
    float transmissionTime = 0.0f;
    int32_t repeatCount = 0;
};
