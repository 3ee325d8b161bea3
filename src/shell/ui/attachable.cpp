/*
 * Keeps listener pointers in a fixed array whose freed slots are reused, so a later listener may
 * be told before an earlier one.
 */
#include "shell/ui/attachable.h"

bool CAttachable::Attach(CAttachListener* listener)
{
    if (!listener) return false;
    for (CAttachListener*& slot : mSlots) {
        if (slot) continue;
        slot = listener;
        return true;
    }
    return false;
}

bool CAttachable::Detach(CAttachListener* listener)
{
    if (!listener) return false;
    for (CAttachListener*& slot : mSlots) {
        // A listener attached twice holds two slots, and one call frees just the first.
        if (slot != listener) continue;
        slot = nullptr;
        return true;
    }
    return false;
}

int CAttachable::NotifyAttached(uint32_t tag, void* value)
{
    int result = 1;
    for (CAttachListener* slot : mSlots) {
        if (!slot) continue;
        result = slot->OnAttachedEvent(tag, value);
        if (result == 0) break;
    }
    return result;
}
