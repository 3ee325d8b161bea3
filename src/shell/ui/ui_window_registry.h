#pragma once
// The process-wide registry of the UI library's dialog types: each dialog
// type registers a factory for its four-character tag while the program
// starts (one static initialiser per type), and the UI controller takes all
// of them over, in registration order, the first time it needs them.
#include <cstdint>

class CUIGroup;

// A new dialog object, or null.
using UIDialogFactory = CUIGroup* (*)();

struct SUIWindowRegistryEntry {
    uint8_t flag = 0;
    uint32_t tag = 0; // first character in the high byte
    UIDialogFactory factory = nullptr;
};

// Receives one entry at the take-over.
using UIGroupMakerSink = void (*)(uint32_t tag, UIDialogFactory factory, void* context);

class CUIWindowRegistry {
public:
    static constexpr int kSize = 75;

    constexpr CUIWindowRegistry() = default;

    // Writes the entry at the count's place; when all 75 are taken, throws
    // the plain text exception "out of space for dynamic registry".
    void Register(uint32_t tag, UIDialogFactory factory);
    int GetCount() const { return mCount; }
    // Index 0 .. count - 1; null outside.
    const SUIWindowRegistryEntry* GetEntry(int index) const;
    // On the first call with a given done flag, hands every entry in
    // registration order to the sink and sets the flag; later calls do
    // nothing.
    void TakeOver(bool& done, UIGroupMakerSink sink, void* context) const;

private:
    SUIWindowRegistryEntry mEntries[kSize] = {};
    int mCount = 0;
};

// The program's registry; constant-initialised, so static initialisers of
// any file may register.
extern constinit CUIWindowRegistry gUIWindowRegistry;

// Registers in gUIWindowRegistry.
void registerDialogFactory(uint32_t tag, UIDialogFactory factory);
