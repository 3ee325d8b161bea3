/*
 * Appends dialog factories to a fixed table and replays them in order to a sink on request.
 */
#include "shell/ui/ui_window_registry.h"

constinit CUIWindowRegistry gUIWindowRegistry;

void CUIWindowRegistry::Register(uint32_t tag, UIDialogFactory factory)
{
    // Tested before the write, so a call with indexes 0 to 74 taken throws and leaves table and
    // count unchanged.
    if (mCount >= kSize) throw "out of space for dynamic registry";
    SUIWindowRegistryEntry& entry = mEntries[mCount];
    entry.flag = 0;
    entry.tag = tag;
    entry.factory = factory;
    ++mCount;
}

const SUIWindowRegistryEntry* CUIWindowRegistry::GetEntry(int index) const
{
    if (index < 0 || index >= mCount) return nullptr;
    return &mEntries[index];
}

void CUIWindowRegistry::TakeOver(bool& done, UIGroupMakerSink sink, void* context) const
{
    if (done) return;
    for (int i = 0; i < mCount; ++i) {
        if (sink) sink(mEntries[i].tag, mEntries[i].factory, context);
    }
    // Set even when the sink is null.
    done = true;
}

void registerDialogFactory(uint32_t tag, UIDialogFactory factory)
{
    gUIWindowRegistry.Register(tag, factory);
}
