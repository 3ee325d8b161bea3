#pragma once
// CDLLManager: the add-on libraries of the running situation. It finds them
// in the modules folders, hands each the service table, keeps the ones that
// stay loaded, creates add-on instances on request (wrapped in engine objects
// of the instance's base type) and passes the situation's frame, load and
// reset on to every add-on in load order. One manager exists while a
// situation exists.
#include <cstdint>
#include <memory>

#include "foundation/objects/event_message.h"
#include "shell/addons/dll_contract.h"
#include "shell/addons/dll_file.h"

class CControlManager;
class CMouseCursor;

// The engine object that wraps an add-on instance of one base type. make
// builds it around the record (null when it cannot); retire, when its add-on
// goes, takes it out of wherever it lives (the window stack, the situation)
// and deletes it, or, for a wrapper its caller owns, only parts it from the
// add-on.
struct SDLLWrapperMaker {
    CEventHandler* (*make)(SDLLObject* instance, CDLLFile* file) = nullptr;
    void (*retire)(CEventHandler* wrapper) = nullptr;
};

// The base types the wrappers serve, by the type an add-on registers.
// 'subs' instances are recorded with the base type 'dpnd'.
enum class EDLLWrapperKind : int { kGauge, kDependent, kWindow, kWorldObject, kCount };
// The kind of a registered type, and of a record's base type; kCount for
// any other tag.
EDLLWrapperKind dllWrapperKind(int32_t type);
EDLLWrapperKind dllWrapperKindOfBase(int32_t baseType);
// Installed by the subsystem that owns the wrapper class.
void setDLLWrapperMaker(EDLLWrapperKind kind, const SDLLWrapperMaker& maker);
const SDLLWrapperMaker& getDLLWrapperMaker(EDLLWrapperKind kind);

class CDLLManager : public CEventHandler {
public:
    static constexpr int kCursorCount = 15;

    // Fills the service table, creates the cursors and the control manager.
    CDLLManager();
    ~CDLLManager() override;

    // Every add-on of "SYSTEM\MODULES" and, when allowDLLFiles is set, of
    // "MODULES", archives included, in the order listed.
    void ScanModules();
    // Deletes every add-on (each unloads) and empties the list.
    void UnloadAll();
    // The wrapper around an instance of the first add-on that registered the
    // pair and made one, or null; *out is the instance record.
    CEventHandler* CreateObject(int32_t type, int32_t subtype, SDLLObject** out);
    void BroadcastFrame(float seconds);
    void BroadcastSituationLoaded();
    void BroadcastSituationReset();

    CDLLFileList& GetFiles() { return mFiles; }
    // Null for an index out of range or a cursor that could not be made.
    CMouseCursor* GetCursor(int32_t index) const;
    CControlManager* GetControls() const { return mControls; }

private:
    void ScanFolder(const char* folder);

    CDLLFileList mFiles;
    std::unique_ptr<CMouseCursor> mCursors[kCursorCount];
    CControlManager* mControls = nullptr;
};

// The one manager (null while no situation exists).
extern CDLLManager* gDLLManager;
// The service table every add-on receives.
extern SDLLServices gDLLServices;
// Every instance record dllNewInstance handed out; the code that removes a
// record frees it.
extern DSTypedList<SDLLObject> SDLLObjectList;

// Fills every entry of the service table (the manager's constructor).
void fillDLLServices(SDLLServices& services);
// Whether the entry is still the stand-in that reports "Add-on service <n>
// is not available".
bool isDLLServiceStandIn(const SDLLServices& services, int entry);
// The cursor names by dllSetCursor's index.
extern const char* const kDLLCursorFiles[CDLLManager::kCursorCount];
