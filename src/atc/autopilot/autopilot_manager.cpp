/*
 * Keeps an aircraft's list of control loops and decides which of them run. A hold call picks a
 * prototype by the ez mode and ends in Engage, which moves the prototype's target and segment into
 * the listed loop of the same type and drops engaged loops that share a channel. Update then runs
 * the active loops in list order; in the airplane's manager they share one output block, zeroed
 * beforehand. The engaged mask repeats the active flags as channel bits, for a quick test before
 * the list is searched. Loops come from a vehicle stream or from the configuration file it names,
 * and the two origins are kept apart so that saving writes only the first kind.
 */
#include "atc/autopilot/autopilot_manager.h"

#include <algorithm>
#include <new>
#include <string>

#include "atc/autopilot/ez_loops.h"
#include "atc/autopilot/path_steering.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "scenery/objects/model_object.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Channels are bits and one common bit is enough: a loop on elevator and elevator trim clashes
// with a mask of elevator trim alone.
bool sharesChannel(const CAutopilot& loop, int32_t mask) { return (loop.GetChannels() & mask) != 0; }

} // namespace

// ---------------------------------------------------------------- CAutopilotManager

CAutopilotManager::CAutopilotManager() : mLoops(std::make_unique<CAutopilotList>()) { }

CAutopilotManager::~CAutopilotManager() = default;

CAutopilotManager& CAutopilotManager::operator=(const CAutopilotManager& other)
{
    // Without this test a self-assignment would delete the very loops it is about to clone.
    if (this == &other) return *this;
    // The mask can be taken over as it is because the clones keep their active flags.
    mEngagedMask = other.mEngagedMask;
    mConfigurationFile = other.mConfigurationFile;
    mEzMode = other.mEzMode;
    mHalfBank = other.mHalfBank;
    mTurbulence = other.mTurbulence;
    DeleteAll();
    if (!mLoops) mLoops = std::make_unique<CAutopilotList>();
    for (int i = 1; i <= other.GetLoopCount(); ++i) {
        const CAutopilot* loop = other.GetLoop(i);
        CAutopilot* copy = loop->Clone();
        if (!copy) continue;
        // Clones are added in the other's order, which keeps the run order of Update and the
        // choice Find makes among loops of one type.
        mLoops->add(copy);
        // mFileLoops holds addresses, so the clone's own address is recorded; otherwise WriteTags
        // would not recognize the clone as a loop of the file and would write it out.
        if (std::find(other.mFileLoops.begin(), other.mFileLoops.end(), loop) != other.mFileLoops.end())
            mFileLoops.push_back(copy);
    }
    return *this;
}

// Starts from a default-constructed manager, so the clone has no missing-loop report until its
// owner sets one. Returns null when the allocation fails.
CAutopilotManager* CAutopilotManager::Clone() const
{
    auto* copy = new (std::nothrow) CAutopilotManager;
    if (copy) *copy = *this;
    return copy;
}

void CAutopilotManager::ReadConfiguration(const char* name)
{
    if (!isSafeDataFileName(name)) {
        const std::string text = std::string("Autopilot file name '") + name
            + "' refused: it must be a relative name inside the world folder; it is kept but not read";
        reportOtherException(text.c_str());
        return;
    }
    CKegFileStream file("world", name, "rb", STag('sveh'), false, kTextStream);
    // An empty file is a file that is not there.
    if (!file.IsOpen() || file.GetLength() == 0) return;
    // New loops are appended, so this count divides the loops already listed from those of the
    // file. Both the clean-up after damage and the marking at the end depend on it.
    const int before = GetLoopCount();
    mReadingFile = true;
    try {
        // Reading comes back through ReadTag, whose CreateAutopilot is virtual; in an airplane's
        // manager the file's loops are thus bound as they are created.
        ReadObject(file, false);
    } catch (const VRK_BasicException& damage) {
        // A damaged file costs its loops, not the airplane: what it gave so
        // far goes, and the pilot is told which file of which airplane.
        mReadingFile = false;
        file.Close();
        while (GetLoopCount() > before) DeleteAutopilot(GetLoop(GetLoopCount()));
        // The box itself says it, not only its details: the airplane loaded
        // and flies, without its autopilot.
        const std::string told = OwnerLabel() + ": the autopilot file world\\" + name +
            " is damaged and not used; the airplane flies without its autopilot.";
        const std::string details = std::string("world\\") + name + ": " + damage.getMessage();
        VRK_WinException box;
        box.set(details.c_str(), told.c_str(), ZAV_SOURCE_FILE, __LINE__);
        reportWinException(box);
        return;
    }
    mReadingFile = false;
    file.Close();
    // Loops are marked as the file's only once the whole file has been read. With 2 loops before
    // and 3 from the file, positions 3, 4 and 5 are marked.
    for (int i = before + 1; i <= GetLoopCount(); ++i) mFileLoops.push_back(GetLoop(i));
}

