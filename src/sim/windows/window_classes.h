#pragma once
// The floating-window classes the situation opens by tag (camera and map
// views, info windows, the axis indicator, checklists, the vector map, the
// GPS, cockpits, the replay window) are made through one table of create
// functions, which each window subsystem fills when it exists. A tag
// without an entry makes no window. The table also carries the questions the
// situation asks of windows whose classes live elsewhere.
#include <cstdint>

class CFloatingWindow;
class CNavaid;
class CWorldObject;

struct SWindowClassHooks {
    // Builds a window of the tag on the object (which may be null).
    using Create = CFloatingWindow* (*)(CWorldObject* subject);
    static constexpr int kMaxClasses = 16;
    struct SEntry {
        uint32_t tag = 0;
        Create create = nullptr;
    };
    SEntry classes[kMaxClasses];

    // Whether an info window shows this object (an airport, a navaid model).
    bool (*showsObject)(CFloatingWindow* window, CWorldObject* object) = nullptr;
    // The navaid information window of a navaid of the navigation lists,
    // and whether a window shows that navaid.
    CFloatingWindow* (*createNavaidWindow)(const CNavaid& navaid) = nullptr;
    bool (*showsNavaid)(CFloatingWindow* window, const CNavaid& navaid) = nullptr;
    // Radio message windows: recognised, and numbered in list order.
    bool (*isRadioWindow)(CFloatingWindow* window) = nullptr;
    void (*setRadioWindowIndex)(CFloatingWindow* window, int32_t index) = nullptr;
};
extern SWindowClassHooks gWindowClassHooks;

// Enters (or replaces) the create function of a tag; false when the table is full.
bool registerWindowClass(uint32_t tag, SWindowClassHooks::Create create);
// A new window of the tag, null when no class is registered for it.
CFloatingWindow* createWindowOfClass(uint32_t tag, CWorldObject* subject);
