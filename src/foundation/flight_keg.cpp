/*
 * Passes the SCF files found to a scenery loader hook, first from a search with no root given,
 * then from one search per drive root. A hook left null turns its step into a no-op.
 */
#include "foundation/flight_keg.h"

#include "foundation/string_list.h"
#include "foundation/system_archives.h"
#include "foundation/vrk_str.h"

SSceneryFileHooks gSceneryFileHooks;
void (*gFileSystemManagerHook)(CFlightKeg& keg) = nullptr;

CFlightKeg::~CFlightKeg()
{
    release();
}

void CFlightKeg::loadSceneryFiles()
{
    // Both pointers are tested before the call; a false answer skips the searches as well.
    if (gSceneryFileHooks.hasSceneryManager == nullptr || gSceneryFileHooks.loadSceneryFile == nullptr ||
        !gSceneryFileHooks.hasSceneryManager())
        return;

    StringList files(false);
    FindFilesByExtension("SCENERY", "SCF", files, true, nullptr);
    StringIter names(&files);
    while (!names.isDone()) gSceneryFileHooks.loadSceneryFile(*this, names.next(true)->getText());

    StringList roots(false);
    FindDriveRoots(roots);
    StringIter rootIter(&roots);
    while (!rootIter.isDone()) {
        const VRKStr* root = rootIter.next(true);
        // Starts empty for each root, so names from an earlier root are not loaded again.
        StringList rootFiles(false);
        FindFilesByExtension("SCENERY", "SCF", rootFiles, false, root->getText());
        StringIter rootNames(&rootFiles);
        while (!rootNames.isDone())
            gSceneryFileHooks.loadSceneryFile(*this, rootNames.next(true)->getText());
    }
}

void CFlightKeg::runFileSystemManager()
{
    if (gFileSystemManagerHook != nullptr) gFileSystemManagerHook(*this);
}
