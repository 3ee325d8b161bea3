// The add-on window against a recording add-on (callbacks of this test put
// into an add-on record that never loaded a library): its pixel buffer, its
// drawing and the routing of the mouse between the add-on and the frame.
// And the flat message an add-on receives.
#include "window_test_support.h"

#include "../render/twod_test_support.h"
#include "foundation/objects/event_message.h"
#include "shell/addons/dll_file.h"
#include "shell/addons/dll_message.h"
#include "shell/addons/dll_window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using twod_test::TwoDFrame;
using window_test::CFakeWindowManager;

// The callbacks capture nothing, so what they log has to live outside the fixture. Entries keep
// the order of the calls.
std::vector<std::string> gSeen;
int32_t gAnswer = 1;  // what the mouse callbacks answer

// Builds one entry such as "draw 20 30", letting a test compare name, coordinates and order in a
// single vector comparison.
void record(const char* what, int32_t x, int32_t y)
{
    gSeen.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y));
}

// Connects a window to an add-on record whose callbacks only log. Tests call the window's handlers
// directly and read from gSeen what reached the add-on.
class DLLWindowTest : public window_test::WindowTest {
protected:
    // Away from the origin, so that window-relative and screen coordinates differ and a missing
    // subtraction shows in the log.
    static constexpr int32_t kX = 20;
    static constexpr int32_t kY = 30;

    void SetUp() override
    {
        WindowTest::SetUp();
        gSeen.clear();
        gAnswer = 1;
        mFrame = std::make_unique<TwoDFrame>(160, 120, 8, 5);
        // Whatever the constructor writes to stderr about the library is captured and dropped.
        testing::internal::CaptureStderr();
        mFile = std::make_unique<CDLLFile>("SYSTEM\\MODULES\\RECORDER.SO", false);
        testing::internal::GetCapturedStderr();
        // A reference into the file object, so the assignments below change the record the window
        // will use.
        SDLLModuleCallbacks& callbacks = mFile->GetCallbacks();
        callbacks.destroyInstance = [](SDLLObject*) { gSeen.push_back("destroy"); };
        callbacks.draw = [](SDLLObject*, SDLLPixelBuffer* buffer) { record("draw", buffer->x, buffer->y); };
        callbacks.mouseDown = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t) {
            record("down", x, y);
            return gAnswer;
        };
        callbacks.mouseDrag = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t) {
            record("drag", x, y);
            return gAnswer;
        };
        callbacks.mouseUp = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t) {
            record("up", x, y);
            return gAnswer;
        };
        callbacks.mouseMove = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y) {
            record("move", x, y);
            return gAnswer;
        };
        mWindow = std::make_unique<CDLLWindow>(&mInstance, mFile.get());
        // Links the instance back to its window; destroying the window has to clear this pointer
        // again.
        mInstance.wrapper = static_cast<CEventHandler*>(mWindow.get());
        mWindow->PlaceAt(kX, kY);
        mWindow->SetWindowSize(80, 50);
    }
    void TearDown() override
    {
        // The window goes first because its destruction calls the add-on's destroy callback, which
        // is held by the file object. The rest follows in the reverse order of SetUp.
        mWindow.reset();
        mFile.reset();
        mFrame.reset();
        WindowTest::TearDown();
    }

    // Supplies the clock used to tell double clicks apart and collects the cursors that windows
    // ask for.
    CFakeWindowManager mManager;
    std::unique_ptr<TwoDFrame> mFrame;
    std::unique_ptr<CDLLFile> mFile;
    SDLLObject mInstance{};
    std::unique_ptr<CDLLWindow> mWindow;
};

