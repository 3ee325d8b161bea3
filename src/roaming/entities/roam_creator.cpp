/*
 * Keeps the lists that map a type to the functions creating its messages or entities. A
 * registration goes straight to the creator once that is built, and into a fixed early table
 * before then; the creator's constructor links the table's records into its list without copying
 * them. Records made later come from the heap, and isStatic tells the two apart when they are
 * removed or the creator is destroyed. The entity creator shares the list handling of the message
 * creator but has its own record type, so it overrides how records are freed and rejects the
 * message forms of Create and Register.
 */
#include "roaming/entities/roam_creator.h"

#include <cstddef>

#include "foundation/errors/vrk_exception.h"
#include "roaming/log/roam_log_string.h"
#include "roaming/log/roam_logger.h"

// Constant-initialised, so that a registrar running before the creators
// are built finds them empty and not built.
constinit SRoamMessageRegistrations gRoamMessageRegistrations;
constinit SRoamEntityRegistrations gRoamEntityRegistrations;

// The early tables have no destructor to run, so at exit the creators can still clear their built
// flags in them.
ROAM_Creator gRoamMessageCreator(gRoamMessageRegistrations);
ROAM_EntityCreator gRoamEntityCreator(gRoamEntityRegistrations);

namespace {

ROAM_LogString roamTypeText(const char* format, uint32_t type)
{
    ROAM_LogString text(format);
    text.Substitute(ROAM_LogString::_char(type));
    return text;
}

}  // namespace

// Early registrations are not checked for duplicates: a type registered twice here gets two
// records, and Find returns the first one its walk meets.
void roamRegisterMessage(SRoamMessageRegistrations& registrations, uint32_t type, ROAM_MessageCreateFn create)
{
    if (registrations.built && registrations.creator) {
        registrations.creator->Register(type, create);
        return;
    }
    // Slots 0 to 199 are filled in order; the 201st early registration is only counted as refused.
    if (registrations.count >= SRoamMessageRegistrations::kTableSize) {
        ++registrations.refused;
        return;
    }
    ROAM_MessageCreatorInfo& info = registrations.table[registrations.count++];
    info.create = create;
    info.type = type;
    // Marks the record as part of the table, so that FreeInfo is not called on it.
    info.isStatic = 1;
}

void roamRegisterEntity(SRoamEntityRegistrations& registrations, uint32_t type, ROAM_LocalEntityFn createLocal,
    ROAM_RemoteEntityFn createRemote)
{
    if (registrations.built && registrations.creator) {
        registrations.creator->Register(type, createLocal, createRemote);
        return;
    }
    if (registrations.count >= SRoamEntityRegistrations::kTableSize) {
        ++registrations.refused;
        return;
    }
    ROAM_EntityCreatorInfo& info = registrations.table[registrations.count++];
    info.reserved = 0;
    info.type = type;
    info.isStatic = 1;
    info.createLocal = createLocal;
    info.createRemote = createRemote;
}

ROAM_MessageRegistrar::ROAM_MessageRegistrar(uint32_t type, ROAM_MessageCreateFn create)
{
    roamRegisterMessage(gRoamMessageRegistrations, type, create);
}

ROAM_EntityRegistrar::ROAM_EntityRegistrar(uint32_t type, ROAM_LocalEntityFn createLocal,
    ROAM_RemoteEntityFn createRemote)
{
    roamRegisterEntity(gRoamEntityRegistrations, type, createLocal, createRemote);
}

// Setting built and creator sends later registrations to Register instead of the table. The
// virtual call to DoAutoRegister runs this class's version, because a derived part does not exist
// yet.
ROAM_Creator::ROAM_Creator(SRoamMessageRegistrations& registrations) : mRegistrations(&registrations)
{
    ROAM_TRACE("ROAM_Creator::ROAM_Creator");
    mReplace = true;
    registrations.built = true;
    registrations.creator = this;
    DoAutoRegister(registrations.count, registrations.table, sizeof(ROAM_MessageCreatorInfo));
}

ROAM_Creator::~ROAM_Creator()
{
    // Null when this is the base of an entity creator, which uses the default constructor, so the
    // message registrations are then left alone.
    if (mRegistrations) {
        mRegistrations->built = false;
        mRegistrations->creator = nullptr;
    }
    FreeHeapInfos();
}

// Only heap records are deleted; the list is emptied afterwards because it does not own its
// records and would keep dangling pointers. A second call finds an empty list and does nothing,
// which matters because both destructors of an entity creator make it.
void ROAM_Creator::FreeHeapInfos()
{
    ROAM_CreatorInfoIter walk(mInfoList);
    while (ROAM_CreatorInfo* info = walk.next())
        if (!info->isStatic) FreeInfo(info);
    mInfoList.removeAll();
}

// The shared record has no virtual destructor, so deleting it needs the cast back to the type it
// was created as.
void ROAM_Creator::FreeInfo(ROAM_CreatorInfo* info)
{
    delete static_cast<ROAM_MessageCreatorInfo*>(info);
}

ROAM_CreatorInfo* ROAM_Creator::Find(uint32_t type)
{
    ROAM_CreatorInfoIter walk(mInfoList);
    while (ROAM_CreatorInfo* info = walk.next())
        if (info->type == type) return info;
    return nullptr;
}

