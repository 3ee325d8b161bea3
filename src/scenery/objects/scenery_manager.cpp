/*
 * Moves scenery objects between files and the situation, one half tile at a time. Reading goes
 * through ReadTag into mLoadedObjects, a staging list; the objects are then initialized and handed
 * to the situation through the hooks, or deleted when they lie elsewhere. Each object carries the
 * 1-based index of its file in mFileNames, and mAreaFiles records which files a half tile was
 * loaded from or saved into. SaveArea relies on both to decide which files to rewrite, so the
 * index must be set before a stream is read. The remaining methods mount archives by position and
 * settle objects on the ground.
 */
#include "scenery/objects/scenery_manager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/archives/system_archives.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "platform/path.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_area_file.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"

int32_t gSceneryDetailLevel = 5;
SSceneryManagerHooks gSceneryManagerHooks;
CSceneryManager* gSceneryManager = nullptr;

namespace {

constexpr const char* kObjectType = "---- world object type ----";

const CWorldObjectList* situationObjects()
{
    return gSceneryManagerHooks.worldObjects ? gSceneryManagerHooks.worldObjects() : nullptr;
}

const CWorldObjectList* situationAirports()
{
    return gSceneryManagerHooks.airports ? gSceneryManagerHooks.airports() : nullptr;
}

// Both SaveArea and RewriteFile filter with this test, so other objects of the situation neither
// cause a file to be written nor end up in one.
bool isPlaceableScenery(const CWorldObject& object) { return object.TestGestalt(kGestaltScenery) != 0; }

// The objects of a list that lie in half tile (x, z), collected first: what
// is done to them may change the list.
std::vector<CWorldObject*> objectsInArea(const CWorldObjectList* list, int x, int z)
{
    std::vector<CWorldObject*> found;
    if (!list) return found;
    CWorldObjectIter walk(*list);
    while (CWorldObject* object = walk.next())
        if (CSceneryManager::IsInHalfTile(*object, x, z)) found.push_back(object);
    return found;
}

// A half tile coming into memory settles the scenery standing on it, never
// what keeps its own altitude: an airplane in flight over it carries
// kGestaltNoGroundSnap, as its initialisation honours.
bool asksForGroundSnap(const CWorldObject& object) { return !object.TestGestalt(kGestaltNoGroundSnap); }

} // namespace

void reportSceneryError(const char* message)
{
    if (gSceneryManagerHooks.reportError)
        gSceneryManagerHooks.reportError(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

// The level is a global, so making a manager also resets a value set earlier.
CSceneryManager::CSceneryManager() { gSceneryDetailLevel = 5; }

CSceneryManager::~CSceneryManager()
{
    RemoveAllTraffic();
    mTrafficPool.deleteElements();
    // The areas are unmounted before they are deleted because the destructor of CSceneryFile does
    // not unmount its archives.
    CSceneryFileIter files(mSceneryFiles);
    while (CSceneryFile* file = files.next()) file->Unmount();
    mSceneryFiles.deleteElements();
    mLoadedObjects.deleteElements();
}

// ---------------------------------------------------------------- files

int CSceneryManager::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'wobj') return CStreamableObject::ReadTag(tag, stream);
    STag type;
    stream.ReadTagValue(type);
    CWorldObject* object = createSceneryObject(type);
    if (!object) {
        // Skipping the rest of the object leaves the stream at the next item, so one unknown type
        // does not spoil the file.
        stream.SkipObject();
        return kTagHandled;
    }
    try {
        object->ReadObject(stream, true);
    } catch (...) {
        // The object is not in the loaded list yet, so nothing else would delete it.
        delete object;
        throw;
    }
    // SaveArea later uses this index to find the file the object goes back to.
    object->SetSceneryFileIndex(mCurrentFileIndex);
    mLoadedObjects.add(object);
    return kTagHandled;
}

void CSceneryManager::WriteTags(CStream& stream)
{
    CWorldObjectIter walk(mLoadedObjects);
    while (CWorldObject* object = walk.next()) {
        stream.WriteTag('wobj', kObjectType);
        stream.WriteTagValue(object->GetType());
        object->WriteObject(stream);
    }
}

void CSceneryManager::ReadSceneryStream(CStream& stream)
{
    // What was read before a fault stays loaded; the fault is passed on.
    try {
        ReadObject(stream, true);
    } catch (...) {
        // The objects read before the fault are initialized too, since the callers hand them to
        // the situation just like those of a sound file.
        CWorldObjectIter walk(mLoadedObjects);
        while (CWorldObject* object = walk.next()) object->Initialize();
        throw;
    }
    // Runs after the whole stream is read and covers the whole loaded list, so anything still in
    // it from an earlier load is initialized again.
    CWorldObjectIter walk(mLoadedObjects);
    while (CWorldObject* object = walk.next()) object->Initialize();
}

