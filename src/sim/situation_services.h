#pragma once
// The world-wide services the situation creates and owns, reached through
// one table of hooks. Each subsystem installs its entry when it exists; an
// entry without a create function leaves the service absent, and every call
// the situation would make to it is skipped.
//
// A service is an opaque object to the situation: the entry's create builds
// it (and publishes the subsystem's own global, when it has one), start runs
// the work the situation asks for right after creation, reset tells a living
// service that the situation resets, destroy deletes it (and clears the
// global), addFiles lists the data files it needs for packaging,
// forgetObject drops a world object that leaves the situation, and update
// is the service's work of one frame (the frame calls each service's update
// at its own place in the frame).
#include <cstdint>

class CWorldObject;
class StringList;

struct SSituationService {
    void* (*create)() = nullptr;
    void (*start)(void* service) = nullptr;
    void (*reset)(void* service) = nullptr;
    void (*destroy)(void* service) = nullptr;
    void (*addFiles)(void* service, StringList& files) = nullptr;
    // A world object is going: the service drops what it holds of it.
    void (*forgetObject)(void* service, CWorldObject* object) = nullptr;
    void (*update)(void* service) = nullptr;
};

// The services, in the order of the table.
enum class ESituationService : int {
    kSceneryManager,
    kGlobe,
    kWeather,
    kSceneWeather,
    kGroundTypes,
    kFrequencySpectrum,
    kATC,
    kPhrases,
    kDLLManager,
    kMapViewer,
    kNavigationData,
    kNearObjects,
    kNeedleManager,
    kBitmapManager,
    kMainWindow,
    kCursors,
    kCount
};
inline constexpr int kSituationServiceCount = static_cast<int>(ESituationService::kCount);

struct SSituationServiceHooks {
    SSituationService services[kSituationServiceCount];

    SSituationService& operator[](ESituationService which) { return services[static_cast<int>(which)]; }
    const SSituationService& operator[](ESituationService which) const { return services[static_cast<int>(which)]; }
};

// Read when the situation creates, resets and destroys its services.
extern SSituationServiceHooks gSituationServiceHooks;