TEST_F(DLLWindowTest, TheBufferRowsAreTheWidthRoundedUpToFour)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t pitch;
        bool pixels;
    };
    // Width 5 gives rows of 8 bytes, 8 stays 8 and 1 becomes 4. An empty or negative width gives
    // pitch 0, while 6 x 0 still has pitch 8 but no pixels because it has no rows. The width and
    // height are kept as given, even -3.
    const Case cases[] = {{5, 3, 8, true}, {8, 3, 8, true}, {1, 1, 4, true}, {0, 4, 0, false}, {6, 0, 8, false},
                          {-3, 2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        gSeen.clear();
        mWindow->SetWindowSize(c.width, c.height);
        const SDLLPixelBuffer& buffer = mWindow->GetBuffer();
        EXPECT_EQ(buffer.width, c.width);
        EXPECT_EQ(buffer.height, c.height);
        EXPECT_EQ(buffer.pitch, c.pitch);
        EXPECT_EQ(buffer.pixels != nullptr, c.pixels);
        // For 5 x 3 this is byte 8 * 3 - 1 = 23, in the padding of the last row, so the block must
        // hold full rows and not just the visible width.
        if (c.pixels) buffer.pixels[c.pitch * c.height - 1] = 0xFF;  // the last pixel is inside the block
        // Without pixels the add-on is not asked to draw.
        mWindow->DrawWindow();
        EXPECT_EQ(gSeen, c.pixels ? std::vector<std::string>{"draw 20 30"} : std::vector<std::string>{});
    }
}

TEST_F(DLLWindowTest, DrawingHandsTheWindowsPositionToTheAddOn)
{
    // The buffer carries the position, so moving the window must update it before the next draw.
    mWindow->PlaceAt(33, 44);
    mWindow->DrawWindow();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"draw 33 44"}));
}

TEST_F(DLLWindowTest, AClientPressTheAddOnTakesMakesTheWindowTheMouseOwner)
{
    struct Case {
        int32_t answer;
        bool owner;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.answer);
        gSeen.clear();
        gAnswer = c.answer;
        // Presses far apart: not a double click.
        mManager.time += 100000;
        CEventHandler* handler = nullptr;
        // The add-on's answer is passed back unchanged. Only a non-zero one puts the window in
        // handler; after 0 it stays null, which the next check counts on.
        EXPECT_EQ(mWindow->OnMouseDown(kX + 40, kY + 25, 1, handler), c.answer);
        EXPECT_EQ(handler == mWindow.get(), c.owner);
        EXPECT_FALSE(mWindow->IsFrameDrag());
        // Drag and release go to the add-on, relative to the window.
        mWindow->OnMouseDrag(kX + 41, kY + 26, 1);
        mWindow->OnMouseUp(kX + 42, kY + 27, 1);
        // The log is the same for both answers: the frame holds no drag, so the drag and release
        // reach the add-on even after it declined the press. A press at screen 60,55 minus the
        // window's 20,30 is logged as 40 25.
        EXPECT_EQ(gSeen, (std::vector<std::string>{"down 40 25", "drag 41 26", "up 42 27"}));
    }
}

TEST_F(DLLWindowTest, AFramePressBelongsToTheFloatingWindowUntilTheRelease)
{
    CEventHandler* handler = nullptr;
    // The title band.
    EXPECT_EQ(mWindow->OnMouseDown(kX + 2, kY + 2, 1, handler), 1);
    EXPECT_EQ(handler, mWindow.get());
    // This state decides the routing: while it holds, drags and the release bypass the add-on.
    EXPECT_TRUE(mWindow->IsFrameDrag());
    mWindow->OnMouseDrag(kX + 10, kY + 3, 1);
    // The release goes to the floating window, which answers the zone.
    EXPECT_EQ(mWindow->OnMouseUp(kX + 2, kY + 2, 1), CFloatingWindow::kZoneTitle);
    EXPECT_FALSE(mWindow->IsFrameDrag());
    // Press, drag and release all stayed with the floating window, so no callback ran.
    EXPECT_TRUE(gSeen.empty());
    // The next drag is the add-on's again.
    mWindow->OnMouseDrag(kX + 40, kY + 25, 1);
    // The coordinates also show that the window is still at its first position after the frame
    // drag, since they are measured from it.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"drag 40 25"}));
}

TEST_F(DLLWindowTest, AMoveTheAddOnLeavesReachesTheFloatingWindow)
{
    // The manager is handed a plain pointer, so the window is removed again at the end of the
    // test, before TearDown destroys it.
    mManager.Add(mWindow.get(), false, true);
    for (int32_t answer : {1, 0}) {
        SCOPED_TRACE(answer);
        gAnswer = answer;
        mManager.cursors.clear();
        // Over the title band an active floating window asks for its move cursor.
        mWindow->OnMouseMove(kX + 2, kY + 2);
        // Answer 1 means the add-on took the move and no cursor is asked for; answer 0 passes it
        // on, which gives exactly one request.
        EXPECT_EQ(mManager.cursors.size(), answer ? 0u : 1u);
    }
    mManager.Remove(mWindow.get(), false);
}