void CSceneryManager::LoadSceneryFile(const char* name)
{
    VRKStr fileName(name ? name : "");
    // "TOWER" becomes "TOWER.scn", while "SCENERY.S10" is left alone.
    if (fileName.findChar('.') < 0) fileName.append(".scn");
    CKegFileStream stream("", fileName.getText(), "rb", kSituationStream, true, kTextStream);
    if (!stream.IsOpen()) {
        // Index 0 tells LoadSceneryFileForArea that no file was opened and there is nothing to
        // remember.
        mCurrentFileIndex = 0;
        return;
    }
    // Must come before the read, because ReadTag stamps this index on every object.
    mCurrentFileIndex = FindOrAddFile(fileName.getText());
    try {
        ReadSceneryStream(stream);
    } catch (const VRK_BasicException& error) {
        // The fault stops here after being reported, so loading goes on with the objects that were
        // read.
        std::string message = std::string("Scenery file ") + fileName.getText() + " is damaged: " + error.getMessage();
        reportSceneryError(message.c_str());
    }
}

void CSceneryManager::LoadSceneryFileForArea(const char* name, int x, int z)
{
    LoadSceneryFile(name);
    // A damaged file is remembered as well; a later save then tries to rewrite it, fails to parse
    // it and leaves it untouched.
    if (mCurrentFileIndex >= 1) RememberAreaFile(x, z, mCurrentFileIndex);
    CWorldObjectIter walk(mLoadedObjects);
    while (CWorldObject* object = walk.next()) {
        if (IsInHalfTile(*object, x, z))
            AddToSituation(object);
        else
            delete object;
    }
    // Only empties the list: by now each object has either been passed to the situation or
    // deleted.
    mLoadedObjects.removeAll();
}

void CSceneryManager::LoadSceneryFileAll(const char* name)
{
    LoadSceneryFile(name);
    CWorldObjectIter walk(mLoadedObjects);
    while (CWorldObject* object = walk.next()) AddToSituation(object);
    mLoadedObjects.removeAll();
}

void CSceneryManager::LoadAreaScenery(const char* folder, int x, int z)
{
    char extension[4];
    // The low bits give the half tile's place in its globe tile: half tile (25, 40) looks for
    // extension "S10". Three characters and the terminator fill the buffer exactly.
    std::snprintf(extension, sizeof extension, "S%1d%1d", x & 1, z & 1);
    StringList files;
    FindFilesByExtension(folder, extension, files, true, nullptr);
    if (files.count() == 0) {
        // A derived class can override this to react to a half tile without files; here it does
        // nothing.
        OnNoAreaScenery(x, z);
        return;
    }
    StringIter names(files);
    while (VRKStr* name = names.next()) LoadSceneryFileForArea(name->getText(), x, z);
}

void CSceneryManager::UnloadArea(int x, int z)
{
    // Saving has to come first, since it takes the objects from the situation and the files from
    // mAreaFiles, and both are cleared below.
    if (gEditorMode) SaveArea(x, z);
    for (CWorldObject* object : objectsInArea(situationObjects(), x, z)) {
        // Simulated objects that are not scenery stay in the situation when the ground under them
        // is unloaded.
        const bool vehicle = object->TestGestalt(kGestaltSimulatedObject) && !object->TestGestalt(kGestaltScenery);
        if (!vehicle) RemoveFromSituation(object, true);
    }
    // Once the entry is gone, a later save of this half tile loads its files again before
    // rewriting them.
    mAreaFiles.erase({x, z});
    if (gSceneryManagerHooks.forgetHalfTile) gSceneryManagerHooks.forgetHalfTile(x, z);
}

