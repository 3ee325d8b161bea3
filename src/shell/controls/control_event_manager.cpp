#include "shell/controls/control_event_manager.h"

#include "foundation/time/frame_time.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"

CControlEventManager* gControlEventManager = nullptr;

namespace {

// Input group and key code as the binding order sees them: from the key's
// cell, 0 and 0 for a key without one.
int32_t orderGroup(const CControlEvent* binding)
{
    if (!binding->key || !binding->key->GetCell()) return 0;
    return (*binding->key->GetCell() >> 16) & kInputGroupBits;
}

int32_t orderCode(const CControlEvent* binding)
{
    if (!binding->key || !binding->key->GetCell()) return 0;
    return *binding->key->GetCell() & 0xFFFF;
}

// The key combination a fired binding blocks: the cell's value, or the key's
// own for a key without a cell.
int32_t currentValue(const CControlEvent* binding)
{
    if (!binding->key) return 0;
    return binding->key->GetCell() ? *binding->key->GetCell() : binding->key->GetValue();
}

} // namespace

int CControlEventFilter::compare(void* first, void* second)
{
    const auto* a = static_cast<const CControlEvent*>(first);
    const auto* b = static_cast<const CControlEvent*>(second);
    const CEventHandler* focus = mManager.GetFocusOwner();
    const bool aFocused = a->owner == focus && b->owner != focus;
    const bool bFocused = b->owner == focus && a->owner != focus;
    const int32_t groupA = orderGroup(a);
    const int32_t groupB = orderGroup(b);
    if (groupA > groupB) return aFocused ? -1 : 1;
    if (groupA < groupB) return bFocused ? 1 : -1;
    if (aFocused) return -1;
    const int32_t codeA = orderCode(a);
    const int32_t codeB = orderCode(b);
    if (codeA < codeB) return -1;
    if (codeA > codeB) return 1;
    return 0;
}

CControlEventManager::CControlEventManager()
    : mFilter(*this)
{
    mRegistered.setFilter(&mFilter);
    registerControlTypes();
}

CControlEventManager::~CControlEventManager()
{
    mRegistered.setFilter(nullptr);
    DeleteDeviceControls();
    while (CControl* control = mWaitingControls.removeAt(1)) delete control;
}

void CControlEventManager::DeleteDeviceControls()
{
    while (CControl* control = mDeviceControls.removeAt(1)) delete control;
}

void CControlEventManager::SetFocusOwner(CEventHandler* owner)
{
    if (owner == mFocusOwner) return;
    mFocusOwner = owner;
    // Every later position is compared with position i in turn, exchanging
    // the two whenever the later one should go first: higher groups first,
    // the focus owner's bindings ahead of others' of the same group, bound
    // keys ahead of unbound ones, lower codes first.
    const uint16_t count = mRegistered.count();
    for (uint16_t i = 1; i < count; ++i) {
        for (uint16_t j = static_cast<uint16_t>(i + 1); j <= count; ++j) {
            CControlEvent* a = mRegistered.at(i);
            CControlEvent* b = mRegistered.at(j);
            const bool ownersDiffer = a->owner != b->owner;
            const int32_t groupA = orderGroup(a);
            const int32_t groupB = orderGroup(b);
            bool exchange = false;
            if (groupA < groupB) {
                exchange = ownersDiffer && a->owner != owner;
            } else if (groupA > groupB) {
                exchange = ownersDiffer && b->owner == owner;
            } else {
                const int32_t codeA = orderCode(a);
                const int32_t codeB = orderCode(b);
                if (codeA == 0 && codeB != 0) {
                    exchange = true;
                } else if (codeA != 0 && codeB == 0) {
                    exchange = false;
                } else {
                    exchange = codeA > codeB || (ownersDiffer && b->owner == owner);
                }
            }
            if (exchange) {
                mRegistered.replaceAt(i, b);
                mRegistered.replaceAt(j, a);
            }
        }
    }
}

void CControlEventManager::SetUpDevices()
{
    Reset();
    if (CControl* keyboard = createControl('keyb')) AddDeviceControl(keyboard);
    if (CControl* joysticks = createControl('joys')) AddDeviceControl(joysticks);
    if (usePFC) {
        if (CControl* console = createControl('PFC ')) AddDeviceControl(console);
    }
}

void CControlEventManager::Reset()
{
    while (CControl* control = mWaitingControls.removeAt(1)) mDeviceControls.add(control);
    DeleteDeviceControls();
    mRegistered.removeAll();
    mFired.removeAll();
}

void CControlEventManager::AddDeviceControl(CControl* control)
{
    if (control) mDeviceControls.add(control);
}

void CControlEventManager::ClearSequence()
{
    mSequenceState[0] = mSequenceState[1] = mSequenceState[2] = 0;
}

void CControlEventManager::CountDownSequence()
{
    if (mSequenceTimer <= 0) return;
    mSequenceTimer -= gFrameTime;
    if (mSequenceTimer > 0) return;
    mSequenceTimer = 0;
    ClearSequence();
}

