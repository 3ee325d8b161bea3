/*
 * Gives the engine models null-tolerant helpers for file items, tables and vehicle readings. A
 * missing table, air or vehicle yields a fallback value, so a model can call them each frame
 * without checks of its own.
 */
#include "sim/engines/engine_model_support.h"

#include <algorithm>
#include <new>

#include "sim/air.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_check.h"
#include "sim/vehicle/vehicle.h"

namespace engine_models {

void writeDouble(CStream& stream, uint32_t tag, const char* comment, double value)
{
    stream.WriteTag(tag, comment);
    stream.WriteDouble(value);
}

void writeTable(CStream& stream, uint32_t tag, const char* comment, CTable* table)
{
    if (!table) return;
    stream.WriteTag(tag, comment);
    table->WriteObject(stream);
}

void readTable(CTable*& table, CStream& stream, const char* name, const char* source)
{
    // The old table goes first. If no new one can be made, the pointer is left null and the item
    // is skipped, which keeps the stream in step for the next tag.
    delete table;
    table = new (std::nothrow) CTable;
    if (!engineCheck(table != nullptr, name, source)) {
        stream.SkipObject();
        return;
    }
    table->ReadObject(stream, true);
}

CTable* copyTable(const CTable* table) { return table ? table->Clone() : nullptr; }

double lookup(CTable* table, double x, double otherwise)
{
    if (!table) return otherwise;
    if (!table->IsPrepared()) table->Prepare();
    return table->Lookup(x);
}

double ambientF(CEngine& engine)
{
    const CAir* air = engine.GetAir();
    return (air ? air->GetTemperature() : air::kSeaLevelTemperature) - air::kFahrenheitOffset;
}

bool contactCutsIgnition(CVehicle* vehicle)
{
    if (!vehicle) return false;
    const int contact = vehicle->IsOnGround();
    return contact == 1 || contact == 4;
}

double verticalLoadFactor(CVehicle* vehicle)
{
    if (!vehicle) return 0.0;
    const double weight = vehicle->GetTotalWeight();
    // Written as a negation so that a weight that is not a number also gives 0. A force of 5000 on
    // a weight of 10000 gives 0.5.
    if (!(weight > 0.0)) return 0.0;
    const double g = vehicle->GetNonGravityForce().y / weight;
    return std::isfinite(g) ? std::clamp(g, -1.0, 1.0) : 0.0;
}

} // namespace engine_models
