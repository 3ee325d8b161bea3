/*
 * Implements the keyboard and joystick input sources, the reference counting that ends a control's
 * life, and the queries that run over a list of controls. The keyboard control asks the key
 * manager whether a key value is down, while the joystick control turns a key or value into a
 * button place and reads the joystick state array. The base class answers as a device without axes
 * or buttons, so a subclass overrides what it really has. The list queries walk the controls in
 * list order, and the lookups among them stop at the first control that answers.
 */
#include "shell/controls/controls.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"

#include "render/input/joystick.h"
#include "shell/controls/analog_axis.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/devices/precision_flight_control.h"

CMasterControlList* gMasterControlList = nullptr;

namespace {

void copyName(const std::string& text, char* buffer)
{
    if (!buffer) return;
    // One byte is kept for the terminator: a 300-byte name is cut to its first 255 bytes and
    // buffer[255] gets the zero.
    const size_t length = text.size() < kButtonNameSize - 1 ? text.size() : kButtonNameSize - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The state of a joystick button place, -1 outside the places real buttons take.
int joystickButton(int button)
{
    // The index has to pass both the present button count and the fixed limit of places before it
    // reaches the state array.
    if (button < 0 || button >= joystickButtonCount() || button >= kJoystickButtonPlaces) return -1;
    return joystickButtons()[button];
}

} // namespace

CControl::CControl(STag type)
    : mType(type)
{
}

CControl::~CControl() = default;

bool CControl::ReleaseIfUnused()
{
    // A control that nobody has referenced yet also has count 0, so calling this on a new one
    // deletes it.
    if (mRefCount > 0) return false;
    // Done before the delete, so that FindById cannot hand out a pointer to a deleted control.
    if (gMasterControlList) gMasterControlList->remove(this);
    // Requires a control made with new; no member may be touched from here on.
    delete this;
    return true;
}

STag CControl::GetId() const
{
    return mType;
}

bool CControl::IsDeviceAvailable() const
{
    return true;
}

void CControl::ClearKey(int32_t) { }

bool CControl::IsAxisAvailable(int)
{
    return false;
}

float CControl::GetAxisValue(int)
{
    return 0.0f;
}

void CControl::Poll() { }

void CControl::ForwardHook1() { }

void CControl::ForwardHook2() { }

int CControl::GetButtonCount()
{
    return 0;
}

int CControl::GetButtonState(int)
{
    // Not 0, which buttonStateOfControls would accept as an answer, ending its walk before a
    // control that has the button.
    return -1;
}

void CControl::GetButtonName(int, char*, char*) { }

void CControl::AddRef()
{
    ++mRefCount;
}

void CControl::Release()
{
    --mRefCount;
    // May delete this object, so it comes last, and the caller must drop its pointer after giving
    // up its reference.
    ReleaseIfUnused();
}

CKeyboardControl::CKeyboardControl()
    : CControl('keyb')
{
}

bool CKeyboardControl::IsInputDevice() const
{
    return true;
}

bool CKeyboardControl::IsDeviceAvailable() const
{
    return true;
}

int CKeyboardControl::IsBindingDown(const CKey* key)
{
    if (!key || !key->GetCell()) return 0;
    // The value is read through the cell at each call, so a rebinding counts as soon as the cell
    // is written.
    return gKeyManager.IsValueDown(*key->GetCell()) ? 1 : 0;
}

int CKeyboardControl::IsKeyDown(int32_t value)
{
    return gKeyManager.IsValueDown(value) ? 1 : 0;
}

void CKeyboardControl::ClearKey(int32_t value)
{
    gKeyManager.ClearValue(value);
}

CJoystickControl::CJoystickControl()
    : CControl('joys')
{
}

bool CJoystickControl::IsInputDevice() const
{
    return true;
}

bool CJoystickControl::IsDeviceAvailable() const
{
    return joystickDeviceCount() > 0;
}

int CJoystickControl::IsBindingDown(const CKey* key)
{
    if (!key || key->GetButton() < 0) return 0;
    // The test is for more than 0 because -1 marks a missing button, which must count as up.
    return joystickButton(key->GetButton()) > 0 ? 1 : 0;
}

int CJoystickControl::IsKeyDown(int32_t value)
{
    const CKey* key = gKeyManager.FindButtonKeyByValue(value);
    if (!key) return 0;
    // A key without a button has index -1, for which joystickButton also answers -1, so the result
    // is 0.
    return joystickButton(key->GetButton()) > 0 ? 1 : 0;
}

void CJoystickControl::ClearKey(int32_t value)
{
    const CKey* key = gKeyManager.FindButtonKeyByValue(value);
    // A state of 0 or more proves the index is within range, which makes it usable for the write
    // into the array.
    if (key && joystickButton(key->GetButton()) >= 0) joystickButtons()[key->GetButton()] = 0;
}

bool CJoystickControl::IsAxisAvailable(int axis)
{
    return isAnalogAxisAvailable(axis);
}

float CJoystickControl::GetAxisValue(int axis)
{
    return analogAxisValue(axis);
}

void CJoystickControl::Poll()
{
    if (directInputOpen()) pollJoysticks();
}

int CJoystickControl::GetButtonCount()
{
    return joystickButtonCount();
}

int CJoystickControl::GetButtonState(int button)
{
    return joystickButton(button);
}

void CJoystickControl::GetButtonName(int button, char* name, char* name2)
{
    std::string deviceName;
    std::string objectName;
    getButtonName(button, deviceName, objectName);
    // With both names empty the buffers stay untouched; with one empty, its buffer becomes an
    // empty string.
    if (deviceName.empty() && objectName.empty()) return;
    copyName(deviceName, name);
    copyName(objectName, name2);
}

// Deletes whatever is still listed without looking at reference counts, so managers must have
// released their controls by then: a later Release would reach a deleted object.
CMasterControlList::~CMasterControlList()
{
    // Taken out first, so that a control's destructor never finds itself here.
    while (CControl* control = removeAt(1)) delete control;
}

CControl* CMasterControlList::FindById(STag type) const
{
    CControlIter walk(*this);
    while (!walk.isDone()) {
        CControl* control = walk.next();
        if (control->GetId() == type) return control;
    }
    return nullptr;
}

int findControlWithBindingDown(const CControlList& controls, const CKey* key, CControl** control)
{
    CControlIter walk(controls);
    while (!walk.isDone()) {
        CControl* candidate = walk.next();
        // The first control in list order wins, and its own nonzero result is passed on rather
        // than a plain 1.
        if (int result = candidate->IsBindingDown(key)) {
            if (control) *control = candidate;
            return result;
        }
    }
    // Cleared on failure, so the caller is not left with the control of an earlier search.
    if (control) *control = nullptr;
    return 0;
}

int findControlWithKeyDown(const CControlList& controls, int32_t value, CControl** control)
{
    CControlIter walk(controls);
    while (!walk.isDone()) {
        CControl* candidate = walk.next();
        if (int result = candidate->IsKeyDown(value)) {
            if (control) *control = candidate;
            return result;
        }
    }
    if (control) *control = nullptr;
    return 0;
}

// Goes through the whole list without stopping, since one value can be held on the keyboard and on
// a joystick button together.
void clearKeyOnControls(const CControlList& controls, int32_t value)
{
    CControlIter walk(controls);
    while (!walk.isDone()) walk.next()->ClearKey(value);
}

void forwardHook1(const CControlList& controls)
{
    CControlIter walk(controls);
    while (!walk.isDone()) walk.next()->ForwardHook1();
}

void forwardHook2(const CControlList& controls)
{
    CControlIter walk(controls);
    while (!walk.isDone()) walk.next()->ForwardHook2();
}

int buttonCountOfControls(const CControlList& controls)
{
    int count = 0;
    CControlIter walk(controls);
    while (!walk.isDone()) count += walk.next()->GetButtonCount();
    return count;
}

int buttonStateOfControls(const CControlList& controls, int button)
{
    CControlIter walk(controls);
    while (!walk.isDone()) {
        const int state = walk.next()->GetButtonState(button);
        // Each control gets the same index; a state of 0 is an answer too and ends the walk.
        if (state != -1) return state;
    }
    return -1;
}

void buttonNameOfControls(const CControlList& controls, int button, char* name, char* name2)
{
    if (name) name[0] = '\0';
    if (name2) name2[0] = '\0';
    CControlIter walk(controls);
    while (!walk.isDone()) {
        // Fresh zeroed buffers for each control let the first byte show whether it supplied a
        // name, as GetButtonName returns nothing.
        char first[kButtonNameSize] = {};
        char second[kButtonNameSize] = {};
        walk.next()->GetButtonName(button, first, second);
        if (first[0] || second[0]) {
            if (name) std::memcpy(name, first, kButtonNameSize);
            if (name2) std::memcpy(name2, second, kButtonNameSize);
            return;
        }
    }
}

CControl* createControl(STag type)
{
    if (!gInstance) return nullptr;
    CStreamableObject* object = gInstance->CreateInstance('cont', type);
    // A null object casts to null and deleting null does nothing, so a failed creation needs no
    // test of its own.
    auto* control = dynamic_cast<CControl*>(object);
    // Something that is not a control under a control's tag is not kept.
    if (!control) delete object;
    return control;
}

void registerControlTypes()
{
    // The nothrow form gives null when memory runs out, instead of throwing from inside the
    // factory's call.
    setTypeCreator('cont', 'keyb', []() -> CStreamableObject* { return new (std::nothrow) CKeyboardControl(); });
    setTypeCreator('cont', 'joys', []() -> CStreamableObject* { return new (std::nothrow) CJoystickControl(); });
    setTypeCreator('cont', 'PFC ', []() -> CStreamableObject* { return new (std::nothrow) CPrecisionFlightControl(); });
}