void CControlEventManager::RecordPresses()
{
    const int32_t modifiers = gKeyManager.GetModifierState();
    for (int code = 1; code < kKeyStateCount; ++code) {
        const bool down = gKeyState[code] != 0;
        const bool pressed = down && !mKeysDown[code];
        mKeysDown[code] = down ? 1 : 0;
        // A modifier key is part of the next press, not a press of its own.
        if (!pressed || !mEnabled || code == kScanControl || code == kScanAlt || code == kScanLeftShift ||
            code == kScanRightShift || code == kScanMeta)
            continue;
        if (mSequenceState[2] != 0) {
            mSequenceState[0] = mSequenceState[1];
            mSequenceState[1] = mSequenceState[2];
            mSequenceState[2] = 0;
        }
        int32_t* slot = mSequenceState;
        while (*slot != 0) ++slot;
        *slot = (modifiers << 16) | code;
        // The wait for the next key starts at each press, not at the first.
        mSequenceTimer = kSequenceTime;
    }
}

bool CControlEventManager::FireSequence(CControlEvent& binding)
{
    const auto* sequence = dynamic_cast<const CKeySequence*>(binding.key);
    if (!sequence) return false;
    int words = 0;
    while (words < 3 && mSequenceState[words] != 0) ++words;
    const int count = sequence->GetCount();
    if (count < 1 || count > words || !sequence->Matches(count, mSequenceState + (words - count))) return false;
    // Once: the presses that made the sequence start no other.
    ClearSequence();
    binding.owner->InvokeBinding(binding);
    return true;
}

void CControlEventManager::Dispatch()
{
    if (mPassCounter == 0) CountDownSequence();
    RecordPresses();
    if (mEnabled) {
        // The iterator stays valid while handlers register or remove bindings.
        CControlEventIter walk(mRegistered);
        while (!walk.isDone()) {
            CControlEvent* binding = walk.next();
            if (binding->oncePerFrame && mPassCounter != 0) continue;
            if (binding->group != kGroupAlways && !(binding->group & mGroupMask)) continue;
            if (!binding->owner) continue;
            // A sequence fires on its presses in order, beside the bindings
            // of its keys alone, which fire as well.
            if (binding->flags & 1) {
                if (binding->owner->TestEventMask(mGroupMask)) FireSequence(*binding);
                continue;
            }
            // A combination that already fired in this pass ends it.
            const int32_t value = currentValue(binding);
            bool blocked = false;
            CControlEventIter fired(mFired);
            while (!fired.isDone()) {
                const int32_t firedValue = currentValue(fired.next());
                if (firedValue == value) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) break;
            CControlIter controls(mDeviceControls);
            while (!controls.isDone()) {
                CControl* control = controls.next();
                if (control->IsBindingDown(binding->key) >= 1 && binding->owner->TestEventMask(mGroupMask)) {
                    mFired.add(binding);
                    binding->owner->InvokeBinding(*binding);
                    break;
                }
            }
        }
    }
    mFired.removeAll();
    ++mPassCounter;
}

int CControlEventManager::FindControlWithBindingDown(const CKey* key, CControl** control) const
{
    return findControlWithBindingDown(mDeviceControls, key, control);
}

int CControlEventManager::FindControlWithKeyDown(int32_t value, CControl** control) const
{
    return findControlWithKeyDown(mDeviceControls, value, control);
}

int CControlEventManager::IsBindingDown(const CKey* key) const
{
    return FindControlWithBindingDown(key, nullptr);
}

int CControlEventManager::IsKeyDown(int32_t value) const
{
    return FindControlWithKeyDown(value, nullptr);
}

void CControlEventManager::ClearKey(int32_t value)
{
    clearKeyOnControls(mDeviceControls, value);
}

void CControlEventManager::ForwardHook1()
{
    forwardHook1(mDeviceControls);
}

void CControlEventManager::ForwardHook2()
{
    forwardHook2(mDeviceControls);
}

int CControlEventManager::GetButtonCount() const
{
    return buttonCountOfControls(mDeviceControls);
}

int CControlEventManager::GetButtonState(int button) const
{
    return buttonStateOfControls(mDeviceControls, button);
}

void CControlEventManager::GetButtonName(int button, char* name, char* name2) const
{
    buttonNameOfControls(mDeviceControls, button, name, name2);
}

void CControlEventManager::RegisterBinding(CControlEvent* binding)
{
    if (!binding || !binding->key) return;
    // A binding in the list once is never put in again: the list would
    // keep a second pointer to it after it is unregistered and deleted.
    if (mRegistered.find(binding) != 0) return;
    const CKey* key = binding->key;
    const int32_t code = key->GetCode();
    CControlEvent* same = nullptr;
    CControlEventIter walk(mRegistered);
    while (!walk.isDone()) {
        CControlEvent* other = walk.next();
        const CKey* otherKey = other->key;
        if (!otherKey || otherKey->GetCode() != code) continue;
        if ((otherKey->GetModifiers() & kModifierBits) != (key->GetModifiers() & kModifierBits)) continue;
        if (!(otherKey->GetGroup() & key->GetGroup())) continue;
        if (otherKey->GetModifiers() & kModNoDuplicate) continue;
        same = other;
        break;
    }
    if (mAllowDuplicates || !same || code == 0) mRegistered.insertSorted(binding);
}

void CControlEventManager::UnregisterBinding(CControlEvent* binding)
{
    while (mRegistered.remove(binding)) { }
    while (mFired.remove(binding)) { }
}
