// Situation files (".sit" in "world"): the situation's items, loading with
// its bracket of BeginLoading and EndLoading, the preparation of the loaded
// world, saving, and the restart of a loaded situation.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/objects/instance.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "render/video/engine_timer.h"
#include "scenery/objects/model_object.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_queue.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"

namespace {

using S = ESituationService;

// Reads a situation from a tagged stream into the world, makes that world ready to run, and writes
// it back. Loading runs through BeginLoading, ReadObject with ReadTag for the items, and
// EndLoading, which calls PrepareWorld. Items may act at once on services and globals while they
// are read, whereas initialisation, sky, scenery and focus wait until the whole stream is in.
// Saving goes through WriteTags into a file named by the same rules as loading. Services and hooks
// are optional throughout: a missing service skips its step.
constexpr int32_t kSituationVersion = 100;
constexpr const char* kWorldFolder = "world";
constexpr const char* kStarCatalogue = "data\\visfk5.txt";
constexpr const char* kSpeakersFile = "speakers.txt";
// The globe's display flags that loading clears and EndLoading sets again.
constexpr int32_t kGlobeDisplayFlags = 0x1 | 0x2 | 0x4 | 0x20;
// What the sound system is given when a world has been prepared.
constexpr float kPreparedSoundValue = 2000.0f;

// The text is a key for lookupMessage, so what the user sees is whatever the message table gives
// for it.
void progress(const char* text) { callHook(gSituationHooks.updateProgress, lookupMessage(text)); }

// The data folder in the engine's notation (the folder the program runs in).
std::string dataFolder()
{
    // The error_code overload reports a failure through the variable instead of throwing; the
    // folder then falls back to ".", which still names the current folder.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string(".") : folder.string();
}

// The name to open in "world": the situation's file name, a name in the
// data folder's own "world" folder by its part below it.
std::string openName(const VRKStr& fileName, const std::string& folder)
{
    // With the folder "C:\sim", the name "C:\sim\world\a.sit" becomes "a.sit", while "D:\b.sit" is
    // passed on whole. The comparison is exact, letter case included, and a name that is nothing
    // but the prefix stays as it is.
    const std::string name = fileName.getText();
    const std::string own = folder + "\\" + kWorldFolder + "\\";
    if (name.size() > own.size() && name.compare(0, own.size(), own) == 0) return name.substr(own.size());
    return name;
}

// The name with ".sit" added when it has no '.'.
VRKStr extendedName(const char* name)
{
    // A null name counts as an empty one here, so callers that treat "no name" specially must test
    // for it beforehand, as LoadSituationFile does.
    VRKStr extended(name ? name : "");
    if (std::string(extended.getText()).find('.') == std::string::npos) extended = extended.concat(".sit");
    return extended;
}

} // namespace

// The extension is added first, then the place is decided: with the folder "C:\sim", "a" becomes
// "C:\sim\world\a.sit". A name with a backslash anywhere is taken as already placed, so "D:\x\a"
// only becomes "D:\x\a.sit" and the folder is not used.
VRKStr situationFileName(const char* name, const char* folder)
{
    const VRKStr extended = extendedName(name);
    if (std::string(extended.getText()).find('\\') != std::string::npos) return extended;
    return VRKStr((std::string(folder) + "\\" + kWorldFolder + "\\" + extended.getText()).c_str());
}

// ---------------------------------------------------------------- items

