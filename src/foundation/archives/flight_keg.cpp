/*
 * Hands scenery file names, search by search, to a hook that loads them, and starts the File
 * System Manager through another; both calls return quietly while their hooks are unset.
 */
#include "foundation/archives/flight_keg.h"

#include "foundation/text/string_list.h"
#include "foundation/archives/system_archives.h"
#include "foundation/text/vrk_str.h"

SSceneryFileHooks gSceneryFileHooks;
void (*gFileSystemManagerHook)(CFlightKeg& keg) = nullptr;

CFlightKeg::~CFlightKeg()
{
    release();
}

void CFlightKeg::loadSceneryFiles()
{
    // The pointer tests come first, since hasSceneryManager is called through one of them.
    if (gSceneryFileHooks.hasSceneryManager == nullptr || gSceneryFileHooks.loadSceneryFile == nullptr ||
        !gSceneryFileHooks.hasSceneryManager())
        return;

    // The archives and the current folder first, then the same folder under
    // each search root (its archives are already counted).
    auto loadFound = [this](bool includeArchives, const char* root) {
        // A fresh list per search, so no name is handed over again from an earlier one.
        StringList files(false);
        FindFilesByExtension("SCENERY", "SCF", files, includeArchives, root);
        StringIter names(&files);
        while (!names.isDone()) gSceneryFileHooks.loadSceneryFile(*this, names.next(true)->getText());
    };
    loadFound(true, nullptr);

    StringList roots(false);
    FindDriveRoots(roots);
    // Two roots, for example, make three searches in all.
    StringIter rootIter(&roots);
    while (!rootIter.isDone()) loadFound(false, rootIter.next(true)->getText());
}

void CFlightKeg::runFileSystemManager()
{
    if (gFileSystemManagerHook != nullptr) gFileSystemManagerHook(*this);
}
