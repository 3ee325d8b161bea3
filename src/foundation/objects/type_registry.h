#pragma once
// CZavInstance: the engine's object factory, a CInstance whose constructor
// registers every type that data files and code create by tags, 405 pairs of
// base type and subtype in a fixed order, and adds the four init functions
// that empty the particle pools when a fresh world starts.
//
// The registry is held as data: each row names its pair and the class it
// builds. The subsystem that owns a class gives the row its creation callback
// with setTypeCreator when that subsystem is set up; a row without one creates
// nothing, as an unregistered pair does. Every row is registered in the
// factory all the same, so the order of the linear lookups stays that of the
// table and a callback set after the factory was built is used at once.
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/objects/instance.h"

// What a row's creation does when the allocation fails: most give null; a few
// raise the out-of-memory exception "No memory for <class>".
enum class ENoMemory : uint8_t { kReturnsNull, kRaises };

struct STypeRegistryRow {
    uint32_t baseType;      // four-character code, first character high
    uint32_t subType;       // a blank or an underscore is a character of the tag
    const char* className;  // the class the row's callback builds
    ENoMemory noMemory;
};

constexpr size_t kTypeRegistryRowCount = 405;
// The rows in registration order.
extern const STypeRegistryRow gTypeRegistryRows[kTypeRegistryRowCount];

// The row of a pair, null when the pair is not in the registry.
const STypeRegistryRow* findTypeRegistryRow(const STag& base, const STag& sub);
// Gives a row its creation callback (null takes it away again); false, and
// nothing set, when the pair is not in the registry.
bool setTypeCreator(const STag& base, const STag& sub, CreationCallback create);
CreationCallback getTypeCreator(const STag& base, const STag& sub);
// The creation callback of a class with a default constructor: null when the
// allocation fails.
template <class T> CStreamableObject* createOfType() { return new (std::nothrow) T; }

// The particle system's fixed pools, in the order their init functions run.
enum class EParticlePool : uint8_t {
    kParticles,                // 500 particles
    kParticleGenerators,       // 50 particle generators
    kFacetEffects,             // 100 facet effects
    kFacetEffectGenerators,    // 50 facet-effect generators
};
constexpr size_t kParticlePoolCount = 4;
// The function that empties a pool (clears its in-use flags and sets its
// search position to 0); the particle system sets them. Null: nothing to empty.
void setParticlePoolReset(EParticlePool pool, InitKillFunction reset);

class CZavInstance : public CInstance {
public:
    // Registers every row in order, then adds the four pool-emptying init
    // functions (particles, particle generators, facet effects, facet-effect
    // generators), none with a kill function.
    CZavInstance();
    ~CZavInstance() override;
    // Empty: everything is registered by the constructor.
    void RegisterTypes() override;
};
