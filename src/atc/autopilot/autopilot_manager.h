#pragma once
// CAutopilotManager: the control loops of one aircraft. It reads them from
// the aircraft's configuration file ('fcsf') or from 'loop' items, engages
// them so that at most one engaged loop drives each control channel, and
// runs the engaged loops once a frame in list order.
//
// CAirplaneAutopilotManager binds every loop to the airplane and to its own
// block of output channels, which the owner applies to the airplane after
// Update, and offers one hold operation per kind of hold, picking the Ez
// loop in ez mode. The owners (the autopilot panel, the AI airplane control)
// call the holds every frame: engaging allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atc/autopilot/autopilot.h"
#include "foundation/containers/ds_list.h"
#include "foundation/text/vrk_str.h"
#include "sim/airplane/autopilot_targets_role.h"

class StringList;

class CAutopilotList : public DSTypedList<CAutopilot> {
public:
    CAutopilotList() : DSTypedList<CAutopilot>(false) { }
};
using CAutopilotIter = DSTypedIterator<CAutopilot>;

class CAutopilotManager : public CStreamableObject {
public:
    CAutopilotManager();
    ~CAutopilotManager() override;
    CAutopilotManager(const CAutopilotManager&) = delete;
    // Engaged mask, file name, ez mode, half bank and turbulence, and clones
    // of the other's loops (active flags kept) in place of its own.
    CAutopilotManager& operator=(const CAutopilotManager& other);

    // 'fcsf' reads the named file of folder "world"; 'loop' creates a loop of
    // the subtype that follows and lets it read its object.
    int ReadTag(STag tag, CStream& stream) override;
    // Into vehicle streams: the file name when set, then each loop that did
    // not come from that file as 'loop', its subtype and its object.
    void WriteTags(CStream& stream) override;

    virtual CAutopilotManager* Clone() const;
    // "world\" + the file name, when that is a plain disk file.
    virtual void CollectFiles(StringList& files);
    virtual void DeleteAutopilot(CAutopilot* loop);
    // Empties the list without deleting the loops.
    virtual void RemoveAll();
    virtual void DeleteAll();
    virtual void DeleteByEzFlag(int32_t ez);
    // A new loop of the subtype, appended. Throws "AP is not registered" for
    // an unknown subtype and "CreateAutopilot: wrong AP type returned" when
    // the factory makes another type.
    virtual CAutopilot* CreateAutopilot(STag type);
    virtual void Update();
    // The status lines of the loops of the manager's ez mode.
    virtual void PrintStatus(int* x, int* y);
    virtual void DeleteLoops(int32_t ez) { DeleteByEzFlag(ez); }
    // The first loop of the type, engaged or not; null when none.
    virtual CAutopilot* Find(STag type) const;
    // The first engaged loop sharing a channel with the mask.
    virtual CAutopilot* FindEngaged(int32_t mask) const;
    // The loop of the prototype's type takes its target and segment and is
    // engaged (not reset); engaged loops on its channels are dropped.
    virtual void Engage(const CAutopilot& prototype);
    virtual void Engage(const CAutopilot& prototype, const CSegment& segment);
    virtual void Engage(const CAutopilot& prototype, double target);
    // 0 when no loop has the type.
    virtual int Disengage(STag type);
    virtual int IsEngaged(STag type) const;
    virtual void DisengageAll();
    virtual void Toggle(STag type, double target);
    virtual int IsAnyEngaged(int32_t mask) const { return (mEngagedMask & mask) != 0; }
    // Stops the engaged loops on the channels without resetting them.
    virtual void DisengageChannels(int32_t mask);
    virtual void SetEzMode() { mEzMode = 1; }
    virtual void ClearEzMode() { mEzMode = 0; }
    // The pitch and bank (radians) of the loops on the elevator and the
    // ailerons, for the flight director; 0 when none is engaged.
    virtual double GetFlightDirectorPitch();
    virtual double GetFlightDirectorBank();
    virtual int32_t GetHalfBank() const { return mHalfBank; }
    virtual int32_t GetTurbulence() const { return mTurbulence; }
    virtual void SetHalfBank(int32_t on);
    virtual void SetTurbulence(int32_t on);
    // Who hears of an engage of a type the manager holds no loop of, in
    // place of the internal check: an owner that tells its pilot. Kept by
    // the manager through assignments.
    using MissingLoopReport = std::function<void(STag type)>;
    void SetMissingLoopReport(MissingLoopReport report) { mMissingLoopReport = std::move(report); }

