#include "atc/ai_goals/goal_manager.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/objects/model_object.h"

namespace {

constexpr uint32_t kGoalLevelStream = 'levl';

// A goal's description after a fault's message.
std::string goalFaultText(const char* message, const CGoal* goal)
{
    std::string text = message;
    if (goal) {
        VRKStr description;
        goal->GetDescription(description);
        text += description.getText();
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- CGoalLink

CGoalLink* CGoalLink::Clone() const
{
    auto* copy = new CGoalLink;
    copy->subGoal = subGoal;
    copy->parent = parent;
    copy->parentPosition = parentPosition;
    copy->subGoalPosition = subGoalPosition;
    copy->done = done;
    copy->kept = kept;
    if (goal) copy->goal.reset(goal->Clone());
    return copy;
}

// ---------------------------------------------------------------- CGoalManager

CGoalManager::CGoalManager() = default;

CGoalManager::~CGoalManager() = default;

CVehicleGoals* newGoalManager(CVehicleControl& owner)
{
    auto* manager = new (std::nothrow) CGoalManager;
    if (manager) manager->SetController(&owner);
    return manager;
}

CGoalLink* CGoalManager::GetLink(int position) const
{
    if (position < 1 || position > GetEntryCount()) return nullptr;
    return mLinks[static_cast<size_t>(position - 1)].get();
}

CGoal* CGoalManager::AddGoal(STag type, int32_t parentPosition, int32_t subGoalPosition)
{
    auto link = std::make_unique<CGoalLink>();
    link->parentPosition = parentPosition;
    link->subGoalPosition = subGoalPosition;
    link->goal.reset(CreateGoal(type));
    CGoal* goal = link->goal.get();
    mLinks.push_back(std::move(link));
    return goal;
}

void CGoalManager::Remove(size_t index)
{
    CGoalLink* link = mLinks[index].get();
    if (mActive == link) mActive = nullptr;
    if (mYielded == link->goal.get()) mYielded = nullptr;
    // Links name each other both ways (a parent its sub-goal, the sub-goal
    // its parent), so only the two neighbours can name this one.
    if (link->subGoal && link->subGoal->parent == link) link->subGoal->parent = nullptr;
    if (link->parent && link->parent->subGoal == link) link->parent->subGoal = nullptr;
    mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(index));
    if (mCursor > index) --mCursor;
}

void CGoalManager::RemoveLink(CGoalLink* link)
{
    for (size_t i = 0; i < mLinks.size(); ++i)
        if (mLinks[i].get() == link) {
            Remove(i);
            return;
        }
}

void CGoalManager::Clear()
{
    mLinks.clear();
    mCursor = 0;
    mActive = nullptr;
    mYielded = nullptr;
}

void CGoalManager::Advance()
{
    for (;;) {
        mActive = nullptr;
        if (mCursor >= mLinks.size()) return;
        CGoalLink* link = mLinks[mCursor++].get();
        if (link->done) {
            Remove(mCursor - 1);
            continue;
        }
        // A chain longer than the list loops back on itself.
        size_t steps = 0;
        while (link->subGoal) {
            if (link->subGoal == link || ++steps > mLinks.size()) throwGoalError("goal link back");
            if (link->done) throwGoalError("invalidated goal link");
            link = link->subGoal;
        }
        mActive = link;
        return;
    }
}

void CGoalManager::FinishGoal(bool keep)
{
    if (!VRK_CHECK(mActive)) return;
    CGoalLink* link = mActive;
    if (link->subGoal) throwGoalError(goalFaultText("corrupt goal next link: ", link->goal.get()).c_str());
    if (link->parent) {
        if (link->parent->subGoal != link)
            throwGoalError(goalFaultText("corrupt goal prev link: ", link->goal.get()).c_str());
        CGoalLink* parent = link->parent;
        SetDone(link);
        parent->subGoal = nullptr;
        // The finished sub-goal leaves at once: the cursor reaches it only
        // once every goal before it is done, so a leg that pushes sub-goals
        // for long would otherwise pile them up behind it.
        RemoveLink(link);
        mActive = parent;
    } else {
        if (keep) {
            link->kept = 1;
        } else {
            if (mCursor > 0) --mCursor;
            SetDone(link);
        }
        Advance();
    }
    mYielded = nullptr;
}

CGoal* CGoalManager::PushGoal(STag type, bool reset)
{
    auto link = std::make_unique<CGoalLink>();
    link->goal.reset(CreateGoal(type));
    CGoal* goal = link->goal.get();
    if (mActive) {
        if (reset && mActive->goal) mActive->goal->phase = 1;
        mActive->subGoal = link.get();
        link->parent = mActive;
    }
    mActive = link.get();
    mLinks.push_back(std::move(link));
    return goal;
}

CGoal* CGoalManager::InsertGoal(STag type)
{
    auto link = std::make_unique<CGoalLink>();
    link->goal.reset(CreateGoal(type));
    CGoalLink* inserted = link.get();
    // In front of the link the cursor returned last.
    const size_t at = mCursor > 0 ? mCursor - 1 : 0;
    mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(at), std::move(link));
    if (mCursor > at || mCursor > 0) ++mCursor;
    if (mActive) GoalDone();
    mActive = inserted;
    return inserted->goal.get();
}

void CGoalManager::Yield()
{
    mYielded = mActive ? mActive->goal.get() : nullptr;
    mActive = nullptr;
}

void CGoalManager::GetYieldedGoalText(VRKStr& out) const
{
    if (!mYielded) {
        out = "?";
        return;
    }
    out = mYielded->GetLabel();
    out.append(" ");
    out.append(static_cast<int>(mYielded->phase));
}

void CGoalManager::Step()
{
    mCursor = 0;
    mInStep = true;
    try {
        Advance();
        // A handler that neither finishes, pushes nor yields runs again at
        // once (its next phase); one that never does must not hang the frame.
        const size_t limit = 64 + 4 * mLinks.size();
        size_t performed = 0;
        while (mActive) {
            if (!mController) {
                Yield();
                break;
            }
            if (performed++ == limit) {
                if (!mLoopReported) {
                    mLoopReported = true;
                    reportAIFault(goalFaultText("goal loop: ", mActive->goal.get()));
                }
                Yield();
                break;
            }
            CGoal* goal = mActive->goal.get();
            if (mController->TestFlags(2))
                goal->PerformAirplane(*mController);
            else
                goal->Perform(*mController);
        }
    } catch (...) {
        mInStep = false;
        throw;
    }
    mInStep = false;
}

void CGoalManager::DropActiveChain()
{
    CGoalLink* link = mActive;
    if (!link) return;
    size_t guard = mLinks.size();
    while (link->parent && guard-- > 0) link = link->parent;
    std::vector<CGoalLink*> chain;
    for (guard = mLinks.size(); link && guard-- > 0; link = link->subGoal) chain.push_back(link);
    for (CGoalLink* member : chain) RemoveLink(member);
    mActive = nullptr;
}

// ---- reading and writing

void CGoalManager::BeginRead() { mReadStart = mLinks.size(); }

int CGoalManager::EndRead()
{
    ResolveLinks(mReadStart);
    // A reload during a frame continues from where the frame is.
    if (!mInStep) {
        mCursor = 0;
        mActive = nullptr;
    }
    return CVehicleGoals::EndRead();
}

void CGoalManager::ResolveLinks(size_t first)
{
    const size_t count = mLinks.size() - std::min(first, mLinks.size());
    const auto at = [&](int32_t position) -> CGoalLink* {
        if (position < 1 || static_cast<size_t>(position) > count) throwGoalError("bad goal link");
        return mLinks[first + static_cast<size_t>(position) - 1].get();
    };
    // Every link a link names must name it back: then each has at most one
    // parent and one sub-goal, and the links form chains, or rings.
    for (size_t i = 0; i < count; ++i) {
        const CGoalLink* link = mLinks[first + i].get();
        const auto own = static_cast<int32_t>(i + 1);
        if (link->parentPosition == own || link->subGoalPosition == own) throwGoalError("bad goal link");
        if (link->subGoalPosition != 0 && at(link->subGoalPosition)->parentPosition != own)
            throwGoalError("bad goal link");
        if (link->parentPosition != 0 && at(link->parentPosition)->subGoalPosition != own)
            throwGoalError("bad goal link");
    }
    // Every chain must end: walked down from the links without a parent,
    // the chains reach every link unless some form a ring, which has no top.
    size_t reached = 0;
    for (size_t i = 0; i < count; ++i) {
        const CGoalLink* link = mLinks[first + i].get();
        if (link->parentPosition != 0) continue;
        for (++reached; link->subGoalPosition != 0; ++reached) link = at(link->subGoalPosition);
    }
    if (reached != count) throwGoalError("bad goal link");
    // Only a sound read is linked: a failed one leaves no link naming another.
    for (size_t i = 0; i < count; ++i) {
        CGoalLink* link = mLinks[first + i].get();
        if (link->subGoalPosition != 0) link->subGoal = at(link->subGoalPosition);
        if (link->parentPosition != 0) link->parent = at(link->parentPosition);
    }
}

int CGoalManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'glfn': {
        VRKStr name;
        stream.ReadString(name);
        // A name from data must stay inside the world folder.
        if (!isSafeDataFileName(name.getText())) return kTagHandled;
        mGoalFile = name;
        ReadGoalFile(name.getText());
        return kTagHandled;
    }
    case 'goal': {
        VRKStr value;
        stream.ReadString(value);
        StringList words;
        value.splitWords(words);
        const int count = words.count();
        if (count != 1 && count != 3) throwGoalError("bad token count");
        // A shorter word is padded with NULs, and names no goal.
        char type[4] = {};
        const VRKStr& word = *words.at(1);
        for (int i = 0; i < 4 && i < word.getLength(); ++i) type[i] = word.getText()[i];
        const int32_t parentPosition = count == 3 ? words.at(2)->toInt() : 0;
        const int32_t subGoalPosition = count == 3 ? words.at(3)->toInt() : 0;
        CGoal* goal = AddGoal(STag::fromChars(type), parentPosition, subGoalPosition);
        goal->ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CVehicleGoals::ReadTag(tag, stream);
    }
}

