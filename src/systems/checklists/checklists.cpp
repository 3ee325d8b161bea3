/*
 * Reads, runs and writes checklists whose items each set a system through an event message. The
 * owner calls Advance every step; it updates the active checklist, which fires at most one item
 * per update and then waits out that item's delay. An item with a link sends control back to the
 * manager, which suspends the parent and starts the linked checklist; when that one ends, Finish
 * resumes the parent, then takes up pending requests, then announces the end. The manager owns the
 * checklists, while its active and suspended entries are plain pointers into that collection. Bind
 * hands the message sender to the manager, its checklists and their items.
 */
#include "systems/checklists/checklists.h"

#include <algorithm>
#include <new>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message_description.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/string_list.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_object.h"
#include "shell/events/event_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/container/systems.h"

namespace {

// The vehicle hears camera requests under the group 'aCam', the cockpit's
// under the identifier 'cock'.
constexpr int32_t kCameraGroup = 'aCam';
constexpr int32_t kCockpitMessage = 'cock';

// A tag with code 0 stands for "not set"; such panels and gauges are left out when writing.
bool isEmpty(STag tag) { return tag.getCode() == 0; }

} // namespace

// ---------------------------------------------------------------- item

CCheck::CCheck(CEventHandler* owner) : mMessage(new EventMessage(owner)) { }

CCheck::~CCheck() { delete mMessage; }

int CCheck::ReadTag(STag tag, CStream& stream)
{
    // The constructor has already made the message, so 'emsg' fills an existing object that
    // carries the owner as sender. 'nLog' has no value after it: its presence alone sets the flag.
    switch (tag.getCode()) {
    case 'emsg': {
        EventMessageReader reader(mMessage);
        reader.ReadObject(stream, true);
        return kTagHandled;
    }
    case 'name': stream.ReadString(mDescription); return kTagHandled;
    case 'dlay': stream.ReadFloat(mDelay); return kTagHandled;
    case 'cpnl': stream.ReadTagValue(mPanel); return kTagHandled;
    case 'gage': stream.ReadTagValue(mGauge); return kTagHandled;
    case 'nLog': mDoNotLog = 1; return kTagHandled;
    case 'link': stream.ReadString(mLink); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCheck::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Fields still at their defaults are skipped, and reading a stream without their tags leaves
    // those same defaults in a fresh item.
    if (mDescription.getLength() > 0) {
        stream.WriteTag('name', "-- Description --");
        stream.WriteString(mDescription);
    }
    if (mLink.getLength() > 0) {
        stream.WriteTag('link', "-- Sub Check List Name --");
        stream.WriteString(mLink);
    }
    if (mDelay > 0.0f) {
        stream.WriteTag('dlay', "-- Post Delay --");
        stream.WriteFloat(mDelay);
    }
    if (!isEmpty(mPanel)) {
        stream.WriteTag('cpnl', "-- Cockpit Panel Id --");
        stream.WriteTagValue(mPanel);
    }
    if (!isEmpty(mGauge)) {
        stream.WriteTag('gage', "-- Cockpit Gauge Id --");
        stream.WriteTagValue(mGauge);
    }
    if (mDoNotLog) stream.WriteTag('nLog', "-- Do Not Log Item --");
    if (mMessage) {
        stream.WriteTag('emsg', "-- Message Data --");
        // With the value the item sets: the item's message is sent as read.
        EventMessageDatumWriter writer(*mMessage);
        writer.WriteObject(stream);
    }
}

CCheck* CCheck::Clone() const
{
    auto* copy = new CCheck(mMessage ? mMessage->GetSender() : nullptr);
    copy->mDescription = mDescription;
    copy->mDelay = mDelay;
    copy->mPanel = mPanel;
    copy->mGauge = mGauge;
    copy->mDoNotLog = mDoNotLog;
    copy->mLink = mLink;
    // Replaces the message made by the constructor with a copy of this item's, keeping the sender
    // and dropping any receiver.
    copy->SetMessage(mMessage);
    return copy;
}

// A null owner is ignored, so the item keeps its former sender. Clearing the receiver makes
// Execute take the broadcast path from the new owner.
void CCheck::SetOwner(CEventHandler* owner)
{
    if (!mMessage || !owner) return;
    mMessage->SetSender(owner);
    mMessage->SetReceiver(nullptr);
}

// Stores a private copy; the caller keeps its own message. The argument must not be the item's own
// message, because that is deleted before the copy is made. Passing null leaves the item without a
// message, and Execute and Highlight then do nothing.
void CCheck::SetMessage(const EventMessage* message)
{
    // The sender must be fetched before the delete, since the copied message brings its own
    // sender, which is replaced by this one.
    CEventHandler* sender = mMessage ? mMessage->GetSender() : nullptr;
    delete mMessage;
    mMessage = nullptr;
    if (!message) return;
    mMessage = new EventMessage(*message);
    mMessage->SetSender(sender);
    mMessage->SetReceiver(nullptr);
}

void CCheck::Execute()
{
    // A message without a data type has no value to set, so an item that is mere text sends
    // nothing.
    if (!mMessage || mMessage->GetDataType() == EventMessage::kTypeNone) return;
    if (mMessage->GetReceiver()) mMessage->Send(mMessage->GetId());
    else if (mMessage->GetSender()) mMessage->Broadcast('setd', mMessage->GetGroup(), mMessage->GetSystem());
}

void CCheck::Log() const
{
    if (mDescription.getLength() == 0 || mDoNotLog || !gEventManager) return;
    gEventManager->CreateEvent(lookupMessage(mDescription.getText()), 3, nullptr, 0, 5);
}

// Sends value 0 with the panel and gauge codes; NotifyDone sends the same message with value 1
// when the checklists have ended. An item marked 'nLog' is neither logged nor highlighted.
void CCheck::Highlight() const
{
    if (isEmpty(mPanel) || mDoNotLog || !mMessage) return;
    EventMessage message(mMessage->GetSender());
    message.SetInt(0);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(mPanel.getCode()));
    message.SetUser(EventMessage::UNIT, static_cast<int32_t>(mGauge.getCode()));
    message.Broadcast(kCockpitMessage, kCameraGroup, 0);
}

