#pragma once
// The control layer as the engine sets it up: the key manager with the
// built-in keys, the master control list, the control event manager with
// its keyboard and joystick controls; owners that record their calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/controls.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"

namespace control_test {

// One call of a handler: who, which function, which argument.
struct SCall {
    std::string owner;
    uint32_t function;
    int32_t argument;
    bool operator==(const SCall& other) const = default;
};

inline std::vector<SCall> gCalls;

class CRecordingOwner : public CEventHandler {
public:
    explicit CRecordingOwner(const char* name) : mName(name) { }
    int OnBinding(CKey* key, int32_t argument)
    {
        gCalls.push_back({mName, key ? key->GetId().getCode() : 0u, argument});
        return 1;
    }
    int HandleKey(int32_t code) override
    {
        gCalls.push_back({mName, 'code', code});
        return 1;
    }
    static CBindingHandler handler() { return bindingHandler<&CRecordingOwner::OnBinding>; }

    std::string mName;
};

class ControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(gKeyState, 0, sizeof gKeyState);
        gKeyManager.BuildDefaults();
        // The situation's factory, through which controls are made.
        gInstance = new CZavInstance();
        gMasterControlList = new CMasterControlList();
        gControlEventManager = new CControlEventManager();
        gControlEventManager->SetUpDevices();
        gControlEventManager->EnableGroups(kGroupFlight);
        gCalls.clear();
    }

    void TearDown() override
    {
        delete gControlEventManager;
        gControlEventManager = nullptr;
        delete gMasterControlList;
        gMasterControlList = nullptr;
        delete gInstance;
        gInstance = nullptr;
        std::memset(gKeyState, 0, sizeof gKeyState);
        gCalls.clear();
    }

    // Only these keys down.
    static void press(const std::vector<int>& keys)
    {
        std::memset(gKeyState, 0, sizeof gKeyState);
        for (int key : keys) gKeyState[key] = 1;
    }

    // A fresh frame's first pass.
    static void frame()
    {
        gControlEventManager->SetPassCounter(0);
        gControlEventManager->Dispatch();
    }
};

} // namespace control_test