TEST_F(DLLWindowTest, TheAddOnsHitTestComesFirst)
{
    // With no hitTest callback set, the floating window decides alone.
    EXPECT_EQ(mWindow->HitTest(kX + 40, kY + 25), CFloatingWindow::kZoneClient);
    // A result of 0 means no opinion. The point 40,25 is claimed as title, while 41,25 returns 0
    // and falls back to the floating window's client zone. The callback takes effect although the
    // window already exists.
    mFile->GetCallbacks().hitTest = [](SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y) {
        return x == 40 && y == 25 ? CFloatingWindow::kZoneTitle : 0;
    };
    EXPECT_EQ(mWindow->HitTest(kX + 40, kY + 25), CFloatingWindow::kZoneTitle);
    EXPECT_EQ(mWindow->HitTest(kX + 41, kY + 25), CFloatingWindow::kZoneClient);
}

TEST_F(DLLWindowTest, TheWindowTellsTheAddOnWhenItGoes)
{
    // TearDown's own reset then finds an empty pointer and does nothing. The instance belongs to
    // the fixture, so it can still be examined here.
    mWindow.reset();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(mInstance.wrapper, nullptr);
}

TEST(DLLMessage, TheValueTakesTheWidthOfItsType)
{
    int32_t cell = 0;
    // The "iptr" row compares the bytes of the pointer itself, not of the integer it points to,
    // and so needs a variable holding that pointer.
    int32_t* pointer = &cell;
    const char letter = '\x7f';
    const int32_t number = -2;
    const double real = -1.0 / 3.0;
    struct Case {
        const char* type;
        // Takes the cell's address because a lambda converted to a plain function pointer can't
        // capture it; only the "iptr" row uses it.
        void (*set)(EventMessage&, int32_t*);
        const void* bytes;  // what the value starts with
        size_t width;
    };
    const Case cases[] = {
        {"char", [](EventMessage& m, int32_t*) { m.SetChar('\x7f'); }, &letter, 1},
        {"int ", [](EventMessage& m, int32_t*) { m.SetInt(-2); }, &number, 4},
        {"real", [](EventMessage& m, int32_t*) { m.SetReal(-1.0 / 3.0); }, &real, 8},
        {"iptr", [](EventMessage& m, int32_t* p) { m.SetIntPtr(p); }, &pointer, sizeof(void*)},
        {"stri", [](EventMessage& m, int32_t*) { m.SetString(nullptr); }, nullptr, 0},
    };
    CEventHandler sender;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EventMessage message(&sender);
        c.set(message, &cell);
        message.SetId(7);
        message.SetGroup(9);
        message.SetResult(3);
        // Sender and receiver are both set, so the null pointers expected below show that handler
        // addresses are not handed to the add-on.
        message.SetReceiver(&sender);
        for (int field = 0; field < EventMessage::kUserFields; ++field) message.SetUser(field, 100 + field);
        SDLLMessage flat;
        // Filling with 0xAB exposes any byte that flattening leaves unwritten. The char row, for
        // example, expects 0x7F followed by seven zero bytes.
        std::memset(&flat, 0xAB, sizeof flat);
        flattenMessage(message, flat);
        EXPECT_EQ(flat.id, 7);
        EXPECT_EQ(flat.group, 9);
        EXPECT_EQ(flat.result, 3);
        EXPECT_EQ(flat.dataType, message.GetDataType());
        EXPECT_EQ(flat.sender, nullptr);
        EXPECT_EQ(flat.receiver, nullptr);
        unsigned char expected[8] = {};
        // The string row has no bytes to compare and a null pointer, which must not be passed to
        // memcpy even for zero bytes; its expected value stays all zeros.
        if (c.width) std::memcpy(expected, c.bytes, c.width);
        unsigned char value[8];
        // Copies the raw bytes by offset, so the comparison doesn't depend on the type the field
        // is declared with.
        std::memcpy(value, reinterpret_cast<const unsigned char*>(&flat) + offsetof(SDLLMessage, value), 8);
        EXPECT_EQ(std::memcmp(value, expected, 8), 0);
        // Each field has a different number, so swapped or shifted fields are noticed.
        for (int field = 0; field < EventMessage::kUserFields; ++field) EXPECT_EQ(flat.user[field], 100 + field);
    }
}

} // namespace