// ---------------------------------------------------------------- checklist

CCheckSet::CCheckSet(CEventHandler* owner) : mOwner(owner) { }

CCheckSet::~CCheckSet() = default;

int CCheckSet::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'dlay': stream.ReadFloat(mDefaultDelay); return kTagHandled;
    case 'item': {
        // The item joins the list before it is read, so the set already owns it if reading throws.
        CCheck* check = AddCheck(new CCheck(mOwner));
        check->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'nLog': mDoNotLog = 1; return kTagHandled;
    case 'name': stream.ReadString(mDescription); return kTagHandled;
    case 'type': stream.ReadString(mType); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCheckSet::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (mDescription.getLength() > 0) {
        stream.WriteTag('name', "-- Checklist Description --");
        stream.WriteString(mDescription);
    }
    if (mType.getLength() > 0) {
        stream.WriteTag('type', "-- Checklist Type --");
        stream.WriteString(mType);
    }
    if (mDefaultDelay > 0.0f) {
        stream.WriteTag('dlay', "-- Default Delay --");
        stream.WriteFloat(mDefaultDelay);
    }
    if (mDoNotLog) stream.WriteTag('nLog', "-- Do Not Log List Items --");
    for (const auto& item : mItems) {
        stream.WriteTag('item', "-- Check Item --");
        item->WriteObject(stream);
    }
}

// Copies the progress too, so the clone goes on at the same item with the same remaining delay.
// The manager pointer is not copied: the caller must call SetManager, or linked items are passed
// over.
CCheckSet* CCheckSet::Clone() const
{
    auto* copy = new CCheckSet(mOwner);
    copy->mDescription = mDescription;
    copy->mType = mType;
    copy->mNextItem = mNextItem;
    copy->mDefaultDelay = mDefaultDelay;
    copy->mCountdown = mCountdown;
    copy->mDoNotLog = mDoNotLog;
    for (const auto& item : mItems) copy->AddCheck(item->Clone())->SetOwner(mOwner);
    return copy;
}