bool CGoalManager::ReadGoalFile(const char* name)
{
    if (mOpenFiles.size() >= static_cast<size_t>(kMaxFileDepth)) return false;
    if (std::find(mOpenFiles.begin(), mOpenFiles.end(), name) != mOpenFiles.end()) return false;
    CKegFileStream file("world", name, "rb", STag(kGoalLevelStream), false, kTextStream);
    if (!file.IsOpen()) return false;
    mOpenFiles.emplace_back(name);
    const size_t savedStart = mReadStart;
    mReadStart = mLinks.size();
    std::string fault;
    try {
        ReadObject(file, false);
        ResolveLinks(mReadStart);
    } catch (const VRK_BasicException& failure) {
        fault = failure.getMessage();
    } catch (const std::exception& failure) {
        fault = failure.what();
    }
    // A damaged file costs its own goals only: the airplane, and every other
    // vehicle of the situation, loads without them.
    if (!fault.empty()) {
        while (mLinks.size() > mReadStart) Remove(mLinks.size() - 1);
        TellFileFault(file.GetSourceName(), fault);
    }
    mOpenFiles.pop_back();
    mReadStart = savedStart;
    return fault.empty();
}

void CGoalManager::TellFileFault(const std::string& file, const std::string& fault)
{
    if (std::find(mToldFiles.begin(), mToldFiles.end(), file) != mToldFiles.end()) return;
    mToldFiles.push_back(file);
    reportAIFault("Goal file " + file + " not read: " + fault + "; the airplane goes without its goals");
}