int CSituation::ReadTag(STag tag, CStream& stream)
{
    // Each case must consume exactly its own value before it returns kTagHandled, or the next tag
    // would be read from the wrong place. A case that returns kTagNotHandled has read nothing, so
    // the caller still finds the value untouched.
    switch (tag.getCode()) {
    case 'desc':
        stream.ReadString(mDescription);
        return kTagHandled;
    case 'vers': {
        // The number is read only to move the stream past it; no case below depends on the
        // version.
        int32_t version = 0;
        stream.ReadInt(version);
        return kTagHandled;
    }
    case 'time':
        stream.ReadTime(mTime);
        return kTagHandled;
    case 'wtrf':
        stream.ReadString(mObservationFile);
        // The observation is loaded while reading, not in PrepareWorld, so the weather service has
        // to exist before the stream is read.
        if (void* weather = GetService(ESituationService::kWeather))
            callHook(gSituationHooks.loadObservation, weather, mObservationFile.getText());
        return kTagHandled;
    case 'wthr': {
        void* weather = GetService(ESituationService::kWeather);
        CStreamableObject* object =
            weather && gSituationHooks.weatherObject ? gSituationHooks.weatherObject(weather) : nullptr;
        // Without a weather service or its hook there is no object to take the body, and the tag
        // is handed back unread.
        if (!object) return kTagNotHandled;
        object->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'wobj':
        ReadWorldObject(stream);
        return kTagHandled;
    case 'atcs': {
        void* atc = GetService(ESituationService::kATC);
        CStreamableObject* object = atc && gSituationHooks.atcObject ? gSituationHooks.atcObject(atc) : nullptr;
        if (!object) return kTagNotHandled;
        object->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'fogc':
        stream.ReadInt(mFogColourIndex);
        return kTagHandled;
    case 'lvec':
        stream.ReadLong(mLightVector[0]);
        stream.ReadLong(mLightVector[1]);
        stream.ReadLong(mLightVector[2]);
        // Applied at once from the three values just read; PrepareWorld calls RefreshLight later,
        // after the sky is loaded.
        SetLightVector(mLightVector[0], mLightVector[1], mLightVector[2]);
        return kTagHandled;
    case 'rota':
        stream.ReadFloat(mSlewRotation);
        return kTagHandled;
    case 'slew':
        // Only stored here. It takes effect when PrepareWorld passes it to SetSlewSpeed.
        stream.ReadFloat(mSlewSpeed);
        return kTagHandled;
    case 'shdm':
        stream.ReadInt(airShadowFlag);
        return kTagHandled;
    case 'simm':
        // This overwrites the global that Start may have set before loading, so the file has the
        // last word; EndLoading then picks the key groups by it.
        stream.ReadInt(gSimulateFlag);
        return kTagHandled;
    case 'skya':
        stream.ReadInt(mSkyValue);
        return kTagHandled;
    case 'skyt':
        stream.ReadString(mSkyName);
        return kTagHandled;
    case 'netp':
        return kTagNotHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// Expects the type tag first and the object's body after it, the order in which WriteTags puts
// them. Until the body has been read the unique_ptr owns the object, so an exception in ReadObject
// frees it.
void CSituation::ReadWorldObject(CStream& stream)
{
    STag type;
    stream.ReadTagValue(type);
    std::unique_ptr<CStreamableObject> made(mFactory ? mFactory->CreateInstance('wobj', type) : nullptr);
    // The cast also turns down an object that the factory made but that is no CWorldObject; the
    // unique_ptr deletes it on return.
    auto* object = dynamic_cast<CWorldObject*>(made.get());
    if (!object) {
        // A type nobody makes: its whole body is passed over.
        stream.SkipValue();
        return;
    }
    object->ReadObject(stream, true);
    // Ownership is given up just before the object enters the world list; from here on the pointer
    // must not be deleted in this method.
    made.release();
    AddWorldObject(object);
    // This needs the position from the body, so it has to follow ReadObject. Scenery around the
    // user's vehicle is thus requested while later items are still unread.
    if (object->TestGestalt(kGestaltUserVehicle)) {
        if (void* scenery = GetService(ESituationService::kSceneryManager))
            callHook(gSituationHooks.loadSceneryAround, scenery, object->GetPosition());
    }
}

// The base class writes its tags first, then the situation's own follow. An empty description is
// left out altogether, and on reading mDescription then keeps the value it had.
void CSituation::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (mDescription.getLength() > 0) {
        stream.WriteTag('desc', "---- description ----");
        stream.WriteString(mDescription);
    }
    stream.WriteTag('vers', "---- version number ----");
    stream.WriteInt(kSituationVersion);
    stream.WriteTag('time', "---- time of day ----");
    stream.WriteTime(mTime);
    void* weather = GetService(ESituationService::kWeather);
    CStreamableObject* weatherObject =
        weather && gSituationHooks.weatherObject ? gSituationHooks.weatherObject(weather) : nullptr;
    // The two kinds of weather exclude each other: if an observation file is named, only its name
    // is saved, and the weather object's own state is written only when there is no such name.
    if (mObservationFile.getLength() > 0) {
        stream.WriteTag('wtrf', "---- weather observation file ----");
        stream.WriteString(mObservationFile);
    } else if (weatherObject) {
        stream.WriteTag('wthr', "---- weather ----");
        weatherObject->WriteObject(stream);
    }
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        // Traffic comes back with the scenery, and objects that are not
        // simulated belong to the scenery files.
        if (!object->TestGestalt(kGestaltSimulatedObject) || object->GetTrafficFlag() != 0) continue;
        stream.WriteTag('wobj', "---- world object type ----");
        // ReadWorldObject needs the type before the body to know what to create, so these two
        // calls must keep their order.
        stream.WriteTagValue(object->GetType());
        object->WriteObject(stream);
    }
    // The ATC sites refer to the airplanes by name, so they come after them.
    void* atc = GetService(ESituationService::kATC);
    CStreamableObject* atcObject = atc && gSituationHooks.atcObject ? gSituationHooks.atcObject(atc) : nullptr;
    // The sites go only into a stream whose own tag is 'levl'; a stream with another tag gets
    // everything above but no 'atcs' item.
    if (atcObject && stream.GetStreamTag() == STag('levl')) {
        stream.WriteTag('atcs', "---- ATC sites ----");
        atcObject->WriteObject(stream);
    }
}

// Loads the star catalogue once the items are in. LoadSituationFile calls this by hand for an
// empty situation, where no ReadObject runs, so that case gets its stars too.
int CSituation::EndRead()
{
    callHook(gSituationHooks.loadStarCatalogue, kStarCatalogue);
    return CStreamableObject::EndRead();
}

// ---------------------------------------------------------------- loading

void CSituation::LoadSituationFile(const char* name, int quiet)
{
    // With a name given, LoadFromStream calls BeginLoading a second time, so its steps must bear
    // being repeated.
    BeginLoading(quiet);
    // No name means an empty world, which still passes through EndRead and EndLoading and so ends
    // up prepared and marked as loaded.
    if (!name || !*name) {
        mFileName = "";
        EndRead();
        EndLoading();
        return;
    }
    const std::string folder = dataFolder();
    // The full name is kept in mFileName, from which Restart takes it; the stream gets the shorter
    // form because it is opened relative to the "world" folder.
    mFileName = situationFileName(name, folder.c_str());
    const std::string file = openName(mFileName, folder);
    CKegFileStream stream(kWorldFolder, file.c_str(), "rb", kSituationStream, false, kTextStream);
    LoadFromStream(&stream, quiet);
    stream.Close();
}

void CSituation::LoadFromStream(CStream* stream, int quiet)
{
    callHook(gSituationHooks.stopAllSounds);
    BeginLoading(quiet);
    // Only file streams can be asked whether they are open. For another kind of stream the cast
    // gives null and the stream is taken as ready.
    auto* file = dynamic_cast<CFileStream*>(stream);
    if (!stream || (file && !file->IsOpen())) VRK_RAISE("Unable to load situation file.", gMsgInternalError);
    ReadObject(*stream, true);
    // Has to wait for ReadObject to finish, since the ATC sites refer to airplanes by name and
    // these must be in the world first.
    if (void* atc = GetService(ESituationService::kATC)) callHook(gSituationHooks.resolveATC, atc);
    EndLoading();
}

// A quiet load leaves out the console screen, the progress display and the locking of the keys,
// but the scenery manager gets the object list either way.
void CSituation::BeginLoading(int quiet)
{
    if (!quiet) {
        mState = 1;
        callHook(gSituationHooks.showConsoleScreen);
        SetColourMode(1);
        int32_t firstX = 0;
        int32_t lastX = 0;
        int32_t firstZ = 0;
        int32_t lastZ = 0;
        if (void* globe = GetService(ESituationService::kGlobe))
            callHook(gSituationHooks.getLoadWindow, globe, firstX, lastX, firstZ, lastZ);
        // The length follows the width of the globe's load window: columns 4 to 7 give 7 - 4 + 3 =
        // 6. Without a globe both ends stay 0 and the length is 3.
        callHook(gSituationHooks.showProgress, lastX - firstX + 3);
        progress("Loading Simulation...");
        if (gControlEventManager) gControlEventManager->DisableGroups(0x30);
    }
    // The address of the member list is handed over, not a copy, so mWorldObjects must outlive the
    // scenery manager's use of it.
    if (void* scenery = GetService(ESituationService::kSceneryManager))
        callHook(gSituationHooks.setSceneryObjectList, scenery, &mWorldObjects);
}

void CSituation::EndLoading()
{
    if (void* globe = GetService(ESituationService::kGlobe))
        callHook(gSituationHooks.setGlobeFlags, globe, kGlobeDisplayFlags);
    PrepareWorld();
    // Start loads a file only while mStarted is 0, and Restart starts a run only once mLoaded is
    // set.
    mStarted = 0;
    mLoaded = 1;
    // Keys pressed or released during the load are thrown away before the bindings are enabled
    // again, so they trigger nothing in the new world.
    gKeyReleaseQueue.Drain();
    clearKeyQueue();
    if (gControlEventManager) {
        // Both groups are enabled first and one is then taken away: while simulating, 0x30 less
        // 0x20 leaves the flight group 0x10.
        gControlEventManager->EnableGroups(0x30);
        // Flight keys while simulating, slew keys while slewing.
        gControlEventManager->DisableGroups(gSimulateFlag ? 0x20 : 0x10);
    }
    if (void* addOns = GetService(ESituationService::kDLLManager)) callHook(gSituationHooks.addOnSituationLoaded, addOns);
    // Stays set until the end of the first full RunFrame, which clears it.
    gSoundSuspended = 1;
}

// Steps build on each other: objects are initialised before the controlled one is looked up, the
// camera is updated before sky and weather use it, and objects become ready only after the scenery
// and navigation steps.
void CSituation::PrepareWorld()
{
    progress("Preparing aircraft...");
    mIdSerial = 0;
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        // The flag keeps Initialize to one call per object, even when PrepareWorld runs again over
        // objects that are already there.
        if (!object->TestStateFlags(kStateInitialized)) {
            object->Initialize();
            object->SetStateFlags(kStateInitialized);
        }
        if (CModelObject* model = asModelObject(object)) AssignId(model);
    }
    callHook(gSituationHooks.setCameraRenderFlags, 0x8000);
    if (CModelObject* controlled = asModelObject(FindControlled())) {
        controlled->SetUserControlled(1);
    } else {
        // With nothing controlled, pointers left from an earlier world must not survive; the
        // camera and window steps below test for null.
        gUserObject = nullptr;
        gCameraObject = nullptr;
    }
    callHook(gSituationHooks.setSoundValue, kPreparedSoundValue);
    progress("Loading airports and scenery...");
    if (CModelObject* view = asModelObject(gCameraObject)) view->UpdateCamera();
    callHook(gSituationHooks.loadSky, *this);
    RefreshLight();
    if (void* sceneWeather = GetService(ESituationService::kSceneWeather)) {
        if (gCameraObject) callHook(gSituationHooks.sceneWeatherAt, sceneWeather, gCameraObject->GetPosition());
    }
    if (IsEditorMode()) SetEditorNoon();
    void* globe = GetService(ESituationService::kGlobe);
    SPosition viewer;
    // The viewer position is used only if the hook returns true; otherwise it holds nothing that
    // may be relied on.
    if (globe && gSituationHooks.getViewerPosition && gSituationHooks.getViewerPosition(globe, viewer)) {
        if (void* scenery = GetService(ESituationService::kSceneryManager))
            callHook(gSituationHooks.loadSceneryAround, scenery, viewer);
    }
    if (globe) callHook(gSituationHooks.loadGlobeTiles, globe);
    SetSlewSpeed(mSlewSpeed);
    if (cameraWinOpen && gCameraObject) callHook(gSituationHooks.addCameraViewWindow, gCameraObject);
    if (mapWinOpen) callHook(gSituationHooks.addMapViewWindow);
    if (vectorWinOpen && gUserObject && gUserObject->TestGestalt(kGestaltVehicle))
        callHook(gSituationHooks.addVectorWindow, gUserObject);
    if (axisWinOpen && gUserObject && gAirplaneHooks.isAirplane && gAirplaneHooks.isAirplane(gUserObject))
        callHook(gSituationHooks.addAxisWindow, gUserObject);
    if (void* phrases = GetService(ESituationService::kPhrases)) callHook(gSituationHooks.loadPhrases, phrases, kSpeakersFile);
    if (void* navigation = GetService(ESituationService::kNavigationData))
        callHook(gSituationHooks.completeNavigationLoads, navigation);
    // A fresh walk from the start of the list, so that it covers whatever the list holds by now.
    CWorldObjectIter ready(mWorldObjects);
    while (CWorldObject* object = ready.next()) {
        if (!object->TestStateFlags(kStateReady)) object->SetReady();
    }
    progress("Entering Editor...");
    if (gControlEventManager) gControlEventManager->SetFocusOwner(gUserObject);
}

// ---------------------------------------------------------------- saving

void CSituation::SaveSituationFile(const char* name)
{
    const std::string folder = dataFolder();
    // mFileName takes the new name before anything is written, so a later Restart refers to the
    // saved name.
    mFileName = situationFileName(name, folder.c_str());
    const std::string file = openName(mFileName, folder);
    // Written whole into a temporary file that then replaces the old one, so
    // a failed save leaves the previous situation as it was.
    if (!writeObjectFile(kWorldFolder, file.c_str(), *this, kSituationStream, true, kTextStream))
        VRK_RAISE("Unable to write world sit", gMsgUnexpectedError);
}

// Runs the loaded situation again without reading its file: mStarted set to 1 makes Start skip
// LoadSituationFile. If nothing was loaded, Start is left out, but services and objects are still
// refreshed.
void CSituation::Restart()
{
    mState = 1;
    SetColourMode(1);
    if (mLoaded) {
        mStarted = 1;
        Start(mFileName.getText());
    }
    if (void* atc = GetService(ESituationService::kATC)) callHook(gSituationHooks.restartATC, atc);
    if (void* scenery = GetService(ESituationService::kSceneryManager)) callHook(gSituationHooks.restartScenery, scenery);
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        if (!object->TestStateFlags(kStateReady)) object->SetReady();
    }
    callHook(gSituationHooks.reopenToolWindows, *this);
}