bool CSceneryManager::SaveArea(int x, int z)
{
    const std::vector<CWorldObject*> objects = objectsInArea(situationObjects(), x, z);
    // The files to write, in the order met: those of the half tile's scenery
    // objects, then those the half tile was loaded from (whose last objects
    // here may have been deleted).
    std::vector<VRKStr> names;
    // Adds a name once, ignoring letter case, so that no file is rewritten twice in one save.
    const auto note = [&names](const VRKStr& name) {
        for (const VRKStr& known : names)
            if (known.compare(name, false) == 0) return;
        names.push_back(name);
    };
    for (CWorldObject* object : objects) {
        if (!isPlaceableScenery(*object)) continue;
        const int32_t index = object->GetSceneryFileIndex();
        // An object without a file index goes to the half tile's own area file. RewriteFile
        // repeats this choice and must stay in step with it, or an object could be noted for one
        // file and looked for in another.
        VRKStr name = index >= 1 ? GetFileName(index) : AreaFileName(x, z);
        // Stamping the index ties a newly placed object to that file for later saves.
        if (index == 0) object->SetSceneryFileIndex(FindOrAddFile(name.getText()));
        note(name);
    }
    // If the only tower from a file has been deleted, no object names that file any more; this
    // entry still gets it rewritten, without the tower.
    const auto area = mAreaFiles.find({x, z});
    if (area != mAreaFiles.end())
        for (int32_t index : area->second) note(GetFileName(index));

    // A file this half tile was not loaded from may hold objects of it that
    // the situation does not have: they are loaded first, so that the
    // rewrite, which replaces the half tile's items, keeps them.
    for (const VRKStr& name : names)
        if (!IsAreaFile(x, z, FindOrAddFile(name.getText()))) LoadSceneryFileForArea(name.getText(), x, z);

    // A failure does not stop the loop; the other files are still written and the result reports
    // that one was left.
    bool allWritten = true;
    for (const VRKStr& name : names)
        if (!RewriteFile(name, x, z)) allWritten = false;
    return allWritten;
}

bool CSceneryManager::RewriteFile(const VRKStr& name, int x, int z)
{
    std::vector<std::string> kept;
    std::string bytes;
    // When no bytes can be read, as for a file that does not exist yet, nothing is kept and the
    // new file holds the objects alone.
    if (kegReadWholeFile("", name.getText(), bytes)) {
        try {
            kept = keptSceneryItems(bytes, x, z);
        } catch (const VRK_BasicException& error) {
            // What cannot be read cannot be kept: the file stays as it is.
            std::string message =
                std::string("Scenery file ") + name.getText() + " is damaged and was not saved: " + error.getMessage();
            reportSceneryError(message.c_str());
            return false;
        }
    }
    std::vector<CWorldObject*> objects;
    // Collected anew rather than passed in by SaveArea, because loading a missing file may have
    // added objects to the situation since.
    for (CWorldObject* object : objectsInArea(situationObjects(), x, z)) {
        if (!isPlaceableScenery(*object)) continue;
        const int32_t index = object->GetSceneryFileIndex();
        const VRKStr objectFile = index >= 1 ? GetFileName(index) : AreaFileName(x, z);
        if (objectFile.compare(name, false) == 0) objects.push_back(object);
    }
    // The two lists complement each other: kept leaves out the items of this half tile, and
    // objects supplies their current state.
    if (writeSceneryFile(name.getText(), kept, objects)) {
        // Without this the next SaveArea would take the file for one not loaded yet and bring in
        // its objects a second time.
        RememberAreaFile(x, z, FindOrAddFile(name.getText()));
        return true;
    }
    std::string message = std::string("Scenery file ") + name.getText() + " could not be written";
    reportSceneryError(message.c_str());
    return false;
}

bool CSceneryManager::IsAreaFile(int x, int z, int32_t index) const
{
    const auto area = mAreaFiles.find({x, z});
    return area != mAreaFiles.end() && std::find(area->second.begin(), area->second.end(), index) != area->second.end();
}

void CSceneryManager::RememberAreaFile(int x, int z, int32_t index)
{
    // The lookup creates an empty list for a half tile seen for the first time.
    std::vector<int32_t>& files = mAreaFiles[{x, z}];
    if (std::find(files.begin(), files.end(), index) == files.end()) files.push_back(index);
}

int32_t CSceneryManager::FindOrAddFile(const char* name)
{
    const VRKStr wanted(name ? name : "");
    const int count = mFileNames.count();
    // The list counts from 1, which leaves 0 free to mean "no file".
    for (int i = 1; i <= count; ++i)
        if (mFileNames.at(static_cast<uint16_t>(i))->compare(wanted, false) == 0) return i;
    auto* entry = new VRKStr(wanted);
    entry->toUpper();
    // New names go at the end, so indexes already stamped on objects keep their meaning.
    mFileNames.add(entry);
    return mFileNames.count();
}

VRKStr CSceneryManager::GetFileName(int32_t index) const
{
    if (index < 1 || index > mFileNames.count()) return VRKStr();
    return *mFileNames.at(static_cast<uint16_t>(index));
}

