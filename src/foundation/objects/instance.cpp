/*
 * Builds objects from tag pairs, either fresh through a registered callback or as copies of a
 * template read earlier from a world file. Creation goes through a lookup in registration order,
 * then the reference's Create. CreateFromFile adds a read of the object's own fields, and
 * RegisterSpawn keeps such an object as the template that CreateSpawn clones. What depends on
 * world objects goes through gWorldObjects, a table of functions shared by the factories and
 * installed from outside.
 */
#include "foundation/objects/instance.h"

#include <memory>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/streamable_object.h"

CInstance* gInstance = nullptr;

namespace {

CStreamableObject* noClone(CStreamableObject&)
{
    return nullptr;
}

bool noModelObject(CStreamableObject&)
{
    return false;
}

void noWorldFileName(CStreamableObject&, const char*) { }

SWorldObjectAccess gWorldObjects = { noClone, noModelObject, noWorldFileName };

} // namespace

// Returns the old table by value, so a caller can put it back later with a second call.
SWorldObjectAccess setWorldObjectAccess(const SWorldObjectAccess& access)
{
    SWorldObjectAccess previous = gWorldObjects;
    gWorldObjects = access;
    if (gWorldObjects.clone == nullptr) gWorldObjects.clone = noClone;
    if (gWorldObjects.isModelObject == nullptr) gWorldObjects.isModelObject = noModelObject;
    if (gWorldObjects.setWorldFileName == nullptr) gWorldObjects.setWorldFileName = noWorldFileName;
    return previous;
}

// ---------------------------------------------------------------- references

CInstanceReference::CInstanceReference(const STag& base, const STag& sub, CreationCallback callback)
    : baseType(base), subType(sub), create(callback)
{
}

CInstanceReference::~CInstanceReference() = default;

bool CInstanceReference::Matches(const STag& base, const STag& sub) const
{
    return baseType == base && subType == sub;
}

CStreamableObject* CInstanceReference::Create()
{
    return create != nullptr ? create() : nullptr;
}

CSpawnReference::CSpawnReference(const STag& base, const STag& sub, CStreamableObject* object)
    : baseType(base), subType(sub), spawnTemplate(object)
{
}

CSpawnReference::~CSpawnReference()
{
    // The template is owned here; the clones handed out by Create are not.
    delete spawnTemplate;
}

bool CSpawnReference::Matches(const STag& base, const STag& sub) const
{
    return baseType == base && subType == sub;
}

CStreamableObject* CSpawnReference::Create()
{
    // Null also comes back for a template that exists when the installed clone function gives
    // none.
    return spawnTemplate != nullptr ? gWorldObjects.clone(*spawnTemplate) : nullptr;
}

CInitKillReference::~CInitKillReference() = default;

// ---------------------------------------------------------------- factory

CInstance::CInstance()
    : instances(new CInstanceReferenceList)
    , spawns(new CSpawnReferenceList)
    , initKills(new CInitKillReferenceList)
{
}

CInstance::~CInstance()
{
    // The lists only refer to their elements, so these are deleted before the list itself.
    deleteAll(*instances);
    delete instances;
    instances = nullptr;

    deleteAll(*spawns);
    delete spawns;
    spawns = nullptr;

    // Kill functions run when the other two lists are already gone, so they must not ask this
    // factory for objects.
    CInitKillReferenceIter walk(initKills);
    while (!walk.isDone()) {
        CInitKillReference* pair = walk.next();
        if (pair->kill != nullptr) pair->kill();
        delete pair;
    }
    initKills->removeAll();
    delete initKills;
    initKills = nullptr;
}

void CInstance::Initialize()
{
    // Types come first so that an init function can already create objects of them.
    RegisterTypes();
    RunInitFunctions();
}

void CInstance::RegisterTypes() { }

void CInstance::RegisterType(const STag& base, const STag& sub, CreationCallback create)
{
    if (FindInstanceReference(base, sub) != nullptr) return;
    instances->add(new CInstanceReference(base, sub, create));
}

// A file that does not open still leaves a template, the unread object, and later calls for the
// pair then do nothing. When no object is built, nothing is added and a later call can try again.
void CInstance::RegisterSpawn(const STag& base, const STag& sub, const char* fileName)
{
    if (FindInstanceReference(base, sub) == nullptr || FindSpawnReference(base, sub) != nullptr) return;
    // A callback that gives no object leaves nothing to clone: no template.
    CStreamableObject* spawnTemplate = CreateFromFile(base, sub, fileName);
    if (spawnTemplate == nullptr) return;
    spawns->add(new CSpawnReference(base, sub, spawnTemplate));
}

// Unlike RegisterType this does not look for duplicates: a pair added twice runs twice.
void CInstance::AddInitKill(InitKillFunction init, InitKillFunction kill)
{
    initKills->add(new CInitKillReference(init, kill));
}

void CInstance::RunInitFunctions()
{
    CInitKillReferenceIter walk(initKills);
    while (!walk.isDone()) {
        CInitKillReference* pair = walk.next();
        if (pair->init != nullptr) pair->init();
    }
}

CStreamableObject* CInstance::CreateFromFile(const STag& base, const STag& sub, const char* fileName)
{
    // Held by a smart pointer so that an exception during the read frees the half-read object;
    // release hands it to the caller.
    std::unique_ptr<CStreamableObject> object(CreateInstance(base, sub));
    if (!object) return nullptr;

    // World files are text streams; the stream stops at the member's end.
    CKegFileStream stream("world", fileName, "rb", 'sveh', true, kTextStream);
    if (!stream.IsOpen()) return object.release();
    // Asked before the read, so the answer describes the object as its callback built it.
    const bool modelObject = gWorldObjects.isModelObject(*object);
    object->ReadObject(stream, true);
    // Set after the read, since a 'stat' tag in the file sets the same string and would otherwise
    // replace this name.
    if (modelObject) gWorldObjects.setWorldFileName(*object, fileName);
    return object.release();
}

// Null can also mean that the pair is registered but its callback gave no object.
CStreamableObject* CInstance::CreateInstance(const STag& base, const STag& sub)
{
    CInstanceReference* reference = FindInstanceReference(base, sub);
    return reference != nullptr ? reference->Create() : nullptr;
}

CStreamableObject* CInstance::CreateSpawn(const STag& base, const STag& sub)
{
    CSpawnReference* reference = FindSpawnReference(base, sub);
    return reference != nullptr ? reference->Create() : nullptr;
}

CInstanceReference* CInstance::FindInstanceReference(const STag& base, const STag& sub)
{
    CInstanceReferenceIter walk(instances);
    while (!walk.isDone()) {
        CInstanceReference* reference = walk.next();
        if (reference->Matches(base, sub)) return reference;
    }
    return nullptr;
}

CSpawnReference* CInstance::FindSpawnReference(const STag& base, const STag& sub)
{
    CSpawnReferenceIter walk(spawns);
    while (!walk.isDone()) {
        CSpawnReference* reference = walk.next();
        if (reference->Matches(base, sub)) return reference;
    }
    return nullptr;
}
