/*
 * Makes and destroys the situation's ground-type database, publishing it through a global pointer.
 * If the normal constructor throws, a second one without the coarse layer takes its place, so
 * creation still returns a database.
 */
#include "sim/ground_type_service.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "scenery/ground/ground_type_database.h"

namespace {

void* createGroundTypes()
{
    CGroundTypeDatabase* database = nullptr;
    try {
        database = new CGroundTypeDatabase;
    } catch (const VRK_BasicException& e) {
        // Said once: every situation reset makes the database again.
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "Ground types without data\\tileType.pck (%s): open country is dirt\n",
                         e.getMessage());
        said = true;
        database = new CGroundTypeDatabase(CGroundTypeDatabase::kNoCoarseLayer);
    }
    gGroundTypeDatabase = database;
    return database;
}

void destroyGroundTypes(void* service)
{
    auto* database = static_cast<CGroundTypeDatabase*>(service);
    // A newer database may already be published, and its pointer must survive the end of this one.
    if (gGroundTypeDatabase == database) gGroundTypeDatabase = nullptr;
    delete database;
}

}  // namespace

void installGroundTypeService(SSituationServiceHooks& hooks)
{
    SSituationService& entry = hooks[ESituationService::kGroundTypes];
    entry.create = &createGroundTypes;
    entry.destroy = &destroyGroundTypes;
}
