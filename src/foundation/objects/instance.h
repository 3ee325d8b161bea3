#pragma once
// The object factory. Objects that data files name by type (world objects,
// cameras, gauges, subsystems, engines, goals, models, particles) are built
// from a pair of four-character tags, the base type ('wobj', 'gage', 'subs')
// and the subtype inside it ('mobj'), through a creation callback registered
// under the pair; the new object then reads its own fields from a tagged
// stream.
//
// CInstance keeps three lists, all in registration order: the registered
// types, the spawn templates (objects read once from a world file and cloned
// on request) and the init/kill function pairs that the situation runs when a
// fresh world starts and that the factory's destruction ends. CZavInstance
// (type_registry.h) is the engine's factory with every type registered.
//
// The situation creates one factory, stores it in gInstance and calls
// Initialize; its Reset calls RunInitFunctions; its destructor deletes the
// factory and sets gInstance back to null.
#include "foundation/containers/ds_list.h"
#include "foundation/streams/tag.h"

class CStreamableObject;

// Builds a new object of the registered class (typed as the streamable base),
// or null.
using CreationCallback = CStreamableObject* (*)();
// An init or a kill function of the factory.
using InitKillFunction = void (*)();

// One registered type.
class CInstanceReference {
public:
    CInstanceReference(const STag& base, const STag& sub, CreationCallback create);
    virtual ~CInstanceReference();
    CInstanceReference(const CInstanceReference&) = delete;
    CInstanceReference& operator=(const CInstanceReference&) = delete;

    // True when both tags equal this reference's, all four characters each.
    virtual bool Matches(const STag& base, const STag& sub) const;
    // The callback's object; null when the callback gives none.
    virtual CStreamableObject* Create();

    const STag& GetBaseType() const { return baseType; }
    const STag& GetSubType() const { return subType; }

private:
    STag baseType;
    STag subType;
    CreationCallback create;
};

// One spawn template: a world object read from a world file, owned, and
// cloned on every request.
class CSpawnReference {
public:
    // Takes over the template.
    CSpawnReference(const STag& base, const STag& sub, CStreamableObject* spawnTemplate);
    virtual ~CSpawnReference();
    CSpawnReference(const CSpawnReference&) = delete;
    CSpawnReference& operator=(const CSpawnReference&) = delete;

    virtual bool Matches(const STag& base, const STag& sub) const;
    // A copy of the template (the world object's Clone).
    virtual CStreamableObject* Create();

    const CStreamableObject* GetTemplate() const { return spawnTemplate; }

private:
    STag baseType;
    STag subType;
    CStreamableObject* spawnTemplate;
};

// One init/kill pair; either function may be null.
class CInitKillReference {
public:
    CInitKillReference(InitKillFunction initFunction, InitKillFunction killFunction)
        : init(initFunction), kill(killFunction)
    {
    }
    virtual ~CInitKillReference();

    InitKillFunction init;
    InitKillFunction kill;
};

// The factory's lists are reference lists: the factory deletes the elements.
class CInstanceReferenceList : public DSTypedList<CInstanceReference> {
public:
    CInstanceReferenceList() : DSTypedList(true) { }
};
using CInstanceReferenceIter = DSTypedIterator<CInstanceReference>;

class CSpawnReferenceList : public DSTypedList<CSpawnReference> {
public:
    CSpawnReferenceList() : DSTypedList(true) { }
};
using CSpawnReferenceIter = DSTypedIterator<CSpawnReference>;

class CInitKillReferenceList : public DSTypedList<CInitKillReference> {
public:
    CInitKillReferenceList() : DSTypedList(true) { }
};
using CInitKillReferenceIter = DSTypedIterator<CInitKillReference>;

class CInstance {
public:
    CInstance();
    // Deletes the registered types, then the spawn templates, then runs each
    // non-null kill function in registration order and deletes its pair.
    virtual ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // RegisterTypes, then RunInitFunctions.
    virtual void Initialize();
    // The hook for a factory that registers late; empty here.
    virtual void RegisterTypes();
    // Adds the pair at the end unless it is registered already: the first
    // registration of a pair wins.
    virtual void RegisterType(const STag& base, const STag& sub, CreationCallback create);
    // Reads a template for a registered pair from "world\fileName" and keeps
    // it; nothing when the pair is not registered or has a template already.
    virtual void RegisterSpawn(const STag& base, const STag& sub, const char* fileName);
    virtual void AddInitKill(InitKillFunction init, InitKillFunction kill);
    // Every non-null init function, in registration order.
    virtual void RunInitFunctions();
    // A new object of the pair that has read itself from the world file
    // "world\fileName" (a text stream tagged 'sveh'); unread when the file
    // does not open; null when the pair is not registered.
    virtual CStreamableObject* CreateFromFile(const STag& base, const STag& sub, const char* fileName);
    // A new object of the pair, null when the pair is not registered.
    virtual CStreamableObject* CreateInstance(const STag& base, const STag& sub);
    // A copy of the pair's template, null when it has none.
    virtual CStreamableObject* CreateSpawn(const STag& base, const STag& sub);
    // Linear searches in registration order; the first match, or null.
    virtual CInstanceReference* FindInstanceReference(const STag& base, const STag& sub);
    virtual CSpawnReference* FindSpawnReference(const STag& base, const STag& sub);

    const CInstanceReferenceList& GetInstances() const { return *instances; }
    const CSpawnReferenceList& GetSpawns() const { return *spawns; }
    const CInitKillReferenceList& GetInitKills() const { return *initKills; }

private:
    CInstanceReferenceList* instances;
    CSpawnReferenceList* spawns;
    CInitKillReferenceList* initKills;
};

// The one factory while a situation exists, else null.
extern CInstance* gInstance;

// What the factory needs of world objects, which live above the foundation:
// the scenery subsystem installs these. Each takes an object that a creation
// callback built.
struct SWorldObjectAccess {
    // A new copy of a world object (its virtual Clone), or null.
    CStreamableObject* (*clone)(CStreamableObject& object);
    // True for a model object (gestalt bit 0x80000000).
    bool (*isModelObject)(CStreamableObject& object);
    // Sets a model object's world-file name (the string its 'stat' tag sets).
    void (*setWorldFileName)(CStreamableObject& object, const char* fileName);
};

// Installs the world-object functions; returns the previous ones. Until the
// scenery subsystem installs its own, nothing is a world object: clones are
// null and nothing is a model object.
SWorldObjectAccess setWorldObjectAccess(const SWorldObjectAccess& access);
