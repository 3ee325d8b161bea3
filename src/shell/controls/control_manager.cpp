/*
 * Holds one owner's key bindings and the controls it reads, and passes the bindings to the global
 * dispatcher while the manager is active. Bindings belong to the manager; the dispatcher only
 * keeps pointers to them, so each one is unregistered before it is deleted. Controls are shared
 * through the master list and held by reference count. All live managers are chained together, so
 * that when key sets are replaced every binding can be detached from its old key first and
 * attached to the new one afterwards, using the address of the key's cell to recognise it.
 */
#include "shell/controls/control_manager.h"

#include <algorithm>
#include <memory>

#include "shell/controls/control_event_manager.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"

// Frees a binding, along with its key only when the id is 'SDK_'. Other keys belong to a key set
// that other bindings may share.
void deleteBinding(CControlEvent* binding)
{
    if (!binding) return;
    if (binding->key && binding->key->GetId() == 'SDK_') delete binding->key;
    delete binding;
}

// Head of the doubly linked chain of live managers, newest first. The constructor and destructor
// maintain it, and the two key set functions below walk it.
CControlManager* CControlManager::sFirstLive = nullptr;

CControlManager::CControlManager()
{
    mNextLive = sFirstLive;
    if (sFirstLive) sFirstLive->mPreviousLive = this;
    sFirstLive = this;
}

CControlManager::~CControlManager()
{
    // Runs while the manager is still whole, so that the dispatcher keeps no pointer to a binding
    // that is about to be freed.
    RemoveAllBindings();
    ReleaseControls();
    if (mPreviousLive) mPreviousLive->mNextLive = mNextLive;
    else sFirstLive = mNextLive;
    if (mNextLive) mNextLive->mPreviousLive = mPreviousLive;
}

// Must run before the keys of the old sets go away; attachBindingsToKeySets completes the exchange
// once the new sets can be searched.
void detachBindingsFromKeySets()
{
    for (CControlManager* manager = CControlManager::sFirstLive; manager; manager = manager->mNextLive)
        manager->DetachFromKeySets();
}

void attachBindingsToKeySets()
{
    for (CControlManager* manager = CControlManager::sFirstLive; manager; manager = manager->mNextLive)
        manager->AttachToKeySets();
}

void CControlManager::DetachFromKeySets()
{
    CControlEventIter walk(mBindings);
    while (!walk.isDone()) {
        CControlEvent* binding = walk.next();
        // A key of its own is the binding's, not a set's.
        if (!binding->key || binding->key->GetId() == 'SDK_') continue;
        // Unregistered while the key is still set, because the dispatcher reads the keys of its
        // registered bindings to order and match them.
        if (gControlEventManager) gControlEventManager->UnregisterBinding(binding);
        // The cell's address outlives this key as the binding's identity. Since the key is cleared
        // next, a second detach skips the binding and does not record it twice.
        mDetached.emplace_back(binding, binding->key->GetCell());
        binding->key = nullptr;
    }
}

void CControlManager::AttachToKeySets()
{
    std::vector<std::pair<CControlEvent*, int32_t*>> keyless;
    for (const auto& [binding, cell] : mDetached) {
        CKey* key = nullptr;
        // Bit 0 of flags marks a sequence binding, which is looked up among the sequences instead
        // of the single keys.
        if (cell) key = (binding->flags & 1) ? gKeyManager.FindSequenceByCell(cell) : gKeyManager.FindKeyByCell(cell);
        if (!key) {
            // Kept for a later set that has the function again.
            keyless.emplace_back(binding, cell);
            continue;
        }
        binding->key = key;
        // The new key may sit in another input group, and the dispatcher filters on the group
        // stored in the binding.
        binding->group = key->GetGroup();
        // An inactive manager's bindings wait for SetActive, which registers them all.
        if (mActive && gControlEventManager) gControlEventManager->RegisterBinding(binding);
    }
    mDetached = std::move(keyless);
}

