#pragma once
// Approach control. CGoalIFRApproach ('ifra') vectors an airplane through a
// chute of three segments around the active runway (the parallel legs 5
// statute miles to either side and the final course from 15 to 6 statute
// miles out), keeps its altitude within limits that grow with the distance
// and hands it to the tower once established within 6 nautical miles.
// CGoalVFRApproach ('vfra') grants the approach, assigns code 1200 and hands
// the airplane to the tower within 6 statute miles. Both keep the flight
// following's data but give no traffic advisories.
//
// a and b are the site's runway distances in nautical miles: a out on the
// approach side, b right of the landing direction; chute points are statute
// miles on the same axes.
#include <array>
#include <cstdint>
#include <memory>

#include "atc/goals/flight_following.h"
#include "atc/goals/follow_segment.h"
#include "sim/navigation/segment.h"

class CVehicle;

// The speed an approach allows (feet a second): at most 250 knots.
double approachSpeedLimit(double speed);

class CGoalIFRApproach : public CFlightFollowing {
public:
    enum EPhase : int32_t { kGotoChute = 9000, kAlignForApproach = 9001, kHandoffToTower = 9002, kAIOnGlideslope = 9004 };
    static constexpr float kAltitudeNagInterval = 90.0f;  // seconds
    static constexpr int32_t kSegmentCount = 3;

    CGoalIFRApproach();
    // Chooses the voice.
    explicit CGoalIFRApproach(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('ifra'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "IFR Approach"; }
    const char* GetPhaseText(int32_t value) const override;
    void GetStatusText(std::vector<std::string>& list, int32_t depth) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    void Bind(CATCSubscription* subscription) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Whether an airplane at (a, b) may join the final segment.
    static bool IsInCone(double a, double b);
    const CSegment& GetSegment(int32_t index) const { return segments[static_cast<size_t>(index)]; }
    CGoalFollowSegment* GetFollowSegment() const { return followSegment.get(); }

    float altitudeNagTimer = 0.0f;
    float handoffTimer = 0.0f;
    int32_t currentSegment = 0;
    int32_t approachGranted = 0;
    int32_t assignedSquawk = 0;
    int32_t desiredAltitude = -1;
    int32_t finalAltitude = 0;

private:
    void BuildSegments();
    double Elevation() const;
    // Adds a climb or descent to the prepared message when one is needed;
    // whether it added one.
    bool CheckAltitude(double a, double b);
    void ChooseStart(double a, double b);
    bool IsEstablished(double a, double b);
    void SayHeading();
    void SendCopilotMessage();
    void LimitSpeed(double speed);
    void AnswerRequest(double a, double b);
    void StartFollowing();

    std::array<CSegment, kSegmentCount> segments;
    std::unique_ptr<CGoalFollowSegment> followSegment;
    // A stream named a segment outside the chute.
    bool restartIdle = false;
};

class CGoalVFRApproach : public CFlightFollowing {
public:
    enum EPhase : int32_t { kHandoffToTower = 20000, kContacted = 20001 };

    CGoalVFRApproach() = default;
    explicit CGoalVFRApproach(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('vfra'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "VFR Approach"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t approachGranted = 0;
    int32_t contacted = 0;

private:
    // Statute miles from the airplane to the controller.
    double DistanceMiles() const;
};
