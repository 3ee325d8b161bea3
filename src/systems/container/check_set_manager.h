#pragma once
// The aircraft's checklists as the system container drives them: engine
// start and stop sequences, configuration checklists and checklists queued
// by the subsystems. The checklist family is built elsewhere; until its
// owner installs gCheckSetHooks the container keeps a vehicle file's
// checklist item as it read it and runs no sequence.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

class CEventHandler;
class StringList;

class CCheckSetManager : public CStreamableObject {
public:
    // A copy with the same checklists, not yet bound.
    virtual CCheckSetManager* Clone() const = 0;
    // The handler the checklists' actions are sent through (the container).
    virtual void Bind(CEventHandler* handler) = 0;
    virtual void AddSoundFiles(StringList& files) = 0;
    // 0 a checklist runs step by step, otherwise at once (quick starts).
    virtual void SetMode(int32_t mode) = 0;
    // Drops every queued checklist.
    virtual void Clear() = 0;
    // Queues the checklist of that name behind a running one; an unknown
    // name does nothing.
    virtual void Run(const char* name) = 0;
    virtual void Advance(double dt) = 0;
    virtual bool IsRunning() const = 0;
    // The checklists' names in their order, and the item texts of the one of
    // a name (none for an unknown name): the checklist window lists them.
    virtual void GetChecklistNames(StringList& names) const = 0;
    virtual void GetChecklistItems(const char* name, StringList& items) const = 0;
};

struct SCheckSetHooks {
    // A new, empty checklist manager that then reads its object.
    CCheckSetManager* (*create)() = nullptr;
};
extern SCheckSetHooks gCheckSetHooks;