    int32_t GetEngagedMask() const { return mEngagedMask; }
    int32_t GetEzMode() const { return mEzMode; }
    const VRKStr& GetConfigurationFile() const { return mConfigurationFile; }
    int GetLoopCount() const { return mLoops ? mLoops->count() : 0; }
    // From 1, in list order.
    CAutopilot* GetLoop(int position) const { return mLoops ? mLoops->at(static_cast<uint16_t>(position)) : nullptr; }

protected:
    // The factory's loop of the subtype, checked, not yet listed.
    CAutopilot* MakeLoop(STag type);
    void Append(CAutopilot* loop);
    // A check an owner may fail every frame: reported the first time for
    // this manager, expression and tag.
    bool CheckOnce(bool holds, const char* expression, STag tag);
    // Reads the configuration file; an unsafe name is reported and only kept,
    // an empty file is none, a damaged one is reported and its loops are
    // not kept.
    void ReadConfiguration(const char* name);
    // The airplane a message about its files names.
    virtual std::string OwnerLabel() const;

    std::unique_ptr<CAutopilotList> mLoops;
    int32_t mEngagedMask = 0;
    CAutopilot* mPitchCommandLoop = nullptr;
    CAutopilot* mBankCommandLoop = nullptr;
    int32_t mEzMode = 0;
    VRKStr mConfigurationFile;
    int32_t mHalfBank = 0;
    int32_t mTurbulence = 0;
    MissingLoopReport mMissingLoopReport;

private:
    void Forget(CAutopilot* loop);

    struct SReportedCheck {
        const char* expression;
        uint32_t tag;
    };
    std::vector<SReportedCheck> mReportedChecks;
    // The loops read from the configuration file, which the file brings
    // back and the manager's own item therefore does not write.
    std::vector<const CAutopilot*> mFileLoops;
    // Set while the configuration file is read: a file naming a file is not
    // followed.
    bool mReadingFile = false;
};

class CAirplaneAutopilotManager : public CAutopilotManager, public CAutopilotTargetsRole {
public:
    CAirplaneAutopilotManager() = default;
    // The base assignment, the airplane, the outputs, and every loop bound
    // again to this manager.
    CAirplaneAutopilotManager& operator=(const CAirplaneAutopilotManager& other);

    CAutopilotManager* Clone() const override;
    // The loop is bound to the airplane and the outputs before it is listed.
    CAutopilot* CreateAutopilot(STag type) override;
    // Zeroes the outputs, then runs the engaged loops.
    void Update() override;
    int Disengage(STag type) override;
    void DisengageAll() override;
    // Points the loop's outputs at this manager's block.
    virtual void BindOutputs(CAirplaneAutopilot& loop);
    void SetAirplane(CAirplane* airplane);
    CAirplane* GetAirplane() const { return mAirplane; }
    std::string OwnerLabel() const override;
    const SAutopilotOutputs& GetOutputs() const { return mOutputs; }

    // ---- the hold operations; radians, feet and feet per second
    void HoldFlaps(double setting);
    void HoldBrakes(double acceleration);
    void HoldHeading(double heading);
    void HoldBank(double bank);
    void HoldPitch(double pitch);
    void HoldSpeed(double speed);
    void HoldAOA(double angle);
    void HoldLateralBeam(const CSegment& segment);
    void HoldVerticalBeam(const CSegment& segment);
    void HoldGroundSegment(const CSegment& segment);
    void HoldGroundSteering(double heading);
    void HoldAltitude(double altitude);
    void HoldAGL(double height);
    void HoldVerticalRate(double rate);
    void HoldPitchSpeed(double speed);
    void HoldMach(double mach);
    void HoldYawDamper(double bank);
    void HoldAileronTrim();
    void HoldElevatorTrim();

    // ---- the targets of the normal loops, engaged or not; 0 without one
    double GetHeadingTarget() const { return TargetOf('ahdg'); }
    double GetBankTarget() const { return TargetOf('ayaw'); }
    double GetPitchTarget() const { return TargetOf('apit'); }
    double GetAltitudeTarget() const { return TargetOf('aalt'); }
    double GetAGLTarget() const { return TargetOf('aagl'); }
    double GetVerticalRateTarget() const { return TargetOf('avrh'); }
    double GetMachTarget() const { return TargetOf('mach'); }

    // ---- CAutopilotTargetsRole
    // The hold operation of the loop's tag ('ahdg' HoldHeading, 'zhdg' too).
    void Hold(STag loop, double target) override;
    double GetTarget(STag loop) override { return TargetOf(loop); }
    void Toggle(STag type, double target) override { CAutopilotManager::Toggle(type, target); }
    void DrawDebug(int& x, int& y) override { PrintStatus(&x, &y); }

private:
    double TargetOf(STag type) const;
    void Bind(CAutopilot* loop);
    void ZeroOutputs() { mOutputs = SAutopilotOutputs(); }
    // Engages the normal or the Ez prototype by the ez mode; an operation
    // without an Ez loop reports "!ezMode" in ez mode and engages nothing.
    void HoldBy(const CAutopilot& normal, const CAutopilot* ez, double target);
    void HoldBy(const CAutopilot& normal, const CAutopilot& ez, const CSegment& segment);

    CAirplane* mAirplane = nullptr;
    SAutopilotOutputs mOutputs;
};