// Takes ownership of the item and returns the same pointer for chaining. Null is not stored and
// comes back as null.
CCheck* CCheckSet::AddCheck(CCheck* check)
{
    if (check) mItems.emplace_back(check);
    return check;
}

void CCheckSet::SetOwner(CEventHandler* owner)
{
    mOwner = owner;
    for (const auto& item : mItems) item->SetOwner(owner);
}

void CCheckSet::ListItems(StringList& items, std::vector<const CCheckSet*>& path) const
{
    // The path holds the checklists now being expanded, and the manager refuses to expand one that
    // is on it. Popping at the end lets the same sub-checklist appear again under a later item,
    // while a loop is still cut.
    path.push_back(this);
    for (const auto& item : mItems) {
        if (item->HasSubChecklist()) {
            if (mManager) mManager->ListItems(item->GetLink().getText(), items, path);
        } else {
            items.add(new VRKStr(item->GetDescription()));
        }
    }
    path.pop_back();
}

// Runs at most one item per call. With a delay of 2 s and steps of 0.25 s, the next item fires on
// the eighth call after this one, when the countdown reaches 0. Time beyond zero is dropped, not
// carried into the next delay. Immediate mode ignores the countdown and skips logging and
// highlighting.
void CCheckSet::Update(double dt, bool immediate)
{
    mCountdown -= static_cast<float>(dt);
    if (mCountdown > 0.0f && !immediate) return;
    mCountdown = 0.0f;
    // Items count from 1, and 0 means stopped. After the last item the number is one past the end,
    // so the checklist stops on a later call, once the last item's delay has run out.
    if (mItems.empty() || mNextItem < 1 || mNextItem > static_cast<int32_t>(mItems.size())) {
        Stop();
        return;
    }
    CCheck& item = *mItems[static_cast<size_t>(mNextItem - 1)];
    // Advanced before the item is handled, so a parent suspended by a link resumes at the item
    // after it instead of starting the sub-checklist again.
    ++mNextItem;
    // A linked item gives way to its sub-checklist: its own message, log entry and delay are not
    // used. The countdown stays 0, so the parent goes on at its first update after resuming.
    if (item.HasSubChecklist()) {
        if (mManager) mManager->RunSubChecklist(item.GetLink().getText());
        return;
    }
    if (!immediate && !mDoNotLog) {
        item.Log();
        item.Highlight();
    }
    item.Execute();
    // A positive delay is the item's own and 0 takes the checklist's default. A negative delay
    // matches neither branch, so the next item runs at the next update whatever the default is.
    if (item.GetDelay() > 0.0f) mCountdown = item.GetDelay();
    else if (item.GetDelay() == 0.0f) mCountdown = mDefaultDelay;
}

// ---------------------------------------------------------------- manager

CChecklistManager::~CChecklistManager() = default;

// The full text is the key, so a fault met again on each run of a checklist is reported once per
// manager, while another name or type gives a new report.
void CChecklistManager::ReportOnce(const std::string& text)
{
    if (std::find(mReported.begin(), mReported.end(), text) != mReported.end()) return;
    mReported.push_back(text);
    reportOtherException(text.c_str());
}

int CChecklistManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'file': {
        VRKStr name;
        stream.ReadString(name);
        // Stored before the name is checked, so a refused name is still written back to a
        // situation.
        mFileName = name;
        const std::string text = name.getText();
        if (!isSafeDataFileName(text.c_str())) {
            ReportOnce("Checklist file name '" + text +
                "' refused: it must be a relative name inside the world folder; it is kept but not read");
            return kTagHandled;
        }
        // A file already read (a situation naming the vehicle's file) would
        // only double every checklist.
        if (std::find(mReadFiles.begin(), mReadFiles.end(), text) != mReadFiles.end()) return kTagHandled;
        // Entered before the file is opened, so a 'file' tag inside the file that names it again
        // is skipped instead of reading it without end. A missing or damaged file is likewise not
        // tried again by this manager.
        mReadFiles.push_back(text);
        CKegFileStream file("world", text.c_str(), "rb", STag(kSituationStream), false, kTextStream);
        // An empty file is a file that is not there.
        if (!file.IsOpen() || file.GetLength() == 0) return kTagHandled;
        // Marks where this file's checklists begin, so that damage removes those and keeps the
        // ones loaded earlier.
        const size_t before = mSets.size();
        try {
            // The file goes through this same ReadTag, so its 'list' entries are handled just like
            // those of a vehicle template.
            ReadObject(file, false);
        } catch (const VRK_BasicException& damage) {
            // A damaged file costs its checklists, not the vehicle: what it
            // gave so far goes, and the pilot is told which file of which
            // vehicle.
            mSets.resize(before);
            const auto* systems = dynamic_cast<const CSystems*>(mOwner);
            ReportOnce(vehicleLabel(systems ? systems->GetVehicle() : nullptr) + ": the checklist file world\\" +
                text + " is damaged and not used (" + damage.getMessage() + ")");
        }
        return kTagHandled;
    }
    case 'list': {
        // Checklist files and vehicle templates alike carry the checklists.
        auto* set = new CCheckSet(mOwner);
        set->SetManager(this);
        // Added before reading, so a checklist broken off by an exception is owned by the manager
        // and goes with the resize in the 'file' case.
        AddSet(set);
        set->ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CCheckSetManager::ReadTag(tag, stream);
    }
}

void CChecklistManager::WriteTags(CStream& stream)
{
    CCheckSetManager::WriteTags(stream);
    // A situation stores just the file name, a vehicle stores the checklists in full, and other
    // kinds of stream get neither.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (mFileName.getLength() == 0) return;
        stream.WriteTag('file', "-- Checklist File Name --");
        stream.WriteString(mFileName);
    } else if (kind == kVehicleStream) {
        for (const auto& set : mSets) {
            stream.WriteTag('list', "-- Checklist --");
            set->WriteObject(stream);
        }
    }
}

CCheckSetManager* CChecklistManager::Clone() const
{
    auto* copy = new CChecklistManager;
    copy->mOwner = mOwner;
    copy->mFileName = mFileName;
    copy->mImmediate = mImmediate;
    copy->mPending = mPending;
    // Carried over with the checklists, so the clone does not read the same file again and double
    // them.
    copy->mReadFiles = mReadFiles;
    for (const auto& set : mSets) {
        CCheckSet* cloned = set->Clone();
        cloned->SetManager(copy);
        copy->AddSet(cloned);
    }
    // The active pointer must lead to the clone's own checklist, not the original's, so it is
    // looked up again by type; the first checklist of that type is taken.
    if (mActive) copy->mActive = copy->FindByType(mActive->GetType().getText());
    return copy;
}

// Needed after Clone as well, since a clone starts with the owner of its original.
void CChecklistManager::Bind(CEventHandler* handler)
{
    mOwner = handler;
    for (const auto& set : mSets) {
        set->SetOwner(handler);
        set->SetManager(this);
    }
}

void CChecklistManager::AddSoundFiles(StringList& files)
{
    if (mFileName.getLength() == 0) return;
    files.add(new VRKStr((std::string("world\\") + mFileName.getText()).c_str()));
}

// Drops the waiting and suspended checklists before stopping the active one, so nothing is left to
// resume. Step then finds nothing running and returns 0 without announcing an end.
void CChecklistManager::Clear()
{
    mPending.clear();
    mSuspended.clear();
    if (mActive) mActive->Stop();
}

void CChecklistManager::Advance(double dt)
{
    if (mImmediate) RunToEnd(dt);
    else Step(dt);
}

void CChecklistManager::GetChecklistNames(StringList& names) const
{
    for (const auto& set : mSets) names.add(new VRKStr(set->GetDescription()));
}

void CChecklistManager::GetChecklistItems(const char* name, StringList& items) const
{
    std::vector<const CCheckSet*> path;
    ListItems(name ? name : "", items, path);
}

void CChecklistManager::AddSet(CCheckSet* set)
{
    if (set) mSets.emplace_back(set);
}

