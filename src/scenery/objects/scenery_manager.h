#pragma once
// CSceneryManager: loads, saves and unloads the scenery objects of the world
// by half tile of the globe, keeps the names of the scenery files objects
// came from, mounts the archives of the scenery areas the viewer is in, and
// keeps the pool of traffic airplanes with their launch budget.
//
// Scenery object files are 'levl' streams in text form: the per-area file
// DATA\D%03d%03d\SCENERY.S%1d%1d (globe tile x and z, then the half tile's
// place in its globe tile) or any file the editor names (".scn" when the name
// has no extension):
//   <bgno> ========== BEGIN SCENERY ==========
//   <wobj> ---- world object type ----    then the type tag and the object
//   ...
//   <endo> ========== END SCENERY ==========
//
// The manager lives below the situation: what it needs of the situation, the
// navigation data and the airplanes it reaches through gSceneryManagerHooks,
// which the situation's layer installs.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/scenery_file.h"
#include "scenery/objects/world_object.h"

class CSceneryManager;

// Scenery objects shown up to this detail level (read and written with the
// situation's settings).
extern int32_t gSceneryDetailLevel;

// The launches PopulateTraffic may try for one half tile, per airport size.
struct STrafficBudget {
    int32_t large = 0;
    int32_t medium = 0;
    int32_t small = 0;
};

// What the manager asks of the layers above it; an unset hook stands for a
// subsystem that is not there (the answer given in brackets).
struct SSceneryManagerHooks {
    // The situation's world objects and airports [none].
    const CWorldObjectList* (*worldObjects)() = nullptr;
    const CWorldObjectList* (*airports)() = nullptr;
    // The situation takes an object in, or lets it go (deleting it when asked)
    // [an object to add is deleted; one to remove is deleted when asked].
    void (*addWorldObject)(CWorldObject* object) = nullptr;
    void (*removeWorldObject)(CWorldObject* object, bool deleteObject) = nullptr;
    // The navigation data manager: whether it still has half tiles to load
    // [false], and forgetting a half tile [nothing].
    bool (*navigationLoadsPending)() = nullptr;
    void (*forgetHalfTile)(int x, int z) = nullptr;
    // A copy of the last airport of the navigation data whose first
    // identifier equals the text [none]; the caller owns it.
    CWorldObject* (*copyAirport)(const char* identifier) = nullptr;
    // The airplanes: a traffic airplane read from world\<name> and made ready
    // to fly, null when the file does not open [none]; its category and size
    // flags [0, 0]; its vehicle reset [nothing].
    CWorldObject* (*loadTrafficAirplane)(const char* name) = nullptr;
    void (*trafficFlags)(const CWorldObject* airplane, uint32_t& category, uint32_t& size) = nullptr;
    void (*resetVehicle)(CWorldObject* airplane) = nullptr;
    // Sends an airplane from the origin to the destination airport, handing
    // both copies to its new AI pilot [the copies are deleted].
    void (*launchTraffic)(
        CWorldObject* airplane, CWorldObject* origin, CWorldObject* destination, bool startOnGround) = nullptr;
    // A test airplane stands still at the position, computer driven, on its
    // third information page [nothing].
    void (*placeTestTraffic)(CWorldObject* airplane, const SPosition& position) = nullptr;
    // Launches traffic from the airports of a half tile within the budget
    // [nothing].
    void (*launchAreaTraffic)(CSceneryManager& manager, int x, int z, const STrafficBudget& budget) = nullptr;
    // A scenery file could not be read or written [the message on stderr].
    void (*reportError)(const char* message) = nullptr;
};
extern SSceneryManagerHooks gSceneryManagerHooks;

class CSceneryManager : public CStreamableObject {
public:
    CSceneryManager();
    // RemoveAllTraffic; deletes the pooled airplanes and the areas.
    ~CSceneryManager() override;
    CSceneryManager(const CSceneryManager&) = delete;
    CSceneryManager& operator=(const CSceneryManager&) = delete;

    // 'wobj': the type tag, then the object the factory builds for it (an
    // unknown type is skipped); it gets the file index being read.
    int ReadTag(STag tag, CStream& stream) override;
    // One 'wobj' item for every object of the loaded list.
    void WriteTags(CStream& stream) override;

