#pragma once
// The vacuum system: engine-driven pneumatic pumps, the suction gauge that
// owns and runs them, and the base of every air-driven subsystem (the gyros
// and the de-ice boots), which finds the gauge and judges from it whether it
// is driven. Pressures psi.
#include <cstdint>
#include <memory>
#include <vector>

#include "systems/network/dependent.h"

class CEngineManager;

// One pump; it exists only inside a suction gauge, which reads, updates
// and copies it.
class CPneumaticPump : public CDependent {
public:
    CPneumaticPump();
    ~CPneumaticPump() override;
    CPneumaticPump& operator=(const CPneumaticPump& other);

    // Then the own message carries the engine number, and both announcers
    // ('inop' and 'dIce') are set.
    void Initialize() override;
    // Then finds the engine manager ('ENGM').
    void Connect() override;
    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    // A pump whose full-pressure rpm is not above its minimum rpm has no
    // pressure line: raised as a corrupt file.
    int EndRead() override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void SelectDeice() { targetPressure = deicePressure; }
    virtual void SelectSuction() { targetPressure = suctionPressure; }
    virtual int IsAtDeicePressure() { return pressure == static_cast<float>(deicePressure) ? 1 : 0; }
    virtual int IsAtSuctionPressure() { return pressure == static_cast<float>(suctionPressure) ? 1 : 0; }
    virtual float GetPressure() { return pressure; }
    // The rpm of the pump's engine; 0 without an engine manager.
    virtual double GetEngineRpm();

    int32_t GetEngineNumber() const { return engineNumber; }
    int32_t GetTargetPressure() const { return targetPressure; }
    const CAnnouncer* GetInoperativeAnnouncer() const { return inoperative; }
    const CAnnouncer* GetDeiceAnnouncer() const { return deiceAnnouncer; }

private:
    int32_t engineNumber = 1;
    CEngineManager* engineManager = nullptr; // not owned
    CAnnouncer* inoperative = nullptr;
    CAnnouncer* deiceAnnouncer = nullptr;
    float pressure = 0.0f;
    int32_t targetPressure = 5;
    int32_t deicePressure = 18;
    int32_t suctionPressure = 5;
    // Delivered at the minimum rpm.
    int32_t leastPressure = 2;
    int32_t fullPressureRpm = 1500;
    int32_t minimumRpm = 500;
};

class CSuctionGage : public CDependent {
public:
    // The range of the indication.
    enum ERange : int32_t { kLow = 1, kNormal = 2, kHigh = 3 };

    CSuctionGage();
    CSuctionGage& operator=(const CSuctionGage& other);

    // Each of these is passed on to the pumps.
    void Initialize() override;
    void Connect() override;
    int LinkAnnouncer(CAnnouncer* other) override;
    void WriteAnnouncers(CStream& stream) override;
    // Runs the pumps while powered and shows the highest pressure.
    void Update(double dt) override;
    // 'pump' items of vehicle streams.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Takes the pump; a null one is ignored.
    virtual void AddPump(CPneumaticPump* pump);
    virtual int IsInGreen() { return range == kNormal ? 1 : 0; }
    virtual int IsHigh() { return range == kHigh ? 1 : 0; }
    // Every pump to its de-ice pressure (on ≥ 1) or back to suction.
    virtual void SetDeice(int on);
    virtual double GetSuction() { return indication; }

    int32_t GetRange() const { return range; }
    size_t GetPumpCount() const { return pumps.size(); }
    CPneumaticPump* GetPump(size_t i) const { return i < pumps.size() ? pumps[i].get() : nullptr; }

private:
    std::vector<std::unique_ptr<CPneumaticPump>> pumps;
    // Low until the first update, so that nothing counts as driven before.
    int32_t range = kLow;
};

// The base of the air-driven subsystems. With wires, a subsystem is
// electrically driven and its circuit alone decides.
class CPneumaticSubsystem : public CDependent {
public:
    CPneumaticSubsystem& operator=(const CPneumaticSubsystem& other);

    // Then finds the suction gauge (the subsystem that answers a 'getd'
    // of 'suct' as a gauge).
    void Connect() override;
    // 'regd'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Not meant to be called (reported); a plain copy.
    CSubsystem* Clone() override;

    virtual int IsDriven();
    // In the green, or high on a regulated system.
    virtual int IsSuctionNormal();

    CSuctionGage* GetSuctionGage() const { return suctionGage; }
    int32_t IsRegulated() const { return regulated; }

protected:
    explicit CPneumaticSubsystem(STag signature);

    CSuctionGage* suctionGage = nullptr; // not owned
    int32_t regulated = 0;
};