void CControlManager::ForgetDetached(const CControlEvent* binding)
{
    std::erase_if(mDetached, [binding](const auto& entry) { return entry.first == binding; });
}

// Affects only bindings added later; each existing binding keeps the owner it was created with.
void CControlManager::SetOwner(CEventHandler* owner)
{
    mOwner = owner;
}

// Creates the control in the master list if none of that type is there. This manager then takes it
// up only if it passes the device filter in RebuildControls.
void CControlManager::AddDevice(STag type)
{
    if (gMasterControlList && !FindMasterControl(type)) {
        if (CControl* control = createControl(type)) gMasterControlList->add(control);
    }
    RebuildControls();
}

void CControlManager::ReleaseControls()
{
    // Taken out of the list before the release, which may delete it.
    while (CControl* control = mControls.removeAt(1)) control->Release();
}

// Takes ownership of the binding. It stays in mBindings even when the dispatcher declines to
// register it as a duplicate.
void CControlManager::AppendBinding(CControlEvent* binding)
{
    mBindings.add(binding);
    if (mActive && gControlEventManager) gControlEventManager->RegisterBinding(binding);
}

void CControlManager::AddBinding(int32_t* cell, CBindingHandler handler, int32_t argument, int32_t oncePerFrame)
{
    // A cell holding 0 has no key assigned, so nothing is bound to it.
    if (!cell || *cell == 0 || FindBinding(cell)) return;
    CKey* key = gKeyManager.FindKeyByCell(cell);
    if (!key) {
        // An add-on's value: a key of its own, in no key set, owned by the
        // binding.
        key = new CKey('SDK_', "SDK Key", nullptr, *cell & 0xFFFF, (*cell >> 16) & 0xFFFF, 0);
    }
    AppendBinding(new CControlEvent{key, key->GetGroup(), mOwner, argument, oncePerFrame, 0, handler});
}

// Unlike AddBinding, makes no key of its own: a cell that no key set knows is ignored.
void CControlManager::AddSimpleBinding(int32_t* cell, CBindingHandler handler, int32_t oncePerFrame)
{
    if (!cell || *cell == 0 || FindBinding(cell)) return;
    CKey* key = gKeyManager.FindKeyByCell(cell);
    if (!key) return;
    AppendBinding(new CControlEvent{key, key->GetGroup(), mOwner, 0, oncePerFrame, 0, handler});
}

void CControlManager::AddSequenceBinding(int32_t* cell, CBindingHandler handler)
{
    if (!cell) return;
    AddSequenceKeyBinding(gKeyManager.FindSequenceByCell(cell), handler);
}

void CControlManager::AddSequenceKeyBinding(CKey* sequence, CBindingHandler handler)
{
    if (!sequence || sequence->GetType() != 'kseq') return;
    // The last two numbers are oncePerFrame and flags. The first limits the binding to a frame's
    // first pass; the second makes Dispatch match it against the recorded presses instead of a key
    // that is down.
    AppendBinding(new CControlEvent{sequence, sequence->GetGroup(), mOwner, 0, 1, 1, handler});
}

// Compares cell addresses, not the values in them, so two functions with the same key combination
// stay distinct.
CControlEvent* CControlManager::FindBinding(const int32_t* cell) const
{
    CControlEventIter walk(mBindings);
    while (!walk.isDone()) {
        CControlEvent* binding = walk.next();
        if (binding->key && binding->key->GetCell() == cell) return binding;
    }
    // A detached binding has no key to compare, but its function still counts as bound between a
    // detach and the next attach.
    for (const auto& [binding, detachedCell] : mDetached) {
        if (detachedCell == cell) return binding;
    }
    return nullptr;
}

void CControlManager::RemoveBinding(const int32_t* cell)
{
    RemoveBindingRecord(FindBinding(cell));
}