void CGoalManager::LoadGoalFile()
{
    if (mGoalFile.getLength() == 0 || !isSafeDataFileName(mGoalFile.getText())) return;
    const size_t first = mLinks.size();
    mReloading = true;
    try {
        ReadGoalFile(mGoalFile.getText());
    } catch (...) {
        mReloading = false;
        throw;
    }
    mReloading = false;
    DropKeptRepeats(first);
}

void CGoalManager::DropKeptRepeats(size_t first)
{
    std::unordered_set<uint32_t> keptTypes;
    for (size_t i = 0; i < first && i < mLinks.size(); ++i) {
        const CGoalLink* old = mLinks[i].get();
        if (old->kept && old->goal) keptTypes.insert(old->goal->GetType().getCode());
    }
    if (keptTypes.empty()) return;
    for (size_t i = mLinks.size(); i-- > first;) {
        const CGoalLink* link = mLinks[i].get();
        if (link->parent || link->subGoal || !link->goal) continue;
        if (keptTypes.count(link->goal->GetType().getCode()) != 0) Remove(i);
    }
}

void CGoalManager::WriteGoals(CStream& stream)
{
    // Finished links are on their way out: read back, a sub-goal that is
    // done would no longer be named by its parent. The others are numbered
    // from 1 in list order, the numbers their neighbours write.
    std::unordered_map<const CGoalLink*, int> positions;
    for (const auto& link : mLinks)
        if (!link->done) positions.emplace(link.get(), static_cast<int>(positions.size()) + 1);
    const auto positionOf = [&positions](const CGoalLink* link) {
        const auto found = link ? positions.find(link) : positions.end();
        return found == positions.end() ? 0 : found->second;
    };
    for (const auto& link : mLinks) {
        if (link->done || !link->goal) continue;
        std::string value(link->goal->GetType().getText());
        value += ' ';
        value += std::to_string(positionOf(link->parent));
        value += ' ';
        value += std::to_string(positionOf(link->subGoal));
        stream.WriteTag('goal', "---- goal entry ----");
        stream.WriteString(VRKStr(value.c_str()));
        link->goal->WriteObject(stream);
    }
}

