#pragma once
// CControlManager: the input of one object that takes it (a camera, a
// floating window, a vehicle, a cockpit panel, an editor). It holds the
// controls the object reads (shared controls of the master list, one
// reference each) and the object's bindings, each tying a key binding to a
// handler on the owner. While the manager is active its bindings are
// registered with the control event manager, which calls their handlers
// when their keys are down.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/containers/ds_list.h"
#include "foundation/objects/event_message.h"
#include "shell/controls/controls.h"

class CKey;
class CKeySequence;

// A list of bindings. The lists never delete their elements: the manager
// that made a binding deletes it (see deleteBinding).
class CControlEventList : public DSTypedList<CControlEvent> {
public:
    CControlEventList() : DSTypedList<CControlEvent>(true) { }
};
using CControlEventIter = DSTypedIterator<CControlEvent>;

// Deletes a binding and the 'SDK_' key it owns.
void deleteBinding(CControlEvent* binding);

// The key manager calls these around replacing its key sets, so that no
// binding of any control manager keeps a key that is deleted. Before: each
// binding of a key-set key leaves the control event manager and keeps only
// the key's cell. After: each takes the key of its cell in the new sets and
// registers again where its manager is active; one whose function the new
// sets lack stays without a key (inert) until a later set has it.
void detachBindingsFromKeySets();
void attachBindingsToKeySets();

class CControlManager {
public:
    CControlManager();
    // Unregisters every binding, releases every control, deletes every
    // binding.
    virtual ~CControlManager();
    CControlManager(const CControlManager&) = delete;
    CControlManager& operator=(const CControlManager&) = delete;

    // Bindings made afterwards carry the owner.
    virtual void SetOwner(CEventHandler* owner);
    // Creates the master list's control of the type when it has none, then
    // RebuildControls.
    virtual void AddDevice(STag type);
    virtual void ReleaseControls();
    // Binds the function of the cell to the handler (null: the owner's
    // default key handler). Nothing for an unbound cell or one bound already.
    virtual void AddBinding(int32_t* cell, CBindingHandler handler, int32_t argument, int32_t oncePerFrame);
    // AddBinding with argument 0 for a cell of a key of the key manager.
    virtual void AddSimpleBinding(int32_t* cell, CBindingHandler handler, int32_t oncePerFrame);
    // A sequence binding, fired once its keys are pressed in order, for the
    // cell's key sequence, or for a key sequence.
    virtual void AddSequenceBinding(int32_t* cell, CBindingHandler handler);
    virtual void AddSequenceKeyBinding(CKey* sequence, CBindingHandler handler);
    virtual CControlEvent* FindBinding(const int32_t* cell) const;
    virtual void RemoveBinding(const int32_t* cell);
    // The binding of an own key (one AddBinding made for a value no key set
    // knows) by its value, (modifiers << 16) | key code; null when none.
    CControlEvent* FindBindingByCode(int32_t code) const;
    void RemoveBindingByCode(int32_t code);
    virtual void RemoveAllBindings();
    virtual int FindControlWithBindingDown(const CKey* key, CControl** control) const;
    virtual int FindControlWithKeyDown(int32_t value, CControl** control) const;
    virtual int IsBindingDown(const CKey* key) const;
    virtual int IsKeyDown(int32_t value) const;
    virtual void ClearKey(int32_t value);
    virtual CControl* FindMasterControl(STag type) const;
    virtual CControl* FindControl(STag type) const;
    virtual void SetDeviceFilter(int32_t filter);
    virtual bool IsAxisAvailable(int axis) const;
    // The first control's value that has the axis; kAxisNotSet when none.
    virtual float GetAxisValue(int axis) const;
    // All 18 axes: every control polled in order, the first that has an
    // axis gives it; kAxisNotSet for axes none has.
    virtual void GetAxisValues(float* values);
    virtual void ForwardHook1();
    virtual void ForwardHook2();
    virtual int GetButtonCount() const;
    virtual int GetButtonState(int button) const;
    // Two buffers of kButtonNameSize bytes.
    virtual void GetButtonName(int button, char* name, char* name2) const;
    // Registers the bindings on becoming active, unregisters them on
    // becoming inactive.
    virtual void SetActive(bool active);
    virtual bool IsActive() const;
    // Takes every control of the master list whose input-device answer is
    // the device filter and which is available.
    virtual void RebuildControls();
    virtual void RegisterBindings();
    virtual void UnregisterBindings();

    // Drops this manager's bindings, copies the device filter and every
    // binding of the source with this manager's owner, then RebuildControls.
    void CopyFrom(const CControlManager& source);

    CEventHandler* GetOwner() const { return mOwner; }
    int32_t GetDeviceFilter() const { return mDeviceFilter; }
    const CControlList& GetControls() const { return mControls; }
    const CControlEventList& GetBindings() const { return mBindings; }

private:
    friend void detachBindingsFromKeySets();
    friend void attachBindingsToKeySets();

    void AppendBinding(CControlEvent* binding);
    void RemoveBindingRecord(CControlEvent* binding);
    void DetachFromKeySets();
    void AttachToKeySets();
    void ForgetDetached(const CControlEvent* binding);

    CControlList mControls{true};
    CControlEventList mBindings;
    int32_t mActive = 0;
    int32_t mDeviceFilter = 0;
    CEventHandler* mOwner = nullptr;
    // The bindings without a key while the key sets are replaced, each with
    // the cell of the key it had.
    std::vector<std::pair<CControlEvent*, int32_t*>> mDetached;
    // Every control manager alive, for replacing the key sets. A plain
    // linked list: it needs no destruction at exit, when the key manager
    // deletes its sets last.
    static CControlManager* sFirstLive;
    CControlManager* mPreviousLive = nullptr;
    CControlManager* mNextLive = nullptr;
};
