#pragma once
// The registries that build a message or an entity of the right class from
// its four-character type. Any part of the program registers its classes
// from a static initialiser (ROAM_MessageRegistrar, ROAM_EntityRegistrar),
// which may run before or after the program's creator is built: until then
// registrations go into a constant-initialised table of 200 records, which
// the creator takes over when it is built. Registrations beyond the table
// are refused and counted.
#include <cstddef>
#include <cstdint>

#include "foundation/containers/ds_list.h"

class ROAM_Entity;
class ROAM_Game;
class ROAM_Message;
class ROAM_NewEntityMessage;

using ROAM_MessageCreateFn = ROAM_Message* (*)();
using ROAM_LocalEntityFn = ROAM_Entity* (*)(ROAM_Game* game);
using ROAM_RemoteEntityFn = ROAM_Entity* (*)(ROAM_NewEntityMessage* message);

// The part of a record both kinds share; the list holds these.
struct ROAM_CreatorInfo {
    uint32_t type = 0;
    // 1 when the record lives in a creator's early table (never freed).
    uint8_t isStatic = 0;
};

struct ROAM_MessageCreatorInfo : ROAM_CreatorInfo {
    ROAM_MessageCreateFn create = nullptr;
};

struct ROAM_EntityCreatorInfo : ROAM_CreatorInfo {
    int32_t reserved = 0;
    ROAM_LocalEntityFn createLocal = nullptr;
    ROAM_RemoteEntityFn createRemote = nullptr;
};

class ROAM_Creator;
class ROAM_EntityCreator;

// The early table of one creator, its count, whether the creator is built
// and how many registrations the full table refused.
template <class Info, class Creator> struct SRoamEarlyRegistrations {
    static constexpr int32_t kTableSize = 200;
    Info table[kTableSize] = {};
    int32_t count = 0;
    bool built = false;
    int32_t refused = 0;
    Creator* creator = nullptr;
};
using SRoamMessageRegistrations = SRoamEarlyRegistrations<ROAM_MessageCreatorInfo, ROAM_Creator>;
using SRoamEntityRegistrations = SRoamEarlyRegistrations<ROAM_EntityCreatorInfo, ROAM_EntityCreator>;

// The registrar step: to the built creator, else into the table.
void roamRegisterMessage(SRoamMessageRegistrations& registrations, uint32_t type, ROAM_MessageCreateFn create);
void roamRegisterEntity(SRoamEntityRegistrations& registrations, uint32_t type, ROAM_LocalEntityFn createLocal,
    ROAM_RemoteEntityFn createRemote);

class ROAM_CreatorInfoList : public DSTypedList<ROAM_CreatorInfo> {
public:
    // The records belong to the creator, not the list.
    ROAM_CreatorInfoList() : DSTypedList(true) {}
};
using ROAM_CreatorInfoIter = DSTypedIterator<ROAM_CreatorInfo>;

class ROAM_Creator {
public:
    // Takes over the early table and marks the registrations built.
    explicit ROAM_Creator(SRoamMessageRegistrations& registrations);
    // Frees the records it made; the table's stay.
    virtual ~ROAM_Creator();
    ROAM_Creator(const ROAM_Creator&) = delete;
    ROAM_Creator& operator=(const ROAM_Creator&) = delete;

    // A new message of the type, for the caller to release; null (logged)
    // for a type not registered.
    virtual ROAM_Message* Create(uint32_t type);
    // A known type gets the new function only with the replacement flag set.
    virtual void Register(uint32_t type, ROAM_MessageCreateFn create);
    virtual void Unregister(uint32_t type);
    virtual ROAM_CreatorInfo* Find(uint32_t type);
    // Appends count records of the table, stride bytes apart.
    virtual void DoAutoRegister(int32_t count, ROAM_CreatorInfo* table, size_t stride);

    bool ReplacesDuplicates() const { return mReplace; }
    void SetReplacesDuplicates(bool replace) { mReplace = replace; }
    const ROAM_CreatorInfoList& GetInfoList() const { return mInfoList; }

protected:
    ROAM_Creator() = default;
    // Frees a heap record as the kind of record it is.
    virtual void FreeInfo(ROAM_CreatorInfo* info);
    void FreeHeapInfos();

    bool mReplace = true;
    ROAM_CreatorInfoList mInfoList;

private:
    SRoamMessageRegistrations* mRegistrations = nullptr;
};

class ROAM_EntityCreator : public ROAM_Creator {
public:
    explicit ROAM_EntityCreator(SRoamEntityRegistrations& registrations);
    ~ROAM_EntityCreator() override;

    // An entity type alone builds nothing: null.
    ROAM_Message* Create(uint32_t type) override;
    // Entities need two functions: raises "Invalid Register() call".
    void Register(uint32_t type, ROAM_MessageCreateFn create) override;
    // The copy the announcement describes; null (logged) for an unknown type.
    virtual ROAM_Entity* Create(uint32_t type, ROAM_NewEntityMessage* message);
    // A local entity of the type in the game; null without one.
    virtual ROAM_Entity* Create(uint32_t type, ROAM_Game* game);
    // Replacing sets both functions.
    virtual void Register(uint32_t type, ROAM_LocalEntityFn createLocal, ROAM_RemoteEntityFn createRemote);
    virtual void RegisterRemote(uint32_t type, ROAM_RemoteEntityFn createRemote);
    virtual void RegisterLocal(uint32_t type, ROAM_LocalEntityFn createLocal);

protected:
    void FreeInfo(ROAM_CreatorInfo* info) override;

private:
    SRoamEntityRegistrations* mEntityRegistrations = nullptr;
};

// The program's creators and their early tables.
extern SRoamMessageRegistrations gRoamMessageRegistrations;
extern SRoamEntityRegistrations gRoamEntityRegistrations;
extern ROAM_Creator gRoamMessageCreator;
extern ROAM_EntityCreator gRoamEntityCreator;

// Static initialisers that register a class with the program's creators.
class ROAM_MessageRegistrar {
public:
    ROAM_MessageRegistrar(uint32_t type, ROAM_MessageCreateFn create);
};

class ROAM_EntityRegistrar {
public:
    ROAM_EntityRegistrar(uint32_t type, ROAM_LocalEntityFn createLocal, ROAM_RemoteEntityFn createRemote);
};
