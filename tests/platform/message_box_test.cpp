// What a message box shows: a box asked for without a caption carries the
// window system's own, "Error"; any other keeps the one it was given.
#include "platform/message_box.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, ABoxWithoutACaptionIsCaptionedError)
{
    platform::CMessageBoxBackend& previous = platform::messageBoxBackend();
    platform::CHeadlessMessageBoxes boxes;
    boxes.setEcho(false);
    platform::setMessageBoxBackend(&boxes);
    struct Case {
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {{"", "Error"}, {"Error", "Error"}, {"Notice", "Notice"}, {" ", " "}};
    for (const Case& c : cases) {
        platform::showMessageBox(c.caption, "text", platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None,
                                 false);
        platform::SMessageBoxRequest request;
        request.caption = c.caption;
        platform::showMessageBox(request);
        EXPECT_EQ(request.caption, c.shown);
    }
    platform::setMessageBoxBackend(&previous);
    ASSERT_EQ(boxes.shown().size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes.shown()[2 * i].caption, cases[i].shown) << '"' << cases[i].caption << '"';
        EXPECT_EQ(boxes.shown()[2 * i + 1].caption, cases[i].shown);
    }
}

}  // namespace
