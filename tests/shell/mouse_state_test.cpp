// The mouse state the editors' views read, copied from the active device.
#include <gtest/gtest.h>

#include "shell/controls/mouse_state.h"
#include "shell/devices/mouse_device.h"

namespace {

// Hands back what SetPosition() and SetButtonState() stored in the base class, so no window or
// event queue is needed.
class CTestMouse : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = mX;
        *y = mY;
        *buttons = mButtons;
    }
};

TEST(MouseState, CopiedFromTheActiveDevice)
{
    // Put back at the end, because the test device is a local and the global would otherwise point
    // at a dead object.
    CMouseInputDevice* saved = gMouseInputDevice;
    gMouseState = SMouseState{7, 8, 4};
    gMouseInputDevice = nullptr;
    updateMouseState();  // no device: what a test set stays
    EXPECT_EQ(gMouseState.x, 7);
    EXPECT_EQ(gMouseState.buttons, 4u);

    CTestMouse mouse;
    gMouseInputDevice = &mouse;
    mouse.SetPosition(120, 45);
    mouse.SetButtonState(1, 1);
    updateMouseState();
    EXPECT_EQ(gMouseState.x, 120);
    EXPECT_EQ(gMouseState.y, 45);
    EXPECT_EQ(gMouseState.buttons, 1u);
    // The state is a copy: the release shows only after another update.
    mouse.SetButtonState(1, 0);
    updateMouseState();
    EXPECT_EQ(gMouseState.buttons, 0u);
    gMouseInputDevice = saved;
}

}  // namespace
