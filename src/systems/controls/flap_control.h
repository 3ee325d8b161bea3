#pragma once
// The trailing-edge flaps and the other high-lift devices. The flap control
// steps through a table of detents (whole degrees) and, while powered, runs
// the flaps toward the selected one at a fixed rate, loading its circuit
// while they move and warning above the speed limit of the detent they are
// at. The flap gauge shows the flap angle; the high-lift control steps
// through a table of positions (slats and the like) and can cycle through
// them with one key.
#include <cstdint>
#include <vector>

#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

// Detent and position tables hold at most this many entries: a count beyond
// it is taken for a damaged file.
inline constexpr int32_t kMaxControlTable = 1024;

class CFlapControl : public CDependent, public CFlapControlRole {
public:
    static constexpr uint32_t kSignature = 'flap';

    CFlapControl();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int EndRead() override;
    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    // The handle moves whenever it is set; the flaps follow only with power.
    void UpdateState() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void FlapsDown() { SetDetent(commandedDetent + 1); }
    virtual void FlapsUp() { SetDetent(commandedDetent - 1); }
    virtual void FlapsFull() { SetDetent(GetDetentCount() - 1); }
    virtual void FlapsRetract() { SetDetent(0); }
    double GetAngle() override { return indication; }
    double GetFraction() override;
    virtual void OpenGate();
    virtual void CloseGate();
    virtual int32_t IsGateOpen() const { return gateClosed ? 0 : 1; }
    virtual int32_t GetActualDetent() const { return actualDetent; }
    virtual void SetDetent(int32_t detent);

    // The airplane's keys.
    void NotchDown() override { FlapsDown(); }
    void NotchUp() override { FlapsUp(); }
    void LastNotch() override { FlapsFull(); }
    void NotchZero() override { FlapsRetract(); }

    int32_t GetCommandedDetent() const { return commandedDetent; }
    // A control without a detent table acts as one detent at 0 degrees.
    int32_t GetDetentCount() const;
    int32_t GetDetentAngle(int32_t detent) const;
    const std::vector<int32_t>& GetDetents() const { return flapDetents; }
    const std::vector<int32_t>& GetDamageSpeeds() const { return flapDamageSpeeds; }
    double GetFlapLoad() const { return flapLoad; }
    int32_t GetDumpIndex() const { return dumpIndex; }

private:
    int32_t commandedDetent = 0;
    int32_t actualDetent = 0;
    std::vector<int32_t> flapDetents;      // degrees; empty when absent
    std::vector<int32_t> flapDamageSpeeds; // knots by detent; empty: no limits
    double flapLoad = 0.0;                 // amps while the flaps run
    int32_t dumpIndex = 0;
    int32_t gateClosed = 1;
};

class CFlapGage : public CDependent {
public:
    static constexpr uint32_t kSignature = 'flpg';

    CFlapGage();

    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    CFlapControl* GetFlapControl() const { return flapControl; }

private:
    CFlapControl* flapControl = nullptr;
};

class CHighLiftControl : public CDependent, public CHighLiftControlRole {
public:
    static constexpr uint32_t kSignature = 'hild';

    CHighLiftControl();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int EndRead() override;
    void Update(double dt) override;
    void Connect() override;
    CSubsystem* Clone() override;
    void UpdateState() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual void Extend() { SetPosition(commandedPosition + 1); }
    virtual void Retract() { SetPosition(commandedPosition - 1); }
    virtual void ExtendFull() { SetPosition(GetPositionCount() - 1); }
    virtual void RetractFull() { SetPosition(0); }
    // One step on, turning back at either end.
    virtual void Cycle();
    double GetIndication() const override { return indication; }
    virtual void SetPosition(int32_t position);

    void NextPosition() override { Cycle(); }
    int32_t GetPosition() override { return commandedPosition; }

    int32_t GetActualPosition() const { return actualPosition; }
    // A control without positions acts as one position at 0.
    int32_t GetPositionCount() const;
    const std::vector<double>& GetPositions() const { return positions; }
    int32_t GetDirection() const { return direction; }

private:
    int32_t commandedPosition = 0;
    int32_t actualPosition = 0;
    std::vector<double> positions; // in the units of the device
    int32_t direction = 1;
};