void CGoalManager::WriteTags(CStream& stream)
{
    CVehicleGoals::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kGoalLevelStream) {
        WriteGoals(stream);
    } else if (kind == 'sveh') {
        stream.WriteTag('glfn', "---- goal file name ----");
        stream.WriteString(mGoalFile);
        SaveGoalFile();
    }
}

std::string CGoalManager::GoalFileText()
{
    // A memory stream holds what it was made for and drops the rest: a list
    // that fills one is written again into one twice as large, so that the
    // file never holds less than the list.
    for (int32_t size = 1 << 16;; size *= 2) {
        CMemoryStream text(size, STag(kGoalLevelStream), true, kTextStream);
        if (text.GetLength() != size) return {};
        WriteObject(text);
        if (text.GetPosition() < size) return std::string(text.GetBuffer(), static_cast<size_t>(text.GetPosition()));
        if (size >= (1 << 29)) return {};
    }
}

void CGoalManager::SaveGoalFile()
{
    if (mGoalFile.getLength() == 0 || !isSafeDataFileName(mGoalFile.getText())) return;
    const std::string text = GoalFileText();
    platform::PendingFile file;
    const bool written = !text.empty()
        && file.create(platform::resolvePath(kegMakePath("world", mGoalFile.getText())))
        && file.write(std::string_view(text)) && file.commit();
    if (!written) {
        const std::string message = std::string("Could not write goal file \"") + mGoalFile.getText() + "\"";
        reportOtherException(message.c_str());
    }
}

void CGoalManager::CollectFiles(StringList& files) const
{
    if (mGoalFile.getLength() == 0) return;
    VRKStr path("world\\");
    path.append(mGoalFile);
    files.add(new VRKStr(path));
}

CGoalManager* CGoalManager::CloneManager() const
{
    auto* copy = new CGoalManager;
    copy->mController = mController;
    copy->mGoalFile = mGoalFile;
    for (const auto& link : mLinks) copy->mLinks.emplace_back(link->Clone());
    // The copies point at the copies.
    std::unordered_map<const CGoalLink*, CGoalLink*> copies;
    for (size_t i = 0; i < mLinks.size(); ++i) copies.emplace(mLinks[i].get(), copy->mLinks[i].get());
    const auto mapped = [&copies](const CGoalLink* original) -> CGoalLink* {
        const auto found = original ? copies.find(original) : copies.end();
        return found == copies.end() ? nullptr : found->second;
    };
    for (auto& link : copy->mLinks) {
        link->subGoal = mapped(link->subGoal);
        link->parent = mapped(link->parent);
    }
    return copy;
}