std::string CAutopilotManager::OwnerLabel() const { return vehicleLabel(nullptr); }

int CAutopilotManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'fcsf': {
        VRKStr name;
        // The name is read even when it will be ignored, so that the stream stands at the next
        // item.
        stream.ReadString(name);
        // A configuration file is loops only: a name inside one (its own
        // among them) is not followed.
        if (mReadingFile) return kTagHandled;
        // Stored before the file is tried: a name that is refused, not found or damaged still goes
        // back into the vehicle stream on the next save.
        mConfigurationFile = name;
        ReadConfiguration(name.getText());
        return kTagHandled;
    }
    case 'loop': {
        STag type;
        stream.ReadTagValue(type);
        // The subtype comes first because it selects the class that then reads its own object.
        // WriteTags has to keep this order: item tag, subtype, object.
        CAutopilot* loop = CreateAutopilot(type);
        loop->ReadObject(stream, true);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAutopilotManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Other kinds of stream get the base class's tags only, neither the file name nor the loops.
    if (stream.GetStreamTag().getCode() != 'sveh') return;
    if (mConfigurationFile.getLength() > 0) {
        stream.WriteTag('fcsf', "-- Autopilot Configuration File --");
        stream.WriteString(mConfigurationFile);
    }
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        // The file brings this loop back by itself; writing it here too would give the airplane
        // two of it after the next load.
        if (std::find(mFileLoops.begin(), mFileLoops.end(), loop) != mFileLoops.end()) continue;
        stream.WriteTag('loop', "-- Autopilot Loop --");
        stream.WriteTagValue(loop->GetType());
        loop->WriteObject(stream);
    }
}

void CAutopilotManager::CollectFiles(StringList& files)
{
    if (mConfigurationFile.getLength() == 0 || !isSafeDataFileName(mConfigurationFile.getText())) return;
    // Only a file of its own on disk is listed, not an archive member.
    CFileStream file("world", mConfigurationFile.getText(), "rb", STag('sveh'), false, kTextStream);
    if (file.IsOpen()) files.add(new VRKStr((std::string("world\\") + mConfigurationFile.getText()).c_str()));
}

// Drops each pointer the manager keeps to the loop outside the list. It must run before the loop
// is freed, or the flight director could call a deleted loop.
void CAutopilotManager::Forget(CAutopilot* loop)
{
    if (mPitchCommandLoop == loop) mPitchCommandLoop = nullptr;
    if (mBankCommandLoop == loop) mBankCommandLoop = nullptr;
    mFileLoops.erase(std::remove(mFileLoops.begin(), mFileLoops.end(), loop), mFileLoops.end());
}

void CAutopilotManager::DeleteAutopilot(CAutopilot* loop)
{
    // The loop is taken off the list first, and one that was not on it is left alone, so a foreign
    // pointer is not deleted here.
    if (!loop || !mLoops || !mLoops->remove(loop)) return;
    if (loop->IsActive()) mEngagedMask &= ~loop->GetChannels();
    Forget(loop);
    delete loop;
}

void CAutopilotManager::RemoveAll()
{
    if (mLoops) mLoops->removeAll();
    mFileLoops.clear();
    mPitchCommandLoop = mBankCommandLoop = nullptr;
}

void CAutopilotManager::DeleteAll()
{
    if (mLoops) mLoops->deleteElements();
    mFileLoops.clear();
    mPitchCommandLoop = mBankCommandLoop = nullptr;
}

void CAutopilotManager::DeleteByEzFlag(int32_t ez)
{
    // Runs from the end because a deletion moves the later loops down one position. Counting
    // upward, deleting position 2 would bring loop 3 to position 2 and the next step would skip
    // it.
    for (int i = GetLoopCount(); i >= 1; --i) {
        CAutopilot* loop = GetLoop(i);
        if (loop->IsEz() == ez) DeleteAutopilot(loop);
    }
}