CControlEvent* CControlManager::FindBindingByCode(int32_t code) const
{
    CControlEventIter walk(mBindings);
    while (!walk.isDone()) {
        CControlEvent* binding = walk.next();
        const CKey* key = binding->key;
        // An add-on's key is matched by value: modifiers 0x10 and code 0x41 match 0x00100041. Keys
        // from a key set are passed over even when their value is the same.
        if (key && key->GetId() == 'SDK_' && ((key->GetModifiers() << 16) | (key->GetCode() & 0xFFFF)) == code)
            return binding;
    }
    return nullptr;
}

void CControlManager::RemoveBindingByCode(int32_t code)
{
    RemoveBindingRecord(FindBindingByCode(code));
}

// Drops the pointer from the dispatcher, the binding list and the detached list before freeing it.
// A null binding, from a search that found nothing, is ignored.
void CControlManager::RemoveBindingRecord(CControlEvent* binding)
{
    if (!binding) return;
    if (gControlEventManager) gControlEventManager->UnregisterBinding(binding);
    mBindings.remove(binding);
    ForgetDetached(binding);
    deleteBinding(binding);
}

void CControlManager::RemoveAllBindings()
{
    // Has to come first, since it walks mBindings to know what to unregister.
    UnregisterBindings();
    mDetached.clear();
    while (CControlEvent* binding = mBindings.removeAt(1)) deleteBinding(binding);
}

int CControlManager::FindControlWithBindingDown(const CKey* key, CControl** control) const
{
    return findControlWithBindingDown(mControls, key, control);
}

int CControlManager::FindControlWithKeyDown(int32_t value, CControl** control) const
{
    return findControlWithKeyDown(mControls, value, control);
}

int CControlManager::IsBindingDown(const CKey* key) const
{
    return FindControlWithBindingDown(key, nullptr);
}

int CControlManager::IsKeyDown(int32_t value) const
{
    return FindControlWithKeyDown(value, nullptr);
}

void CControlManager::ClearKey(int32_t value)
{
    clearKeyOnControls(mControls, value);
    // The bindings fire from the dispatcher's devices, which a manager
    // without input devices (a vehicle's, a situation's) does not hold: a key
    // its command takes must be let go there too, or a held key fires it
    // again every frame until it is up.
    if (gControlEventManager) gControlEventManager->ClearKey(value);
}

CControl* CControlManager::FindMasterControl(STag type) const
{
    return gMasterControlList ? gMasterControlList->FindById(type) : nullptr;
}

// Searches only the controls this manager holds, while FindMasterControl sees those that the
// filter left out as well.
CControl* CControlManager::FindControl(STag type) const
{
    CControlIter walk(mControls);
    while (!walk.isDone()) {
        CControl* control = walk.next();
        if (control->GetId() == type) return control;
    }
    return nullptr;
}

// Only zero or nonzero matters: 0 selects the controls that are not input devices, any other value
// those that are.
void CControlManager::SetDeviceFilter(int32_t filter)
{
    mDeviceFilter = filter;
    RebuildControls();
}

bool CControlManager::IsAxisAvailable(int axis) const
{
    CControlIter walk(mControls);
    while (!walk.isDone()) {
        if (walk.next()->IsAxisAvailable(axis)) return true;
    }
    return false;
}

// The first control in list order that offers the axis decides; no values are combined. Nothing is
// polled here, unlike in GetAxisValues.
float CControlManager::GetAxisValue(int axis) const
{
    CControlIter walk(mControls);
    while (!walk.isDone()) {
        CControl* control = walk.next();
        if (control->IsAxisAvailable(axis)) return control->GetAxisValue(axis);
    }
    return kAxisNotSet;
}

// Polls each control, then fills kControlAxisCount entries, so values must have room for that
// many. An axis that no control offers stays at kAxisNotSet.
void CControlManager::GetAxisValues(float* values)
{
    bool taken[kControlAxisCount] = {};
    for (int axis = 0; axis < kControlAxisCount; ++axis) values[axis] = kAxisNotSet;
    CControlIter walk(mControls);
    while (!walk.isDone()) {
        CControl* control = walk.next();
        control->Poll();
        for (int axis = 0; axis < kControlAxisCount; ++axis) {
            // The first control to offer an axis keeps it. A separate flag records this, so the
            // result does not depend on which value was read.
            if (taken[axis] || !control->IsAxisAvailable(axis)) continue;
            values[axis] = control->GetAxisValue(axis);
            taken[axis] = true;
        }
    }
}

