/*
 * Keeps a fixed table of create functions searched by tag, where tag 0 marks an unused slot and so
 * must not name a class.
 */
#include "sim/windows/window_classes.h"

SWindowClassHooks gWindowClassHooks;

bool registerWindowClass(uint32_t tag, SWindowClassHooks::Create create)
{
    SWindowClassHooks::SEntry* free = nullptr;
    for (SWindowClassHooks::SEntry& entry : gWindowClassHooks.classes) {
        if (entry.tag == tag) {
            entry.create = create;
            return true;
        }
        // The first free slot is only remembered, and the scan goes on, so that a tag entered
        // further along is replaced rather than entered twice.
        if (!free && entry.tag == 0) free = &entry;
    }
    if (!free) return false;
    free->tag = tag;
    free->create = create;
    return true;
}

CFloatingWindow* createWindowOfClass(uint32_t tag, CWorldObject* subject)
{
    for (const SWindowClassHooks::SEntry& entry : gWindowClassHooks.classes) {
        // An entry without a function is passed over and ends as null, like an unknown tag.
        if (entry.tag == tag && entry.create) return entry.create(subject);
    }
    return nullptr;
}