// The application instance makes the loop when there is one, otherwise the type registry's creator
// does. The caller owns the result until it is appended.
CAutopilot* CAutopilotManager::MakeLoop(STag type)
{
    CStreamableObject* made = nullptr;
    if (gInstance) made = gInstance->CreateInstance('aplt', type);
    else if (CreationCallback create = getTypeCreator('aplt', type)) made = create();
    if (!made) VRK_RAISE_F(gMsgUnexpectedError, "AP is not registered: '%s'", type.getText());
    auto* loop = dynamic_cast<CAutopilot*>(made);
    // Engage and Find go by GetType, so a loop reporting another tag than the one asked for could
    // not be found under it. It is deleted before the error is raised.
    if (!loop || loop->GetType() != type) {
        delete made;
        VRK_RAISE_F(gMsgUnexpectedError, "CreateAutopilot: wrong AP type returned for '%s'", type.getText());
    }
    return loop;
}

void CAutopilotManager::Append(CAutopilot* loop)
{
    if (!mLoops) mLoops = std::make_unique<CAutopilotList>();
    mLoops->add(loop);
}

CAutopilot* CAutopilotManager::CreateAutopilot(STag type)
{
    CAutopilot* loop = MakeLoop(type);
    Append(loop);
    return loop;
}

void CAutopilotManager::Update()
{
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        if (!loop->IsActive()) continue;
        loop->Update();
        // Cleared after the update, so the loop can still see its first-run flag during the first
        // frame it runs.
        loop->SetFirstRun(0);
    }
}

void CAutopilotManager::PrintStatus(int* x, int* y)
{
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        // The flags are compared for equality, so a loop's ez flag must use the manager's values,
        // 0 and 1.
        if (loop->IsEz() == mEzMode) loop->PrintStatus(x, y);
    }
}

CAutopilot* CAutopilotManager::Find(STag type) const
{
    for (int i = 1; i <= GetLoopCount(); ++i)
        if (GetLoop(i)->GetType() == type) return GetLoop(i);
    return nullptr;
}

CAutopilot* CAutopilotManager::FindEngaged(int32_t mask) const
{
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        if (loop->IsActive() && sharesChannel(*loop, mask)) return loop;
    }
    return nullptr;
}

bool CAutopilotManager::CheckOnce(bool holds, const char* expression, STag tag)
{
    if (holds) return true;
    // The expression is compared by address, not by text, and the pointer is kept. Callers must
    // therefore pass string literals, which outlive the manager; a temporary buffer would not do.
    for (const SReportedCheck& reported : mReportedChecks)
        if (reported.expression == expression && reported.tag == tag.getCode()) return false;
    mReportedChecks.push_back({expression, tag.getCode()});
    platform::checkFailed(expression, ZAV_SOURCE_FILE, __LINE__);
    return false;
}

// Walks the whole list, since rivals may stand before or after the wanted loop. With altitude hold
// engaged, a prototype of vertical rate hold stops it and clears its elevator and trim bits, then
// sets the same two bits again for the new loop. A speed hold on throttle and brakes shares no bit
// and keeps running.
void CAutopilotManager::Engage(const CAutopilot& prototype)
{
    bool found = false;
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        // Tested before the channel clash, because the loop shares all its channels with its own
        // prototype and would otherwise drop itself on every repeated hold.
        if (loop->GetType() == prototype.GetType()) {
            found = true;
            loop->SetTarget(prototype.GetTarget());
            loop->SetSegment(prototype.GetSegment());
            loop->Activate();
            // Inactive loops miss the changes made by SetHalfBank and SetTurbulence, so they are
            // given the current settings as they engage.
            loop->SetHalfBank(mHalfBank);
            loop->SetTurbulence(mTurbulence);
        } else if (loop->IsActive() && sharesChannel(*loop, prototype.GetChannels())) {
            loop->Deactivate();
            loop->Reset();
            mEngagedMask &= ~loop->GetChannels();
            if (mPitchCommandLoop == loop) mPitchCommandLoop = nullptr;
            if (mBankCommandLoop == loop) mBankCommandLoop = nullptr;
        }
    }
    // A type the configuration did not create engages nothing.
    if (found) mEngagedMask |= prototype.GetChannels();
    else if (mMissingLoopReport) mMissingLoopReport(prototype.GetType());
    else CheckOnce(false, "found", prototype.GetType());
}

// The copy holds only the CAutopilot part of the prototype. That suffices, as Engage reads nothing
// but type, target, segment and channels, and the shared constant prototypes stay unchanged.
void CAutopilotManager::Engage(const CAutopilot& prototype, const CSegment& segment)
{
    // The copy lives on the stack: engaging every frame allocates nothing.
    CAutopilot copy(prototype);
    copy.SetSegment(segment);
    Engage(copy);
}

