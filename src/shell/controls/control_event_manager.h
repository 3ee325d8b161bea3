#pragma once
// CControlEventManager: the one dispatcher of key bindings. Active control
// managers register their bindings with it; once or more per frame a
// dispatch pass walks the registered bindings in binding order, asks the
// device controls whether each binding's key is down, and calls the handler
// of every binding whose key is down, whose input group is enabled and whose
// owner accepts it. The pass also records each new key press in three
// sequence words and fires a key-sequence binding once its keys have been
// pressed in order, each within about a second of the one before.
//
// Input groups are bits 4 to 7 of a key's modifier word: 0x10 normal
// flight, 0x20 slew, 0x30 both; a binding of group 0x70 is always active.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/objects/event_message.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/controls.h"
#include "shell/controls/key_state.h"

class CControlEventManager;

// The order of the registered bindings: by input group and key code, the
// focus owner's bindings ahead of others'.
class CControlEventFilter : public DSFilter {
public:
    explicit CControlEventFilter(const CControlEventManager& manager) : mManager(manager) { }
    // -1 when a goes before b, 1 when b goes first, 0 when they are equal.
    int compare(void* a, void* b) override;

private:
    const CControlEventManager& mManager;
};

class CControlEventManager : public CEventHandler {
public:
    // Enabled, duplicates allowed, group mask 0. Registers the creation of
    // the keyboard and joystick controls with the object factory.
    CControlEventManager();
    ~CControlEventManager() override;

    void EnableGroups(int32_t bits) { mGroupMask |= bits; }
    void DisableGroups(int32_t bits) { mGroupMask &= ~bits; }
    int32_t GetGroupMask() const { return mGroupMask; }
    // Re-sorts the registered bindings when the owner changes.
    void SetFocusOwner(CEventHandler* owner);
    CEventHandler* GetFocusOwner() const { return mFocusOwner; }

    // Reset, then new keyboard and joystick controls (and the external
    // flight console's when the settings enable it) as the device controls.
    void SetUpDevices();
    // Deletes every device control and forgets every registered binding.
    void Reset();
    // One dispatch pass.
    void Dispatch();

    // Device queries over the device controls, as the control manager's.
    int FindControlWithBindingDown(const CKey* key, CControl** control) const;
    int FindControlWithKeyDown(int32_t value, CControl** control) const;
    int IsBindingDown(const CKey* key) const;
    int IsKeyDown(int32_t value) const;
    void ClearKey(int32_t value);
    void ForwardHook1();
    void ForwardHook2();
    int GetButtonCount() const;
    int GetButtonState(int button) const;
    void GetButtonName(int button, char* name, char* name2) const;

    // Inserts a binding in binding order unless it is registered already or
    // duplicates are not allowed and another binding has its combination.
    void RegisterBinding(CControlEvent* binding);
    // Takes it out of the registered and the fired bindings.
    void UnregisterBinding(CControlEvent* binding);

    // The situation sets 0 before the first pass of a frame.
    void SetPassCounter(uint32_t count) { mPassCounter = count; }
    uint32_t GetPassCounter() const { return mPassCounter; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetAllowDuplicates(bool allow) { mAllowDuplicates = allow ? 1 : 0; }
    int32_t GetSequenceTimer() const { return mSequenceTimer; }
    void SetSequenceTimer(int32_t ticks) { mSequenceTimer = ticks; }
    // The last presses, oldest first, 0 where none; each is (modifier keys
    // << 16) | key code, the form a key sequence's codes take.
    const int32_t* GetSequenceWords() const { return mSequenceState; }

    const CControlEventList& GetRegisteredBindings() const { return mRegistered; }
    const CControlList& GetDeviceControls() const { return mDeviceControls; }
    // Appends a control (owned) to the device controls.
    void AddDeviceControl(CControl* control);

    // How long the presses of a sequence wait for the next one: about 1 s
    // of frame time.
    static constexpr int32_t kSequenceTime = 65535;

private:
    void DeleteDeviceControls();
    // Counts the sequence timer down at a frame's first pass; the words
    // empty when it runs out.
    void CountDownSequence();
    // Records the keys pressed since the last pass in the sequence words.
    void RecordPresses();
    // Fires a sequence binding whose codes the last presses are, then
    // empties the words. True when it fired.
    bool FireSequence(CControlEvent& binding);
    void ClearSequence();

    CControlEventList mRegistered;
    CControlEventList mFired;
    CControlEventFilter mFilter;
    CControlList mDeviceControls{true};
    CControlList mWaitingControls{true};
    int32_t mEnabled = 1;
    int32_t mAllowDuplicates = 1;
    uint32_t mPassCounter = 0;
    int32_t mGroupMask = 0;
    int32_t mSequenceState[3] = {};
    int32_t mSequenceTimer = 0;
    // The keyboard as the last pass saw it: a key still down is held, not
    // pressed again.
    uint8_t mKeysDown[kKeyStateCount] = {};
    CEventHandler* mFocusOwner = nullptr;
};

// Created at engine start-up; null otherwise.
extern CControlEventManager* gControlEventManager;
