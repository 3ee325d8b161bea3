#pragma once
// What the piston, jet and turboprop models share: their file items (doubles
// with a comment, owned tables that a later item replaces), the ambient
// temperature they cool toward, the ground contact that cuts ignition and the
// vertical load factor that starves them under negative g.
#include <cmath>
#include <cstdint>

#include <new>

#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "foundation/streams/tagged_stream.h"

class CEngine;
class CVehicle;

namespace engine_models {

inline constexpr double kStandardSeaLevelF = 58.9963193;
// 33000 / 2π: horsepower to foot-pounds at one RPM.
inline constexpr double kTorquePerHorsepowerRpm = 5252.113122032534;
// 2π / 33000: foot-pounds at one RPM to horsepower.
inline constexpr double kHorsepowerPerTorqueRpm = 0.0001903995547630182;

void writeDouble(CStream& stream, uint32_t tag, const char* comment, double value);
// Nothing for a missing table.
void writeTable(CStream& stream, uint32_t tag, const char* comment, CTable* table);
// A table item replaces the table read before; `name` is the check's text
// when no table can be made (the item is then skipped).
void readTable(CTable*& table, CStream& stream, const char* name, const char* source);
CTable* copyTable(const CTable* table);
// The table's value at x, `otherwise` without a table; prepares a table that
// is not yet.
double lookup(CTable* table, double x, double otherwise = 0.0);

// The vehicle air's temperature in °F (the standard day without one).
double ambientF(CEngine& engine);
// True while a bounding surface of the airframe touches the ground or the
// vehicle floats: combustion is cut then.
bool contactCutsIgnition(CVehicle* vehicle);
// The vertical non-gravity force over the weight, within −1 … 1 (0 for a
// vehicle without weight).
double verticalLoadFactor(CVehicle* vehicle);

// A new engine of the class given the other's fields.
template <class E> E* cloneEngine(const E& engine)
{
    auto* copy = new (std::nothrow) E;
    if (!copy) raiseException("No memory for new engine", gMsgOutOfMemory, "core/SIMENGN", __LINE__);
    copy->CopyFrom(engine);
    return copy;
}

inline bool isFinite(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace engine_models

// Registers the piston, jet and turboprop creators with the object factory.
void registerEngineModels();