void CAutopilotManager::Engage(const CAutopilot& prototype, double target)
{
    CAutopilot copy(prototype);
    copy.SetTarget(target);
    Engage(copy);
}

// Returns 1 when a loop of the type exists, even if it was not engaged; the result does not tell
// whether anything was stopped.
int CAutopilotManager::Disengage(STag type)
{
    CAutopilot* loop = Find(type);
    if (!loop) return 0;
    if (loop->IsActive()) {
        mEngagedMask &= ~loop->GetChannels();
        loop->Deactivate();
        loop->Reset();
        if (mPitchCommandLoop == loop) mPitchCommandLoop = nullptr;
        if (mBankCommandLoop == loop) mBankCommandLoop = nullptr;
    }
    return 1;
}

int CAutopilotManager::IsEngaged(STag type) const
{
    const CAutopilot* loop = Find(type);
    return loop ? loop->IsActive() : 0;
}

void CAutopilotManager::DisengageAll()
{
    // Resets the inactive loops too, so nothing left from an earlier engagement remains in the
    // list.
    for (int i = 1; i <= GetLoopCount(); ++i) {
        GetLoop(i)->Deactivate();
        GetLoop(i)->Reset();
    }
    mEngagedMask = 0;
    mPitchCommandLoop = mBankCommandLoop = nullptr;
}

void CAutopilotManager::Toggle(STag type, double target)
{
    CAutopilot* loop = Find(type);
    if (!loop) return;
    if (loop->IsActive()) {
        mEngagedMask &= ~loop->GetChannels();
        loop->Deactivate();
        loop->Reset();
    } else {
        Engage(*loop, target);
    }
    // Done for both directions: the flight director looks its loop up again at its next query
    // instead of keeping a choice made before the toggle.
    if (mPitchCommandLoop == loop) mPitchCommandLoop = nullptr;
    if (mBankCommandLoop == loop) mBankCommandLoop = nullptr;
}

void CAutopilotManager::DisengageChannels(int32_t mask)
{
    if (!IsAnyEngaged(mask)) return;
    for (int i = 1; i <= GetLoopCount(); ++i) {
        CAutopilot* loop = GetLoop(i);
        if (!loop->IsActive() || !sharesChannel(*loop, mask)) continue;
        loop->Deactivate();
        // A loop gives up all its channels even if only one was asked for. A mask of
        // kChannelBrakes stops speed hold and clears its throttle bit as well.
        mEngagedMask &= ~loop->GetChannels();
    }
}

double CAutopilotManager::GetFlightDirectorPitch()
{
    if (!IsAnyEngaged(kChannelElevator)) return 0.0;
    // The loop found is kept so that the list is not searched every frame. Engaging a rival or
    // disengaging the loop clears the pointer, and the next query searches again.
    if (!mPitchCommandLoop) mPitchCommandLoop = FindEngaged(kChannelElevator);
    return mPitchCommandLoop ? mPitchCommandLoop->GetPitchCommand() : 0.0;
}

double CAutopilotManager::GetFlightDirectorBank()
{
    if (!IsAnyEngaged(kChannelAilerons)) return 0.0;
    if (!mBankCommandLoop) mBankCommandLoop = FindEngaged(kChannelAilerons);
    return mBankCommandLoop ? mBankCommandLoop->GetBankCommand() : 0.0;
}

void CAutopilotManager::SetHalfBank(int32_t on)
{
    // Remembered for loops engaged later; the walk below passes it only to those active now.
    mHalfBank = on;
    for (int i = 1; i <= GetLoopCount(); ++i)
        if (GetLoop(i)->IsActive()) GetLoop(i)->SetHalfBank(on);
}

void CAutopilotManager::SetTurbulence(int32_t on)
{
    mTurbulence = on;
    for (int i = 1; i <= GetLoopCount(); ++i)
        if (GetLoop(i)->IsActive()) GetLoop(i)->SetTurbulence(on);
}

// ---------------------------------------------------------------- CAirplaneAutopilotManager

CAirplaneAutopilotManager& CAirplaneAutopilotManager::operator=(const CAirplaneAutopilotManager& other)
{
    if (this == &other) return *this;
    CAutopilotManager::operator=(other);
    mAirplane = other.mAirplane;
    mOutputs = other.mOutputs;
    // The clones were copied with their bindings and still point at the other manager's outputs.
    // Without this step they would go on writing into that block.
    for (int i = 1; i <= GetLoopCount(); ++i) Bind(GetLoop(i));
    return *this;
}

