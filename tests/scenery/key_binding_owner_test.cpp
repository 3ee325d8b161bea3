// Key bindings owned by a world object or a camera, whose event-handler part
// is not their first base: the handler, one of the owner's own members, runs
// on the whole object with the binding's key and argument, or with a
// control's value; a binding without a handler goes to the key handler.
#include <gtest/gtest.h>

#include "foundation/objects/event_message.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"

namespace {

template <class Base> struct SBound : Base {
    int Handle(CKey* key, int32_t value)
    {
        self = this;
        seenKey = key;
        seenValue = value;
        return 7;
    }
    int HandleKey(int32_t code) override
    {
        keyCode = code;
        return 5;
    }
    SBound* self = nullptr;
    CKey* seenKey = nullptr;
    int32_t seenValue = 0;
    int32_t keyCode = -1;
};

struct SBoundCamera : SBound<CCamera> {
    bool IsInterior() const override { return false; }
};

template <class T> class KeyBindingOwnerTest : public ::testing::Test {};
using Owners = ::testing::Types<SBound<CWorldObject>, SBound<CModelObject>, SBoundCamera>;
TYPED_TEST_SUITE(KeyBindingOwnerTest, Owners);

TYPED_TEST(KeyBindingOwnerTest, TheHandlerRunsOnTheWholeOwner)
{
    TypeParam owner;
    CEventHandler* handler = &owner;
    // Not the first base: the handler part lies inside the object.
    ASSERT_NE(static_cast<void*>(handler), static_cast<void*>(&owner));
    CKey* key = reinterpret_cast<CKey*>(&owner);  // only compared, never used
    CControlEvent binding{key, 0, handler, 42, 0, 0, bindingHandler<&TypeParam::Handle>};
    EXPECT_EQ(handler->InvokeBinding(binding), 7);
    EXPECT_EQ(owner.self, &owner);
    EXPECT_EQ(owner.seenKey, key);
    EXPECT_EQ(owner.seenValue, 42);
    EXPECT_EQ(handler->InvokeBindingValue(binding, -3), 7);
    EXPECT_EQ(owner.seenValue, -3);

    // Without a handler the key handler answers (the key's code is 0 until
    // the key bindings install their reader).
    CControlEvent plain{nullptr, 0, handler, 0, 0, 0, nullptr};
    EXPECT_EQ(handler->InvokeBindingValue(plain, 9), 5);
    EXPECT_EQ(owner.keyCode, 0);
}

}  // namespace