void CChecklistManager::StartChecklist(const std::string& type)
{
    // A request made while a checklist runs waits in the pending list until Finish takes it up.
    if (IsRunning()) {
        mPending.push_back(type);
        return;
    }
    if (mActive && type == mActive->GetType().getText()) {
        mActive->Restart();
        return;
    }
    mActive = FindByType(type);
    if (mActive) mActive->Restart();
}

void CChecklistManager::RunSubChecklist(const std::string& type)
{
    CCheckSet* sub = FindByType(type);
    if (!sub) {
        ReportOnce("activeSet: no checklist of type '" + type + "'; its parent goes on");
        return;
    }
    // If A links to B and B links back to A, A is suspended while B is active, so the second link
    // is refused. Restarting A here would lose its place and loop without end.
    const bool nested = sub == mActive || std::find(mSuspended.begin(), mSuspended.end(), sub) != mSuspended.end();
    if (nested) {
        ReportOnce("Checklist '" + type + "' names itself through its sub-checklists; its parent goes on");
        return;
    }
    // The suspended list works as a stack: the parent pushed last is the first that Finish
    // resumes.
    if (IsRunning()) mSuspended.push_back(mActive);
    mActive = sub;
    mActive->Restart();
}

void CChecklistManager::ListItems(
    const std::string& description, StringList& items, std::vector<const CCheckSet*>& path) const
{
    const CCheckSet* set = FindByDescription(description);
    if (!set) return;
    // A checklist already being listed is not expanded again.
    if (std::find(path.begin(), path.end(), set) != path.end()) return;
    set->ListItems(items, path);
}

CCheckSet* CChecklistManager::FindByType(const std::string& type) const
{
    for (const auto& set : mSets)
        if (type == set->GetType().getText()) return set.get();
    return nullptr;
}

CCheckSet* CChecklistManager::FindByDescription(const std::string& description) const
{
    for (const auto& set : mSets)
        if (description == set->GetDescription().getText()) return set.get();
    return nullptr;
}

// Call it when the active checklist has stopped. Suspended parents come before pending requests,
// so a nested run is completed before another checklist starts, and the end is announced when both
// lists are empty.
int CChecklistManager::Finish(bool notify)
{
    if (!mSuspended.empty()) {
        mActive = mSuspended.back();
        mSuspended.pop_back();
        return -1;
    }
    if (mPending.empty()) {
        if (notify) NotifyDone();
        return 1;
    }
    // Copied out because pop_back destroys the string. Of several pending requests, the latest is
    // taken first.
    const std::string type = mPending.back();
    mPending.pop_back();
    StartChecklist(type);
    return -1;
}

int CChecklistManager::Step(double dt)
{
    if (!IsRunning()) return 0;
    // This update may make a sub-checklist active, so the check after it looks at whichever
    // checklist is active by then.
    mActive->Update(dt, mImmediate != 0);
    if (IsRunning()) return 0;
    return Finish(true);
}

// Leaves the manager in immediate mode until SetMode changes it, and ends without the message that
// Step has sent by NotifyDone. Returns 0 when nothing was running.
int CChecklistManager::RunToEnd(double dt)
{
    mImmediate = 1;
    int result = 0;
    // Each pass runs one item or ends one checklist; the items are finite
    // and a checklist cannot nest inside itself, so the runs end.
    while (IsRunning()) {
        mActive->Update(dt, true);
        if (IsRunning()) continue;
        result = Finish(false);
    }
    return result;
}

void CChecklistManager::NotifyDone()
{
    if (!mOwner) {
        ReportOnce("owner: a checklist manager without owner ended its checklists");
        return;
    }
    EventMessage message(mOwner);
    message.SetInt(1);
    message.Broadcast(kCockpitMessage, kCameraGroup, 0);
}

// ---------------------------------------------------------------- install

namespace {
// Gives null when memory runs out instead of throwing, so the user of the hook has to allow for
// null.
CCheckSetManager* createChecklistManager() { return new (std::nothrow) CChecklistManager; }
} // namespace

void installChecklists() { gCheckSetHooks.create = &createChecklistManager; }
