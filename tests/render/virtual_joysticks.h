#pragma once
// Virtual joysticks for the input tests: controllers SDL itself simulates,
// attached and moved by the test, seen by the engine as real devices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace joystick_test {

class VirtualJoysticks {
public:
    VirtualJoysticks() { mReady = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 && SDL_NumJoysticks() == 0; }
    ~VirtualJoysticks()
    {
        for (SDL_Joystick* joystick : mOpen) {
            if (joystick) SDL_JoystickClose(joystick);
        }
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualJoysticks(const VirtualJoysticks&) = delete;
    VirtualJoysticks& operator=(const VirtualJoysticks&) = delete;

    // False when SDL's joysticks cannot be had, or real ones are attached
    // (the tests count on the virtual ones alone).
    bool ready() const { return mReady; }

    // Attaches a device; its vendor number makes its identifier unique
    // unless one is given. Returns its enumeration index.
    int attach(int axes, int buttons, int hats, const std::string& name = "", int vendor = -1)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = static_cast<Uint16>(vendor >= 0 ? vendor : 0x1000 + static_cast<int>(mOpen.size()));
        desc.product_id = 0x0042;
        mNames.push_back(name.empty() ? "Stick " + std::to_string(mOpen.size() + 1) : name);
        desc.name = mNames.back().c_str();
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        mOpen.push_back(SDL_JoystickOpen(index));
        return index;
    }

    // Detaches the n-th attached device (its own handle is closed first).
    void detach(int n)
    {
        SDL_Joystick* joystick = mOpen[n];
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        mOpen[n] = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }

    void setAxis(int n, int axis, int value) { SDL_JoystickSetVirtualAxis(mOpen[n], axis, static_cast<Sint16>(value)); }
    void setButton(int n, int button, bool down) { SDL_JoystickSetVirtualButton(mOpen[n], button, down ? 1 : 0); }
    void setHat(int n, int hat, Uint8 value) { SDL_JoystickSetVirtualHat(mOpen[n], hat, value); }

private:
    bool mReady = false;
    std::vector<SDL_Joystick*> mOpen;
    std::vector<std::string> mNames;
};

}  // namespace joystick_test
