/*
 * Connects the phrase dictionary to the program by filling hook tables with plain functions that
 * create, destroy and load it and list its files. The create function publishes the dictionary in
 * gPhrases and the destroy function withdraws it.
 */
#include "atc/phrases/phrases_install.h"

#include <cstdio>
#include <new>

#include "atc/phrases/zav_phrases.h"
#include "foundation/errors/vrk_exception.h"
#include "render/files/file_system_manager.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"

namespace {

void* createPhrases()
{
    auto* phrases = new (std::nothrow) CZavPhrases;
    if (phrases) gPhrases = phrases;
    return phrases;
}

void destroyPhrases(void* service)
{
    // Only the published dictionary is withdrawn, so destroying another one leaves gPhrases
    // pointing at its own object.
    if (gPhrases == service) gPhrases = nullptr;
    delete static_cast<CZavPhrases*>(service);
}

// A data folder without ATC speech still loads its situations: the error is
// told once and the dictionary stays empty.
void loadPhrases(void* service, const char* name)
{
    auto* phrases = static_cast<CZavPhrases*>(service);
    try {
        phrases->Load(name, true);
    } catch (const VRK_WinException& error) {
        phrases->Clear();
        std::fprintf(stderr, "%s\n", error.getMessage());
    }
}

void collectPhraseFiles(StringList& files)
{
    // A dictionary of its own keeps the collection's speaker list out of the one behind gPhrases.
    CZavPhrases phrases;
    phrases.CollectFiles(files);
}

} // namespace

void installPhrases()
{
    SSituationService& service = gSituationServiceHooks[ESituationService::kPhrases];
    service.create = &createPhrases;
    service.destroy = &destroyPhrases;
    gSituationHooks.loadPhrases = &loadPhrases;
    gFileSystemManagerHooks.collectPhraseFiles = &collectPhraseFiles;
}