void ROAM_Creator::DoAutoRegister(int32_t count, ROAM_CreatorInfo* table, size_t stride)
{
    ROAM_TRACE("ROAM_Creator::DoAutoRegister");
    // One walk for both kinds of table: each record starts with the shared
    // part, and the records lie stride bytes apart.
    auto* bytes = reinterpret_cast<std::byte*>(table);
    for (int32_t i = 0; i < count; ++i) {
        // Indexing the table as ROAM_CreatorInfo would step by the size of the shared part alone;
        // with the stride, record 2 is found at 2 * stride bytes. The list keeps this address, so
        // the table must outlive the creator.
        auto* info = reinterpret_cast<ROAM_CreatorInfo*>(bytes + static_cast<size_t>(i) * stride);
        if (gRoamLoggingOn) ROAM_WRITE(roamTypeText("Auto-Registering ID=<<1>>", info->type));
        mInfoList.add(info);
    }
}

void ROAM_Creator::Register(uint32_t type, ROAM_MessageCreateFn create)
{
    const ROAM_LogString name =
        gRoamLoggingOn ? roamTypeText("ROAM_Creator::Register - inID = <<1>>", type) : ROAM_LogString();
    ROAM_TRACE(name);
    // A known type keeps its record and its place in the list; only the function changes, so a
    // table record can be updated too.
    if (auto* known = static_cast<ROAM_MessageCreatorInfo*>(Find(type))) {
        if (mReplace)
            known->create = create;
        else
            ROAM_ERROR("Illegal duplicate entry");
        return;
    }
    auto* info = new ROAM_MessageCreatorInfo();
    info->type = type;
    info->create = create;
    mInfoList.add(info);
}

void ROAM_Creator::Unregister(uint32_t type)
{
    ROAM_TRACE("ROAM_Creator::Unregister");
    ROAM_CreatorInfo* info = Find(type);
    if (!info) return;
    // Unlinked before it is freed, so the list never holds a deleted record. A table record just
    // leaves the list, and its slot is not used again.
    mInfoList.remove(info);
    if (!info->isStatic) FreeInfo(info);
}

ROAM_Message* ROAM_Creator::Create(uint32_t type)
{
    // The cast holds because this creator's list has only message records; the entity creator
    // overrides this method.
    auto* info = static_cast<ROAM_MessageCreatorInfo*>(Find(type));
    if (!info || !info->create) {
        if (gRoamLoggingOn) ROAM_ERROR(roamTypeText("ID is not registered (<<1>>)", type));
        return nullptr;
    }
    return info->create();
}

ROAM_EntityCreator::ROAM_EntityCreator(SRoamEntityRegistrations& registrations)
    : mEntityRegistrations(&registrations)
{
    ROAM_TRACE("ROAM_EntityCreator::ROAM_EntityCreator");
    mReplace = true;
    registrations.built = true;
    registrations.creator = this;
    DoAutoRegister(registrations.count, registrations.table, sizeof(ROAM_EntityCreatorInfo));
}

ROAM_EntityCreator::~ROAM_EntityCreator()
{
    if (mEntityRegistrations) {
        mEntityRegistrations->built = false;
        mEntityRegistrations->creator = nullptr;
    }
    // The records are entity records: freed here, while this class's
    // FreeInfo still runs.
    FreeHeapInfos();
}

void ROAM_EntityCreator::FreeInfo(ROAM_CreatorInfo* info)
{
    delete static_cast<ROAM_EntityCreatorInfo*>(info);
}

// Without this override the base method would read an entity record as a message record and call
// the wrong kind of function.
ROAM_Message* ROAM_EntityCreator::Create(uint32_t)
{
    return nullptr;
}

// The base method would add a message record to a list whose other methods cast each entry to an
// entity record.
void ROAM_EntityCreator::Register(uint32_t, ROAM_MessageCreateFn)
{
    VRK_RAISE("Invalid Register() call", gMsgInternalError);
}

ROAM_Entity* ROAM_EntityCreator::Create(uint32_t type, ROAM_NewEntityMessage* message)
{
    auto* info = static_cast<ROAM_EntityCreatorInfo*>(Find(type));
    if (!info) {
        ROAM_ERROR("could not find info");
        return nullptr;
    }
    // A known type without a remote function gives null with no log entry, unlike an unknown type.
    return info->createRemote ? info->createRemote(message) : nullptr;
}

// Both an unknown type and one without a local function give null, and neither is logged.
ROAM_Entity* ROAM_EntityCreator::Create(uint32_t type, ROAM_Game* game)
{
    auto* info = static_cast<ROAM_EntityCreatorInfo*>(Find(type));
    return info && info->createLocal ? info->createLocal(game) : nullptr;
}

void ROAM_EntityCreator::Register(uint32_t type, ROAM_LocalEntityFn createLocal, ROAM_RemoteEntityFn createRemote)
{
    const ROAM_LogString name =
        gRoamLoggingOn ? roamTypeText("ROAM_EntityCreator::Register - inID = <<1>>", type) : ROAM_LogString();
    ROAM_TRACE(name);
    if (auto* known = static_cast<ROAM_EntityCreatorInfo*>(Find(type))) {
        // Both functions are overwritten, even by null, so a one-sided registration clears the
        // other side.
        if (mReplace) {
            known->createLocal = createLocal;
            known->createRemote = createRemote;
        } else {
            ROAM_ERROR("Illegal duplicate entry");
        }
        return;
    }
    auto* info = new ROAM_EntityCreatorInfo();
    info->type = type;
    info->createLocal = createLocal;
    info->createRemote = createRemote;
    mInfoList.add(info);
}

// For a known type with replacement on, this removes the local function: RegisterLocal followed by
// RegisterRemote leaves only the remote one. Register both together when a type needs both.
void ROAM_EntityCreator::RegisterRemote(uint32_t type, ROAM_RemoteEntityFn createRemote)
{
    Register(type, nullptr, createRemote);
}

void ROAM_EntityCreator::RegisterLocal(uint32_t type, ROAM_LocalEntityFn createLocal)
{
    Register(type, createLocal, nullptr);
}