CAutopilotManager* CAirplaneAutopilotManager::Clone() const
{
    auto* copy = new (std::nothrow) CAirplaneAutopilotManager;
    if (copy) *copy = *this;
    return copy;
}

// Airplane and outputs are set on the outer loop before BindInner passes the outputs down its
// chain. Loops that are not airplane loops are left unbound.
void CAirplaneAutopilotManager::Bind(CAutopilot* loop)
{
    auto* airplaneLoop = dynamic_cast<CAirplaneAutopilot*>(loop);
    if (!airplaneLoop) return;
    airplaneLoop->SetAirplane(mAirplane);
    BindOutputs(*airplaneLoop);
    airplaneLoop->BindInner();
}

void CAirplaneAutopilotManager::BindOutputs(CAirplaneAutopilot& loop) { loop.SetOutputs(&mOutputs); }

CAutopilot* CAirplaneAutopilotManager::CreateAutopilot(STag type)
{
    // Binding comes before listing, so Update does not meet a loop without airplane or outputs.
    CAutopilot* loop = MakeLoop(type);
    Bind(loop);
    Append(loop);
    return loop;
}

std::string CAirplaneAutopilotManager::OwnerLabel() const { return vehicleLabel(mAirplane); }

void CAirplaneAutopilotManager::SetAirplane(CAirplane* airplane)
{
    mAirplane = airplane;
    for (int i = 1; i <= GetLoopCount(); ++i)
        if (auto* loop = dynamic_cast<CAirplaneAutopilot*>(GetLoop(i))) loop->SetAirplane(airplane);
}

void CAirplaneAutopilotManager::Update()
{
    // Clears last frame's values: a channel whose loop has been dropped reads zero instead of its
    // old command.
    ZeroOutputs();
    CAutopilotManager::Update();
}

int CAirplaneAutopilotManager::Disengage(STag type)
{
    const int found = CAutopilotManager::Disengage(type);
    // The whole block is cleared, also for channels of loops still engaged and when no loop had
    // the type. The remaining loops fill it again at the next Update.
    ZeroOutputs();
    return found;
}

void CAirplaneAutopilotManager::DisengageAll()
{
    CAutopilotManager::DisengageAll();
    ZeroOutputs();
}

double CAirplaneAutopilotManager::TargetOf(STag type) const
{
    const CAutopilot* loop = Find(type);
    // A zero result is ambiguous: it can be a real target, such as wings level, or mean that no
    // such loop is listed.
    return loop ? loop->GetTarget() : 0.0;
}

// A null ez marks a hold without an Ez loop. In ez mode it engages nothing, and CheckOnce keeps a
// call repeated every frame to a single report for each loop type.
void CAirplaneAutopilotManager::HoldBy(const CAutopilot& normal, const CAutopilot* ez, double target)
{
    if (!mEzMode) Engage(normal, target);
    else if (CheckOnce(ez != nullptr, "!ezMode", normal.GetType())) Engage(*ez, target);
}

void CAirplaneAutopilotManager::HoldBy(const CAutopilot& normal, const CAutopilot& ez, const CSegment& segment)
{
    Engage(mEzMode ? ez : normal, segment);
}

// Each operation keeps one prototype per loop class, made on first use.
void CAirplaneAutopilotManager::HoldFlaps(double setting)
{
    // The prototype is shared by all managers and is not bound to an airplane. It only supplies
    // type and channels; the loop that runs is the one in the manager's list.
    static const CAFlapHold normal;
    HoldBy(normal, nullptr, setting);
}

void CAirplaneAutopilotManager::HoldBrakes(double acceleration)
{
    static const CABrakeHold normal;
    HoldBy(normal, nullptr, acceleration);
}

void CAirplaneAutopilotManager::HoldHeading(double heading)
{
    static const CAHeadingHold normal;
    static const CAEzHeadingHold ez;
    HoldBy(normal, &ez, heading);
}

void CAirplaneAutopilotManager::HoldBank(double bank)
{
    static const CABankHold normal;
    static const CAEzBankHold ez;
    HoldBy(normal, &ez, bank);
}

void CAirplaneAutopilotManager::HoldPitch(double pitch)
{
    static const CAPitchHold normal;
    static const CAEzPitchHold ez;
    HoldBy(normal, &ez, pitch);
}

void CAirplaneAutopilotManager::HoldSpeed(double speed)
{
    static const CASpeedHold normal;
    static const CAEzSpeedHold ez;
    HoldBy(normal, &ez, speed);
}

