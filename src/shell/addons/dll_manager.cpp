#include "shell/addons/dll_manager.h"

#include <cstring>
#include <string>

#include "foundation/archives/system_archives.h"
#include "foundation/text/string_list.h"
#include "platform/path.h"
#include "shell/controls/control_manager.h"
#include "shell/startup/settings.h"
#include "shell/windows/mouse_cursor.h"

CDLLManager* gDLLManager = nullptr;
SDLLServices gDLLServices{};
DSTypedList<SDLLObject> SDLLObjectList(true);

const char* const kDLLCursorFiles[CDLLManager::kCursorCount] = {
    "mparrow.csr", "mpcross.csr",  "mpfinger.csr", "mphand.csr",  "mpmove.csr",
    "mpsizeh.csr", "mpsizehv.csr", "mpsizev.csr",  "mpflipdn.csr", "mpflipup.csr",
    "mpfliplt.csr", "mpfliprt.csr", "mpturnlt.csr", "mpturnrt.csr", "mpslide.csr",
};

namespace {

// The cursors are made in this order (indexes into kDLLCursorFiles).
constexpr int kCursorCreationOrder[CDLLManager::kCursorCount] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

struct SWrapperKind {
    int32_t type;        // the type an add-on registers
    int32_t baseType;    // stored in the record
    int32_t engineType;  // stored in the record
};
constexpr SWrapperKind kWrapperKinds[static_cast<int>(EDLLWrapperKind::kCount)] = {
    {'gage', 'gage', 'dllg'},
    {'subs', 'dpnd', 'dlls'},
    {'wind', 'wind', 'dllw'},
    {'wobj', 'wobj', 'dllo'},
};

SDLLWrapperMaker gWrapperMakers[static_cast<int>(EDLLWrapperKind::kCount)];

// The file name of a listed path (after its last backslash).
std::string fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// Whether the allowedModules setting lets the file load: an empty list lets
// every file load, otherwise its file name must be one of the names.
bool isAllowedModule(const char* path)
{
    const std::string names = allowedModules;
    if (names.find_first_not_of(" \t;") == std::string::npos) return true;
    const std::string name = fileNameOf(path);
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        std::string entry = names.substr(start, end - start);
        const size_t first = entry.find_first_not_of(" \t");
        const size_t last = entry.find_last_not_of(" \t");
        entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
        if (!entry.empty() && platform::equalIgnoringCase(entry, name)) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

EDLLWrapperKind dllWrapperKind(int32_t type)
{
    for (int i = 0; i < static_cast<int>(EDLLWrapperKind::kCount); ++i) {
        if (kWrapperKinds[i].type == type) return static_cast<EDLLWrapperKind>(i);
    }
    return EDLLWrapperKind::kCount;
}

EDLLWrapperKind dllWrapperKindOfBase(int32_t baseType)
{
    for (int i = 0; i < static_cast<int>(EDLLWrapperKind::kCount); ++i) {
        if (kWrapperKinds[i].baseType == baseType) return static_cast<EDLLWrapperKind>(i);
    }
    return EDLLWrapperKind::kCount;
}

void setDLLWrapperMaker(EDLLWrapperKind kind, const SDLLWrapperMaker& maker)
{
    if (kind != EDLLWrapperKind::kCount) gWrapperMakers[static_cast<int>(kind)] = maker;
}

const SDLLWrapperMaker& getDLLWrapperMaker(EDLLWrapperKind kind)
{
    static const SDLLWrapperMaker none;
    return kind == EDLLWrapperKind::kCount ? none : gWrapperMakers[static_cast<int>(kind)];
}

CDLLManager::CDLLManager()
{
    fillDLLServices(gDLLServices);
    for (int index : kCursorCreationOrder) mCursors[index] = std::make_unique<CMouseCursor>(kDLLCursorFiles[index]);
    mControls = new CControlManager;
    mControls->SetOwner(this);
    mControls->AddDevice('joys');
    mControls->AddDevice('PFC ');
}

CDLLManager::~CDLLManager()
{
    for (auto& cursor : mCursors) cursor.reset();
    delete mControls;
    mControls = nullptr;
    UnloadAll();
}

void CDLLManager::ScanFolder(const char* folder)
{
    // Libraries end in ".so" here; a two-letter extension is compared after
    // the last dot both on disk and in the archives.
    StringList found;
    FindFilesByExtension(folder, "SO", found, true, nullptr);
    StringIter walk(&found);
    while (!walk.isDone()) {
        const char* path = walk.next(true)->getText();
        mFiles.add(new CDLLFile(path, isAllowedModule(path)));
    }
}

void CDLLManager::ScanModules()
{
    ScanFolder("SYSTEM\\MODULES");
    if (allowDLLFiles) ScanFolder("MODULES");
}

void CDLLManager::UnloadAll()
{
    mFiles.deleteElements();
    // Records no add-on claimed (made but never handed back from
    // createInstance) have nobody left who could use them.
    while (SDLLObject* record = SDLLObjectList.removeAt(1)) delete record;
}

CEventHandler* CDLLManager::CreateObject(int32_t type, int32_t subtype, SDLLObject** out)
{
    SDLLObject* ignored = nullptr;
    if (!out) out = &ignored;
    *out = nullptr;
    const EDLLWrapperKind kind = dllWrapperKind(type);
    CDLLFileIter walk(&mFiles);
    while (CDLLFile* file = walk.next()) {
        if (!file->Supports(type, subtype)) continue;
        file->CreateInstance(type, subtype, out);
        SDLLObject* record = *out;
        if (!record) continue;
        // The record belongs to this add-on from here on, wrapped or not, so
        // that its unloading frees it.
        record->file = file;
        const SDLLWrapperMaker& maker = getDLLWrapperMaker(kind);
        if (!maker.make) continue;
        const SWrapperKind& tags = kWrapperKinds[static_cast<int>(kind)];
        record->baseType = tags.baseType;
        record->engineType = tags.engineType;
        CEventHandler* wrapper = maker.make(record, file);
        if (!wrapper) continue;
        record->wrapper = wrapper;
        return wrapper;
    }
    return nullptr;
}

void CDLLManager::BroadcastFrame(float seconds)
{
    CDLLFileIter walk(&mFiles);
    while (CDLLFile* file = walk.next()) {
        if (auto onFrame = file->GetCallbacks().onFrame) onFrame(seconds);
    }
}

void CDLLManager::BroadcastSituationLoaded()
{
    CDLLFileIter walk(&mFiles);
    while (CDLLFile* file = walk.next()) {
        if (auto loaded = file->GetCallbacks().onSituationLoaded) loaded();
    }
}

void CDLLManager::BroadcastSituationReset()
{
    CDLLFileIter walk(&mFiles);
    while (CDLLFile* file = walk.next()) {
        if (auto reset = file->GetCallbacks().onSituationReset) reset();
    }
}

CMouseCursor* CDLLManager::GetCursor(int32_t index) const
{
    if (index < 0 || index >= kCursorCount) return nullptr;
    return mCursors[index].get();
}