CWorldObject* CSceneryManager::GetLoadedObject(int index) const
{
    if (index < 0 || index >= mLoadedObjects.count()) return nullptr;
    // Callers count from 0 and the list from 1, hence the added one.
    return mLoadedObjects.at(static_cast<uint16_t>(index + 1));
}

int CSceneryManager::GetLoadedObjectCount() const { return mLoadedObjects.count(); }

// At level 5, objects of level 5 and below show and those of level 6 do not.
bool CSceneryManager::ShowsDetailLevel(int32_t level) const { return gSceneryDetailLevel >= level; }

VRKStr CSceneryManager::AreaFileName(int x, int z)
{
    char name[48];
    // Half tile (25, 40) gives "DATA\D012020\SCENERY.S10": the halves name the globe tile, the
    // remainders the place in it. The extension has to match the one LoadAreaScenery searches for.
    std::snprintf(name, sizeof name, "DATA\\D%03d%03d\\SCENERY.S%1d%1d", x / 2, z / 2, x % 2, z % 2);
    return VRKStr(name);
}

bool CSceneryManager::IsInHalfTile(const CWorldObject& object, int x, int z)
{
    return CGlobe::GetHalfTileX(object.GetPosition()) == x && CGlobe::GetHalfTileZ(object.GetPosition()) == z;
}

void CSceneryManager::Clear()
{
    RemoveAllTraffic();
    // Only objects still in the staging list are deleted; those handed over were taken off it and
    // belong to the situation.
    mLoadedObjects.deleteElements();
    // The situation's objects are going: no half tile is loaded any more, and
    // saving one must not take its objects out of their files.
    mAreaFiles.clear();
}

// Gives up ownership. Without a hook the object is deleted at once, so the caller must not use the
// pointer afterwards.
void CSceneryManager::AddToSituation(CWorldObject* object)
{
    if (gSceneryManagerHooks.addWorldObject)
        gSceneryManagerHooks.addWorldObject(object);
    else
        delete object;
}

void CSceneryManager::RemoveFromSituation(CWorldObject* object, bool deleteObject)
{
    if (gSceneryManagerHooks.removeWorldObject)
        gSceneryManagerHooks.removeWorldObject(object, deleteObject);
    else if (deleteObject)
        delete object;
}

// ---------------------------------------------------------------- areas

void CSceneryManager::UpdateSceneryFiles(const SPosition& position)
{
    // While loads are pending no area changes state, neither mounting nor unmounting.
    if (gSceneryManagerHooks.navigationLoadsPending && gSceneryManagerHooks.navigationLoadsPending()) return;
    CSceneryFileIter walk(mSceneryFiles);
    while (CSceneryFile* file = walk.next()) {
        // Repeated calls cost little, as an area already in the wanted state returns immediately.
        if (file->IsInLoadArea(position))
            file->Mount();
        else
            file->Unmount();
    }
}

void CSceneryManager::AddSceneryFile(CSceneryFile* file)
{
    if (file) mSceneryFiles.add(file);
}

void CSceneryManager::OnNoAreaScenery(int, int) { }

// ---------------------------------------------------------------- ground

void CSceneryManager::SnapAreaToGround(int, int) { SnapAllToGround(); }

void CSceneryManager::SnapAllToGround()
{
    const auto snapHeld = [](const CWorldObjectList* list) {
        // Does nothing for an unset hook or before there is a globe to take the ground from.
        if (!list || !gGlobe) return;
        CWorldObjectIter walk(*list);
        while (CWorldObject* object = walk.next()) {
            if (!asksForGroundSnap(*object)) continue;
            const SPosition& at = object->GetPosition();
            // Objects over half tiles that are not in memory keep their altitude;
            // SnapObjectsInArea can settle them once their half tile arrives.
            if (gGlobe->IsHalfTileInMemory(CGlobe::GetHalfTileX(at), CGlobe::GetHalfTileZ(at))) object->SnapToGround();
        }
    };
    snapHeld(situationAirports());
    snapHeld(situationObjects());
}

void CSceneryManager::SnapAirportsInArea(int x, int z)
{
    // Airports are snapped here without the asksForGroundSnap test that SnapAllToGround applies to
    // both lists.
    for (CWorldObject* airport : objectsInArea(situationAirports(), x, z)) airport->SnapToGround();
}

void CSceneryManager::SnapObjectsInArea(int x, int z)
{
    // Works on a collected copy of the list, so a snap that changes the situation's list does not
    // disturb the walk.
    for (CWorldObject* object : objectsInArea(situationObjects(), x, z))
        if (asksForGroundSnap(*object)) object->SnapToGround();
}