void CAirplaneAutopilotManager::HoldAOA(double angle)
{
    static const CAAOAHold normal;
    static const CAEzAOAHold ez;
    HoldBy(normal, &ez, angle);
}

void CAirplaneAutopilotManager::HoldLateralBeam(const CSegment& segment)
{
    static const CALateralBeamSteering normal;
    static const CAEzLateralBeamSteering ez;
    HoldBy(normal, ez, segment);
}

void CAirplaneAutopilotManager::HoldVerticalBeam(const CSegment& segment)
{
    static const CAVerticalBeamSteering normal;
    static const CAEzVerticalBeamSteering ez;
    HoldBy(normal, ez, segment);
}

void CAirplaneAutopilotManager::HoldGroundSegment(const CSegment& segment)
{
    static const CAGroundSegmentSteering normal;
    static const CAEzGroundSegmentSteering ez;
    HoldBy(normal, ez, segment);
}

void CAirplaneAutopilotManager::HoldGroundSteering(double heading)
{
    static const CAGroundSteering normal;
    static const CAEzGroundSteering ez;
    HoldBy(normal, &ez, heading);
}

void CAirplaneAutopilotManager::HoldAltitude(double altitude)
{
    static const CAAltitudeHold normal;
    static const CAEzAltitudeHold ez;
    HoldBy(normal, &ez, altitude);
}

void CAirplaneAutopilotManager::HoldAGL(double height)
{
    static const CAAGLHold normal;
    static const CAEzAGLHold ez;
    HoldBy(normal, &ez, height);
}

void CAirplaneAutopilotManager::HoldVerticalRate(double rate)
{
    static const CAVerticalRateHold normal;
    static const CAEzVerticalRateHold ez;
    HoldBy(normal, &ez, rate);
}

void CAirplaneAutopilotManager::HoldPitchSpeed(double speed)
{
    // No Ez loop is passed, so this hold works outside ez mode only; the same goes for Mach, yaw
    // damper and the two trims.
    static const CAPitchSpeedHold normal;
    HoldBy(normal, nullptr, speed);
}

void CAirplaneAutopilotManager::HoldMach(double mach)
{
    static const CAMachHold normal;
    HoldBy(normal, nullptr, mach);
}

void CAirplaneAutopilotManager::HoldYawDamper(double bank)
{
    static const CAYawDamper normal;
    HoldBy(normal, nullptr, bank);
}

void CAirplaneAutopilotManager::HoldAileronTrim()
{
    static const CAAileronTrim normal;
    // The trim holds take no target from the caller; zero is stored in the loop.
    HoldBy(normal, nullptr, 0.0);
}

void CAirplaneAutopilotManager::HoldElevatorTrim()
{
    static const CAElevatorTrim normal;
    HoldBy(normal, nullptr, 0.0);
}

// The normal and the Ez tag of a hold lead to the same operation, and the ez mode, not the tag,
// picks the loop. 'zhdg' outside ez mode therefore engages the normal heading hold.
void CAirplaneAutopilotManager::Hold(STag loop, double target)
{
    switch (loop.getCode()) {
    case 'aflp': HoldFlaps(target); break;
    case 'abrk': HoldBrakes(target); break;
    case 'ahdg': case 'zhdg': HoldHeading(target); break;
    case 'ayaw': case 'zyaw': HoldBank(target); break;
    case 'apit': case 'zpit': HoldPitch(target); break;
    case 'aspd': case 'zspd': HoldSpeed(target); break;
    case 'aaoa': case 'zaoa': HoldAOA(target); break;
    case 'gnds': case 'zgnd': HoldGroundSteering(target); break;
    case 'aalt': case 'zalt': HoldAltitude(target); break;
    case 'aagl': case 'zagl': HoldAGL(target); break;
    case 'avrh': case 'zvrh': HoldVerticalRate(target); break;
    case 'pspd': HoldPitchSpeed(target); break;
    case 'mach': HoldMach(target); break;
    case 'ydmp': HoldYawDamper(target); break;
    case 'atrm': HoldAileronTrim(); break;
    case 'etrm': HoldElevatorTrim(); break;
    // Reached for instance by 'cord', 'pdmp', 'rtrm' or 'paoa'. The listed loop serves as its own
    // prototype, and the ez mode plays no part.
    default:
        // A loop without a hold operation is engaged by its tag.
        if (CAutopilot* found = Find(loop)) Engage(*found, target);
        else CheckOnce(false, "found", loop);
        break;
    }
}
