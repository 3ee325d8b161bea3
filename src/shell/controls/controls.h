#pragma once
// Controls: one object per input source (the keyboard, the joysticks, an
// external flight console, a vehicle's own controller). A control answers
// whether a key binding is down, the present value of an analog axis and
// the state of its buttons; it calls nobody.
//
// Shared controls live in the master control list; control managers hold a
// reference each, and the last release takes a control out of the list and
// deletes it.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "shell/controls/analog_axis.h"

class CKey;

// Bytes of a button-name buffer.
inline constexpr int kButtonNameSize = 256;
// Axes a control may have (the rows of the analog axis table).
inline constexpr int kControlAxisCount = kAnalogAxisCount;
// Value of an axis that no control provides.
inline constexpr float kAxisNotSet = kNoAxisValue;

class CControl : public CStreamableObject {
public:
    explicit CControl(STag type);
    ~CControl() override;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // With no reference left: leaves the master list, deletes itself and
    // returns true.
    virtual bool ReleaseIfUnused();
    virtual STag GetId() const;
    virtual bool IsInputDevice() const = 0;
    virtual bool IsDeviceAvailable() const;
    // 1 or more while the binding's key is down.
    virtual int IsBindingDown(const CKey* key) = 0;
    // The same for a binding value (key code, modifier word << 16).
    virtual int IsKeyDown(int32_t value) = 0;
    virtual void ClearKey(int32_t value);
    virtual bool IsAxisAvailable(int axis);
    virtual float GetAxisValue(int axis);
    virtual void Poll();
    // Two hooks the managers forward to every control; no control uses them.
    virtual void ForwardHook1();
    virtual void ForwardHook2();
    virtual int GetButtonCount();
    // -1 for no such button.
    virtual int GetButtonState(int button);
    // Fills the two buffers (kButtonNameSize bytes each) with the button's
    // names; leaves them as they are when it has none.
    virtual void GetButtonName(int button, char* name, char* name2);
    virtual void AddRef();
    // Count - 1, then ReleaseIfUnused.
    virtual void Release();

    int32_t GetRefCount() const { return mRefCount; }

private:
    STag mType;
    int32_t mRefCount = 0;
};

class CKeyboardControl : public CControl {
public:
    CKeyboardControl();
    bool IsInputDevice() const override;
    bool IsDeviceAvailable() const override;
    // The value in the key's binding cell is down (0 without a cell).
    int IsBindingDown(const CKey* key) override;
    int IsKeyDown(int32_t value) override;
    void ClearKey(int32_t value) override;
};

class CJoystickControl : public CControl {
public:
    CJoystickControl();
    bool IsInputDevice() const override;
    // A joystick was found.
    bool IsDeviceAvailable() const override;
    // The key's joystick button is down.
    int IsBindingDown(const CKey* key) override;
    // The button of the key whose cell holds the value is down.
    int IsKeyDown(int32_t value) override;
    void ClearKey(int32_t value) override;
    bool IsAxisAvailable(int axis) override;
    float GetAxisValue(int axis) override;
    void Poll() override;
    int GetButtonCount() override;
    int GetButtonState(int button) override;
    void GetButtonName(int button, char* name, char* name2) override;
};

// An owning list of controls.
class CControlList : public DSTypedList<CControl> {
public:
    explicit CControlList(bool referenceList = false) : DSTypedList<CControl>(referenceList) { }
};
using CControlIter = DSTypedIterator<CControl>;

// The shared controls. Controls leave it when their last reference goes;
// those still in it are deleted with it.
class CMasterControlList : public CControlList {
public:
    CMasterControlList() : CControlList(true) { }
    ~CMasterControlList() override;
    CControl* FindById(STag type) const;
};

// Created at engine start-up and deleted at shut-down; null otherwise.
extern CMasterControlList* gMasterControlList;

// A new control of the type through the object factory (base type 'cont');
// null while there is no factory or it cannot make one.
CControl* createControl(STag type);
// Gives the factory's rows of the keyboard, joystick and flight console
// controls their creation (done when the control event manager is built).
void registerControlTypes();

// Queries over a list of controls, shared by the control managers and the
// control event manager.
int findControlWithBindingDown(const CControlList& controls, const CKey* key, CControl** control);
int findControlWithKeyDown(const CControlList& controls, int32_t value, CControl** control);
void clearKeyOnControls(const CControlList& controls, int32_t value);
void forwardHook1(const CControlList& controls);
void forwardHook2(const CControlList& controls);
int buttonCountOfControls(const CControlList& controls);
int buttonStateOfControls(const CControlList& controls, int button);
void buttonNameOfControls(const CControlList& controls, int button, char* name, char* name2);
