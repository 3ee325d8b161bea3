#include "shell/addons/dll_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/path.h"
#include "shell/addons/dll_manager.h"

namespace {

void report(const char* what, const VRKStr& path, const std::string& reason = {})
{
    if (reason.empty())
        std::fprintf(stderr, "Add-on %s: %s\n", what, path.getText());
    else
        std::fprintf(stderr, "Add-on %s: %s (%s)\n", what, path.getText(), reason.c_str());
}

} // namespace

CDLLFile::CDLLFile(const char* path, bool mayLoad)
    : mPath(path)
{
    ClearCallbacks();
    if (!mayLoad) {
        report("not loaded", mPath, "not named in allowedModules");
        return;
    }
    Load();
    Unload();
    if (IsLoaded()) report("loaded", mPath);
}

CDLLFile::~CDLLFile()
{
    // The wrappers still need destroyInstance, so they go before the block is
    // cleared; with the block cleared Unload always proceeds.
    DestroyWrappers();
    ClearCallbacks();
    Unload();
}

void CDLLFile::ClearCallbacks() { std::memset(&mCallbacks, 0, sizeof mCallbacks); }

void CDLLFile::Load()
{
    if (IsLoaded()) return;
    // The listed name is a data name (upper case, backslashes): the library
    // is found through the case-folding path layer below the data folder and
    // opened by its absolute path, never through the loader's search path.
    // Names from archives are not checked by the disk: one with ".." must
    // not reach a library outside the data folder.
    if (!platform::isConfinedName(mPath.getText())) {
        report("not loaded", mPath, "the name leaves the data folder");
        return;
    }
    const platform::SResolvedPath resolved = platform::resolvePathWithStatus(mPath.getText());
    if (!resolved.exists) {
        report("not loaded", mPath, "no such file on disk");
        return;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(resolved.path, error);
    mModule = platform::loadLibrary(error ? resolved.path : absolute.string());
    if (!mModule) {
        report("not loaded", mPath, platform::libraryError());
        return;
    }
    mFlags |= kLoaded;
    if (auto init = reinterpret_cast<DLLInitFunction>(platform::libraryEntry(mModule, "DLLInit")))
        init(&gDLLServices, &mCallbacks, &mRegistrations, &mExtra);
}

void CDLLFile::Unload()
{
    if (!IsLoaded() || mCallbacks.onFrame || mCallbacks.keepResident) return;
    if (mModule) {
        DestroyWrappers();
        if (auto kill = reinterpret_cast<DLLKillFunction>(platform::libraryEntry(mModule, "DLLKill"))) kill();
        FreeRecords();
        platform::freeLibrary(mModule);
        mModule = nullptr;
        report("unloaded", mPath);
    }
    while (SDLLTypeRegistration* node = mRegistrations) {
        mRegistrations = node->next;
        delete node;
    }
    ClearCallbacks();
    mFlags &= ~kLoaded;
}

void CDLLFile::DestroyWrappers()
{
    // A wrapper's destructor calls the add-on and clears the record's wrapper
    // field; the records themselves stay in the list.
    for (uint16_t position = 1; position <= SDLLObjectList.count(); ++position) {
        SDLLObject* record = SDLLObjectList.at(position);
        if (!record || record->file != this || !record->wrapper) continue;
        auto* wrapper = static_cast<CEventHandler*>(record->wrapper);
        const SDLLWrapperMaker& maker = getDLLWrapperMaker(dllWrapperKindOfBase(record->baseType));
        if (maker.retire) {
            maker.retire(wrapper);
        } else {
            delete wrapper;
        }
        record->wrapper = nullptr;
    }
}

void CDLLFile::FreeRecords()
{
    for (uint16_t position = SDLLObjectList.count(); position >= 1; --position) {
        SDLLObject* record = SDLLObjectList.at(position);
        if (record && record->file == this) delete SDLLObjectList.removeAt(position);
    }
}

int CDLLFile::Supports(int32_t type, int32_t subtype) const
{
    for (const SDLLTypeRegistration* node = mRegistrations; node; node = node->next) {
        if (node->type == type && node->subtype == subtype) return 1;
    }
    return 0;
}

void CDLLFile::CreateInstance(int32_t type, int32_t subtype, SDLLObject** out)
{
    if (mCallbacks.createInstance) mCallbacks.createInstance(type, subtype, out);
}