void CControlManager::ForwardHook1()
{
    forwardHook1(mControls);
}

void CControlManager::ForwardHook2()
{
    forwardHook2(mControls);
}

int CControlManager::GetButtonCount() const
{
    return buttonCountOfControls(mControls);
}

int CControlManager::GetButtonState(int button) const
{
    return buttonStateOfControls(mControls, button);
}

void CControlManager::GetButtonName(int button, char* name, char* name2) const
{
    buttonNameOfControls(mControls, button, name, name2);
}

void CControlManager::SetActive(bool active)
{
    const int32_t flag = active ? 1 : 0;
    // Only a change of state acts. The dispatcher must exist by the first activation, because a
    // repeated SetActive(true) registers nothing.
    if (!mActive && flag) RegisterBindings();
    if (mActive && !flag) UnregisterBindings();
    mActive = flag;
}

bool CControlManager::IsActive() const
{
    return mActive != 0;
}

void CControlManager::RebuildControls()
{
    // The new references are taken before the old ones are released: a
    // control held by this manager alone would otherwise be deleted (and
    // leave the master list) before it could be taken again.
    CControlList previous(true);
    while (CControl* control = mControls.removeAt(1)) previous.add(control);
    // Without a master list the manager ends up with no controls.
    if (gMasterControlList) {
        const bool wantInputDevices = mDeviceFilter != 0;
        CControlIter walk(*gMasterControlList);
        while (!walk.isDone()) {
            CControl* control = walk.next();
            // The comparison works both ways: a manager takes either input devices or the other
            // controls, never a mixture, and only those available now.
            if (control->IsInputDevice() != wantInputDevices || !control->IsDeviceAvailable()) continue;
            control->AddRef();
            mControls.add(control);
        }
    }
    while (CControl* control = previous.removeAt(1)) control->Release();
}

// Bindings whose key is detached are passed too, but the dispatcher ignores them; AttachToKeySets
// registers them later.
void CControlManager::RegisterBindings()
{
    if (!gControlEventManager) return;
    CControlEventIter walk(mBindings);
    while (!walk.isDone()) gControlEventManager->RegisterBinding(walk.next());
}

void CControlManager::UnregisterBindings()
{
    if (!gControlEventManager) return;
    CControlEventIter walk(mBindings);
    while (!walk.isDone()) gControlEventManager->UnregisterBinding(walk.next());
}

// Replaces this manager's bindings and device filter with the source's. The owner and the active
// state stay this manager's own.
void CControlManager::CopyFrom(const CControlManager& source)
{
    // Copying onto itself would delete the bindings before they could be read.
    if (&source == this) return;
    RemoveAllBindings();
    mDeviceFilter = source.mDeviceFilter;
    CControlEventIter walk(source.mBindings);
    while (!walk.isDone()) {
        const CControlEvent* original = walk.next();
        CKey* key = original->key;
        if (key && key->GetId() == 'SDK_') {
            // The copy owns a key of its own.
            auto copy = std::make_unique<CKey>();
            copy->Assign(*key);
            key = copy.release();
        }
        // A key from a key set is shared with the original binding, while the owner is this
        // manager's, so the handler is invoked on the new owner.
        auto* binding = new CControlEvent{key, original->group, mOwner, original->argument, original->oncePerFrame,
            original->flags, original->handler};
        AppendBinding(binding);
        // A binding without a key keeps waiting for its function's key.
        for (const auto& [detached, cell] : source.mDetached) {
            if (detached == original) mDetached.emplace_back(binding, cell);
        }
    }
    // The controls are chosen afresh from the master list by the copied filter, not taken from the
    // source.
    RebuildControls();
}
