#pragma once
// CGoalManager: the ordered goals of one vehicle control. Each frame Step
// starts at the first link and hands the goal at the end of the active
// sub-goal chain to the controller until a handler yields or the list runs
// out; kept goals (monitors) at the head are thus looked at every frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atc/ai_goals/goal.h"
#include "foundation/text/vrk_str.h"
#include "shell/controls/vehicle_control.h"

class StringList;

class CGoalLink : public CStreamableObject {
public:
    // A link with the same positions, links and flags and a clone of the goal.
    CGoalLink* Clone() const;

    CGoalLink* subGoal = nullptr;  // the sub-goal this goal waits for
    CGoalLink* parent = nullptr;   // the goal that pushed this one
    int32_t parentPosition = 0;    // 1-based, while reading and writing only
    int32_t subGoalPosition = 0;
    int32_t done = 0;              // removed when the cursor reaches it
    // Finished with GoalDoneKeep: a reload of the goal file does not add a
    // second goal of its type.
    int32_t kept = 0;
    std::unique_ptr<CGoal> goal;
};

class CGoalManager : public CVehicleGoals {
public:
    // Goal files naming goal files: deeper reads are refused.
    static constexpr int kMaxFileDepth = 8;

    CGoalManager();
    ~CGoalManager() override;
    CGoalManager(const CGoalManager&) = delete;
    CGoalManager& operator=(const CGoalManager&) = delete;

    // ---- CVehicleGoals
    int GetEntryCount() const override { return static_cast<int>(mLinks.size()); }
    void SetOwner(CVehicleControl* owner) override { SetController(owner); }
    CVehicleGoals* Clone() const override { return CloneManager(); }
    void Step() override;
    void Update() override { }
    void Operation1(int32_t) override { }
    void Operation2(int32_t) override { }
    void Operation3(int32_t) override { }
    void GoalDone() override { FinishGoal(false); }
    void LoadGoalFile() override;
    void Yield() override;

    // ---- streams
    void BeginRead() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual CGoal* AddGoal(STag type, int32_t parentPosition, int32_t subGoalPosition);
    virtual void RemoveLink(CGoalLink* link);
    virtual void WriteGoals(CStream& stream);
    virtual void SaveGoalFile();
    virtual void CollectFiles(StringList& files) const;
    virtual void FinishGoal(bool keep);
    virtual void GoalDoneKeep() { FinishGoal(true); }
    virtual CGoal* PushGoal(STag type, bool reset);
    virtual CGoal* InsertGoal(STag type);
    virtual void SetDone(CGoalLink* link) { link->done = 1; }
    virtual CGoalManager* CloneManager() const;
    virtual void SetController(CVehicleControl* controller) { mController = controller; }
    virtual CGoal* GetActiveGoal() const { return mActive ? mActive->goal.get() : nullptr; }
    // "?" without a yielded goal, else its label and phase.
    virtual void GetYieldedGoalText(VRKStr& out) const;
    virtual void Advance();
    // Deletes every link.
    virtual void Clear();

    // Removes the active goal's whole chain (its top-level goal and every
    // sub-goal) after its step failed; nothing is active afterwards.
    void DropActiveChain();

    CGoalLink* GetLink(int position) const; // 1-based; null outside
    CGoalLink* GetActiveLink() const { return mActive; }
    CGoal* GetYieldedGoal() const { return mYielded; }
    CVehicleControl* GetController() const { return mController; }
    const VRKStr& GetGoalFileName() const { return mGoalFile; }
    void SetGoalFileName(const char* name) { mGoalFile = name; }

private:
    // Turns the positions of the links read from first on into links.
    void ResolveLinks(size_t first);
    // Reads a goal file into the list; false when it was not read. A file
    // that cannot be read to its end (damaged, cut short, naming a goal
    // nobody knows or a bad link) leaves none of its goals in the list and
    // is told once.
    bool ReadGoalFile(const char* name);
    void TellFileFault(const std::string& file, const std::string& fault);
    // After a reload: drops the read top-level goals of a kept goal's type.
    void DropKeptRepeats(size_t first);
    void Remove(size_t index);
    // The list as a goal file writes it, whole; empty when no buffer could
    // hold it.
    std::string GoalFileText();

    std::vector<std::unique_ptr<CGoalLink>> mLinks;
    size_t mCursor = 0;            // links passed; the next one is mLinks[mCursor]
    CGoalLink* mActive = nullptr;
    CVehicleControl* mController = nullptr;
    VRKStr mGoalFile;
    CGoal* mYielded = nullptr;

    size_t mReadStart = 0;         // first link of the stream or file being read
    std::vector<std::string> mOpenFiles;
    bool mInStep = false;
    bool mReloading = false;
    bool mLoopReported = false;
    std::vector<std::string> mToldFiles;
};

// Makes an empty manager for a vehicle control (the newGoals hook).
CVehicleGoals* newGoalManager(CVehicleControl& owner);
