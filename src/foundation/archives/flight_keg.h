#pragma once
// The engine's archive manager: the plain manager with the engine's start-up
// policy. It decides which archives are mounted when the program starts and in
// which order (the search order of every data lookup), loads the scenery files
// that the installed archives and folders bring, and opens the File System
// Manager. The one instance, gFlightKeg, is built before the program's entry
// and becomes gKegManager.
#include "foundation/archives/keg_manager.h"

class CFlightKeg : public CKegManager {
public:
    CFlightKeg() = default;
    ~CFlightKeg() override;

    // override.ini, the patch archives, system.ini or the built-in list (which
    // must bring UI.KGX), the KGX files of AIRCRAFT, MAPS and TAXIWAYS on disk,
    // in the archives and below every search root, then keg.ini and scenery.ini.
    void mountSystemArchives() override;
    // Reads every SCENERY\*.SCF file into the situation's scenery manager.
    virtual void loadSceneryFiles();
    // The text-mode archive tool.
    virtual void runFileSystemManager();
};

extern CFlightKeg gFlightKeg;

// What loadSceneryFiles needs of the situation, which sets both once its
// scenery manager exists and clears them when it goes.
struct SSceneryFileHooks {
    // True while the situation has a scenery manager.
    bool (*hasSceneryManager)() = nullptr;
    // Opens `name` as a member stream ("rb", stream tag 'none'); when it opens,
    // builds a CSceneryFile over `keg` and the name (it mounts and unmounts the
    // archives that it names through `keg`), has it read itself from the stream
    // and hands it to the scenery manager, which keeps it. A file that does not
    // open is skipped.
    void (*loadSceneryFile)(CFlightKeg& keg, const char* name) = nullptr;
};
extern SSceneryFileHooks gSceneryFileHooks;

// Set by the File System Manager, which draws on the engine's console.
extern void (*gFileSystemManagerHook)(CFlightKeg& keg);
