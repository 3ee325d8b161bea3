#include "sim/file_system_manager_service.h"

#include <memory>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/text/string_list.h"
#include "render/files/file_system_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/control_event_manager.h"
#include "sim/situation.h"

namespace {

// The flight and slew key groups, which a situation loaded only to list its
// files must not give the keyboard to.
constexpr int32_t kBuilderDisabledGroups = 0x30;

// A world object of the factory, read from WORLD\<name> only to learn its
// files, never part of the situation.
class CDescribedObject : public CFileSystemObject {
public:
    explicit CDescribedObject(CWorldObject* object) : mObject(object) { }
    ~CDescribedObject() override
    {
        if (mActive) mObject->SetUserControlled(0);
    }

    bool openStream(const char* svhFile) override
    {
        mStream = std::make_unique<CKegFileStream>("WORLD", svhFile, "rt", STag(kStaticDataStream), true, kTextStream);
        return mStream->IsOpen();
    }

    void readAndAddFiles(bool simplify, StringList& list) override
    {
        if (!mStream) return;
        mObject->ReadObject(*mStream, true);
        // Simplified, the object keeps only its default camera set.
        if (simplify) mObject->CreateDefaultCameras();
        mObject->Initialize();
        setActive(true);
        mObject->AddFiles(list);
    }

    // Some objects (a vehicle's cockpit) list and load their files only
    // while they are the user's.
    void setActive(bool active) override
    {
        if (active == mActive) return;
        mObject->SetUserControlled(active ? 1 : 0);
        mActive = active;
    }

private:
    std::unique_ptr<CWorldObject> mObject;
    std::unique_ptr<CKegFileStream> mStream;
    bool mActive = false;
};

std::unique_ptr<CFileSystemObject> createWorldObject(uint32_t subtype)
{
    CreationCallback create = getTypeCreator(STag('wobj'), STag(subtype));
    if (!create) return nullptr;
    std::unique_ptr<CStreamableObject> made(create());
    auto* object = dynamic_cast<CWorldObject*>(made.get());
    if (!object) return nullptr;
    made.release();
    return std::make_unique<CDescribedObject>(object);
}

void loadSituation(const char* name)
{
    if (!gSituation) return;
    gSituation->LoadSituationFile(name, 1);
    if (gControlEventManager) gControlEventManager->DisableGroups(kBuilderDisabledGroups);
}

void resetSituation()
{
    if (gSituation) gSituation->Reset(true);
}

void collectSituationFiles(StringList& list)
{
    if (gSituation) gSituation->CollectFiles(list);
}

// Each object's own list without repeats, one after the other: a name two
// objects use comes twice, which is how shared files are found.
void collectObjectFileLists(StringList& list)
{
    if (!gSituation) return;
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        StringList own;
        object->AddFiles(own);
        own.sortAlphabetically();
        const VRKStr* previous = nullptr;
        StringIter names(own);
        while (VRKStr* name = names.next()) {
            if (previous && *previous == *name) continue;
            list.add(new VRKStr(*name));
            previous = name;
        }
    }
}

void collectModelManagerFiles(StringList& list)
{
    if (!gSituation) return;
    CWorldObjectIter walk(gSituation->GetWorldObjects());
    while (CWorldObject* object = walk.next()) {
        object->SetUserControlled(1);
        if (const CModelObject* model = asModelObject(object)) {
            if (model->GetModelManager()) model->GetModelManager()->AddFiles(list);
            if (model->GetNightModelManager()) model->GetNightModelManager()->AddFiles(list);
        }
        object->SetUserControlled(0);
    }
}

void loadSceneryFile(const char* path)
{
    if (gSceneryManager) gSceneryManager->LoadSceneryFile(path);
}

void collectSceneryFiles(StringList& list)
{
    if (!gSceneryManager) return;
    for (int i = 0; i < gSceneryManager->GetLoadedObjectCount(); ++i)
        if (CWorldObject* object = gSceneryManager->GetLoadedObject(i)) object->AddFiles(list);
}

} // namespace

void installFileSystemManagerService()
{
    SFileSystemManagerHooks& hooks = gFileSystemManagerHooks;
    hooks.loadSituation = &loadSituation;
    hooks.resetSituation = &resetSituation;
    hooks.collectSituationFiles = &collectSituationFiles;
    hooks.collectObjectFileLists = &collectObjectFileLists;
    hooks.collectModelManagerFiles = &collectModelManagerFiles;
    hooks.loadSceneryFile = &loadSceneryFile;
    hooks.collectSceneryFiles = &collectSceneryFiles;
    hooks.createWorldObject = &createWorldObject;
}
