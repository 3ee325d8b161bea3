#pragma once
// CDLLFile: one add-on library found in a modules folder. It loads the
// library, lets DLLInit fill the callback block and the registration list,
// and keeps the library only while the add-on asks to stay (an onFrame or
// keepResident callback); otherwise the library is unloaded straight after
// DLLInit. A file never loads a second time.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/text/vrk_str.h"
#include "platform/library.h"
#include "shell/addons/dll_contract.h"

class CDLLFile {
public:
    // Loads the library, then unloads it at once unless it asked to stay.
    // Without mayLoad the library is never opened (a name the settings do
    // not allow); the file stays in the list unloaded.
    explicit CDLLFile(const char* path, bool mayLoad = true);
    // Destroys every engine object around this add-on's instances while it
    // is still loaded, then unloads it whatever its callbacks say.
    virtual ~CDLLFile();
    CDLLFile(const CDLLFile&) = delete;
    CDLLFile& operator=(const CDLLFile&) = delete;

    // Resolves the listed name against the data folder and loads the library
    // by its absolute path; calls DLLInit when the library has it.
    void Load();
    // Only while loaded and while neither onFrame nor keepResident is set:
    // DLLKill, the add-on's instance records freed, the library released,
    // the registrations freed, the callbacks cleared.
    void Unload();
    // 1 when the add-on registered exactly this pair.
    int Supports(int32_t type, int32_t subtype) const;
    // Asks the add-on for an instance; *out stays as it is without createInstance.
    void CreateInstance(int32_t type, int32_t subtype, SDLLObject** out);

    const VRKStr& GetPath() const { return mPath; }
    bool IsLoaded() const { return (mFlags & kLoaded) != 0; }
    SDLLModuleCallbacks& GetCallbacks() { return mCallbacks; }
    const SDLLModuleCallbacks& GetCallbacks() const { return mCallbacks; }
    const SDLLTypeRegistration* GetRegistrations() const { return mRegistrations; }

private:
    static constexpr uint32_t kLoaded = 1;

    void ClearCallbacks();
    // The engine objects around this add-on's instances leave the window
    // stack or the situation and are deleted, each telling the add-on.
    void DestroyWrappers();
    void FreeRecords();

    VRKStr mPath;
    SDLLModuleCallbacks mCallbacks{};
    platform::LibraryHandle mModule = nullptr;
    SDLLTypeRegistration* mRegistrations = nullptr;
    uint32_t mFlags = 0;
    intptr_t mExtra = 0;
};

// The manager's list of add-ons; it owns them.
class CDLLFileList : public DSTypedList<CDLLFile> {
public:
    CDLLFileList()
        : DSTypedList<CDLLFile>(false)
    {
    }
};
using CDLLFileIter = DSTypedIterator<CDLLFile>;
