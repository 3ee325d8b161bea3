#pragma once
// The aircraft's checklists: an item (CCheck) sets one system by its event
// message, a checklist (CCheckSet) runs its items one by one with their
// delays, and the manager (CChecklistManager) runs, queues and nests the
// checklists of one systems container.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "systems/container/check_set_manager.h"

class CChecklistManager;

class CCheck : public CStreamableObject {
public:
    explicit CCheck(CEventHandler* owner = nullptr);
    ~CCheck() override;
    CCheck(const CCheck&) = delete;
    CCheck& operator=(const CCheck&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CCheck* Clone() const;
    void SetOwner(CEventHandler* owner);
    // Sends the message to its receiver, or broadcasts 'setd' from the owner.
    void Execute();
    void Log() const;
    // Asks the cockpit to show the item's panel and highlight its gauge.
    void Highlight() const;
    void SetMessage(const EventMessage* message);
    bool HasSubChecklist() const { return mLink.getLength() > 0; }

    const VRKStr& GetDescription() const { return mDescription; }
    const VRKStr& GetLink() const { return mLink; }
    float GetDelay() const { return mDelay; }
    STag GetPanel() const { return mPanel; }
    STag GetGauge() const { return mGauge; }
    int32_t GetDoNotLog() const { return mDoNotLog; }
    EventMessage* GetMessage() const { return mMessage; }

private:
    EventMessage* mMessage = nullptr;
    VRKStr mDescription;
    float mDelay = 0.0f;
    STag mPanel;
    STag mGauge;
    int32_t mDoNotLog = 0;
    VRKStr mLink;
};

class CCheckSet : public CStreamableObject {
public:
    explicit CCheckSet(CEventHandler* owner = nullptr);
    ~CCheckSet() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CCheckSet* Clone() const;
    CCheck* AddCheck(CCheck* check);
    void SetOwner(CEventHandler* owner);
    void SetManager(CChecklistManager* manager) { mManager = manager; }
    // The items' descriptions, a sub-checklist's items in its place.
    void ListItems(StringList& items, std::vector<const CCheckSet*>& path) const;
    void Update(double dt, bool immediate);
    void Stop() { mNextItem = 0; }
    void Restart()
    {
        mNextItem = 1;
        mCountdown = 0.0f;
    }

    const VRKStr& GetDescription() const { return mDescription; }
    const VRKStr& GetType() const { return mType; }
    int32_t GetNextItem() const { return mNextItem; }
    int GetItemCount() const { return static_cast<int>(mItems.size()); }

private:
    std::vector<std::unique_ptr<CCheck>> mItems;
    CEventHandler* mOwner = nullptr;
    CChecklistManager* mManager = nullptr;
    VRKStr mDescription;
    VRKStr mType;
    int32_t mNextItem = 1;
    float mDefaultDelay = 0.0f;
    float mCountdown = 0.0f;
    int32_t mDoNotLog = 0;
};

class CChecklistManager : public CCheckSetManager {
public:
    CChecklistManager() = default;
    ~CChecklistManager() override;

    // 'file' reads the checklists of the file of the world folder: an empty
    // file is none, a damaged one is reported with its vehicle and gives
    // none; 'list' reads one checklist.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // ---- CCheckSetManager
    CCheckSetManager* Clone() const override;
    void Bind(CEventHandler* handler) override;
    void AddSoundFiles(StringList& files) override;
    void SetMode(int32_t mode) override { mImmediate = mode != 0; }
    void Clear() override;
    void Run(const char* name) override { StartChecklist(name); }
    void Advance(double dt) override;
    bool IsRunning() const override { return mActive && mActive->GetNextItem() != 0; }
    void GetChecklistNames(StringList& names) const override;
    void GetChecklistItems(const char* name, StringList& items) const override;

    void AddSet(CCheckSet* set);
    void StartChecklist(const std::string& type);
    // Suspends the active checklist behind the sub-checklist of the type; a
    // type that is missing, active or suspended is reported once and the
    // parent goes on.
    void RunSubChecklist(const std::string& type);
    void ListItems(const std::string& description, StringList& items, std::vector<const CCheckSet*>& path) const;
    CCheckSet* FindByType(const std::string& type) const;
    CCheckSet* FindByDescription(const std::string& description) const;
    // 0 working, 1 all ended, -1 another checklist took over.
    int Step(double dt);
    int RunToEnd(double dt);
    void NotifyDone();

    int GetChecklistCount() const { return static_cast<int>(mSets.size()); }
    CCheckSet* GetActive() const { return mActive; }
    int32_t GetImmediate() const { return mImmediate; }
    const VRKStr& GetFileName() const { return mFileName; }

private:
    int Finish(bool notify);
    void ReportOnce(const std::string& text);

    std::vector<std::unique_ptr<CCheckSet>> mSets;
    CEventHandler* mOwner = nullptr;
    VRKStr mFileName;
    CCheckSet* mActive = nullptr;
    std::vector<std::string> mPending;
    std::vector<CCheckSet*> mSuspended;
    int32_t mImmediate = 0;
    // The file names already read into this manager.
    std::vector<std::string> mReadFiles;
    std::vector<std::string> mReported;
};

// Gives the systems container its checklist manager.
void installChecklists();