    // Reads a scenery file into the loaded list ('.scn' added to a name
    // without a dot) and initializes what it read. A file that does not open
    // loads nothing (the file index is then 0); a corrupt one is reported and
    // keeps what was read before the fault.
    virtual void LoadSceneryFile(const char* name);
    // Reads the pool of traffic airplanes from the traffic names.
    virtual void LoadTraffic();
    // RemoveAllTraffic; deletes the loaded list's objects.
    virtual void Clear();
    virtual void StopTrafficIfDisabled();
    virtual void SnapAreaToGround(int x, int z);
    // Loads the file and hands its objects of half tile (x, z) to the
    // situation; the others are deleted.
    virtual void LoadSceneryFileForArea(const char* name, int x, int z);
    // Loads the file and hands all its objects to the situation.
    virtual void LoadSceneryFileAll(const char* name);
    // Every file of the folder (and of the mounted archives) whose extension
    // is "S" and the half tile's place in its globe tile.
    virtual void LoadAreaScenery(const char* folder, int x, int z);
    // In editor mode saves the half tile first; then deletes the half tile's
    // objects except the simulated ones that are not scenery.
    virtual void UnloadArea(int x, int z);
    // Rewrites every scenery file that holds objects of half tile (x, z):
    // the half tile's objects from the situation, and the items of other half
    // tiles as the file holds them now. A file the half tile was not loaded
    // from has its objects of the half tile loaded first. Each file is
    // replaced whole; a file that cannot be read back or written is reported
    // and left as it was. False when a file was left.
    virtual bool SaveArea(int x, int z);
    // The 1-based index of the name (letter case ignored); a new name is
    // added in upper case.
    virtual int32_t FindOrAddFile(const char* name);
    // Empty for an index outside 1 .. count.
    virtual VRKStr GetFileName(int32_t index) const;
    virtual CWorldObject* GetLoadedObject(int index) const;
    virtual int GetLoadedObjectCount() const;
    virtual bool ShowsDetailLevel(int32_t level) const;
    virtual void SnapAllToGround();
    // The launch budget of the half tile handed to the launch hook.
    virtual void PopulateTraffic(int x, int z);
    virtual void RemoveTrafficInArea(int x, int z);
    // The pooled airplane of that name launched from "SJC" to "HWD" and put
    // at the position; none when there is no such airplane or airport.
    virtual CWorldObject* LaunchTestTraffic(const SPosition& position, const char* name);
    virtual void LaunchTraffic(CWorldObject* airplane, CWorldObject* origin, CWorldObject* destination, bool startOnGround);
    virtual CWorldObject* FindPooledAirplaneByName(const char* name) const;
    // Mounts the areas whose load rectangle holds the position and unmounts
    // the others, unless the navigation data still loads.
    virtual void UpdateSceneryFiles(const SPosition& position);
    // Takes over the area.
    virtual void AddSceneryFile(CSceneryFile* file);
    // Stored when not negative.
    virtual void SetTrafficDivisor(int32_t divisor);
    virtual void SnapAirportsInArea(int x, int z);
    virtual void SnapObjectsInArea(int x, int z);
    virtual void OnNoAreaScenery(int x, int z);
    virtual void RemoveAllTraffic();
    virtual void DeactivateTraffic(CWorldObject* airplane);
    virtual void ActivateTraffic(CWorldObject* airplane);
    virtual int GetPooledCount() const;
    virtual int GetActiveCount() const;

    // The first pooled airplane that shares no bit with a non-zero exclude
    // mask and a bit with each non-zero want mask; null when none.
    CWorldObject* FindPooledAirplane(
        uint32_t wantCategory, uint32_t wantSize, uint32_t excludeCategory, uint32_t excludeSize) const;
    // What PopulateTraffic hands out for one half tile.
    STrafficBudget GetTrafficBudget() const;
    int32_t GetTrafficDivisor() const { return mTrafficDivisor; }
    int32_t GetCurrentFileIndex() const { return mCurrentFileIndex; }
    const StringList& GetFileNames() const { return mFileNames; }
    StringList& GetTrafficNames() { return mTrafficNames; }
    const CSceneryFileList& GetSceneryFiles() const { return mSceneryFiles; }
    const CWorldObjectList& GetTrafficPool() const { return mTrafficPool; }
    const CWorldObjectList& GetActiveTraffic() const { return mActiveTraffic; }

    // Reads the manager's object from an open scenery stream into the loaded
    // list and initializes what it read (the file index must be set).
    void ReadSceneryStream(CStream& stream);
    void SetCurrentFileIndex(int32_t index) { mCurrentFileIndex = index; }

    // DATA\D%03d%03d\SCENERY.S%1d%1d of a half tile.
    static VRKStr AreaFileName(int x, int z);
    // Whether the object's position lies in half tile (x, z).
    static bool IsInHalfTile(const CWorldObject& object, int x, int z);

private:
    void AddToSituation(CWorldObject* object);
    void RemoveFromSituation(CWorldObject* object, bool deleteObject);
    bool IsAreaFile(int x, int z, int32_t index) const;
    void RememberAreaFile(int x, int z, int32_t index);
    // Rewrites one file for SaveArea; false when it was left as it was.
    bool RewriteFile(const VRKStr& name, int x, int z);

    CWorldObjectList mLoadedObjects;
    StringList mFileNames;
    int32_t mCurrentFileIndex = 0;
    CWorldObjectList mTrafficPool;
    CWorldObjectList mActiveTraffic;
    StringList mTrafficNames;
    CSceneryFileList mSceneryFiles;
    int32_t mTrafficDivisor = 2;
    // The files each half tile was loaded from or saved into, by file index:
    // their items of the half tile are the situation's objects, and SaveArea
    // rewrites them even when none of those objects is left.
    std::map<std::pair<int, int>, std::vector<int32_t>> mAreaFiles;
};

// The situation's scenery manager while it has one, else null.
extern CSceneryManager* gSceneryManager;

// Reports a scenery file fault through the hook (stderr without one).
void reportSceneryError(const char* message);
