// The KAP 140 head's radio side: its mode texts, its state, and that it is
// no receiver the radio look-ups could take.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "avionics/radio/kap140_radio.h"
#include "foundation/text/vrk_str.h"

namespace {

// Runs a CBKKAP140Radio through its selections and checks the mode number against the text read
// through modeText. A second test toggles the state, checks the flags and type tag, and clones a
// changed head to see that its mode and state go along.
std::string modeText(const CBKKAP140Radio& head)
{
    // The preset text would show up in the comparison if GetModeText left its argument alone.
    VRKStr text("unchanged");
    head.GetModeText(text);
    return text.getText();
}

TEST(KAP140Radio, SelectionsGiveTheirModeTexts)
{
    struct Case {
        std::function<void(CBKKAP140Radio&)> select;
        int32_t mode;
        const char* text;
    };
    // The empty selection pins the starting mode, HDG; the last case shows that a later selection
    // replaces an earlier one.
    const Case cases[] = {
        {[](CBKKAP140Radio&) { }, 1, "HDG"},
        {[](CBKKAP140Radio& h) { h.SelectNAV(); }, 2, "NAV"},
        {[](CBKKAP140Radio& h) { h.SelectAPR(); }, 3, "APR"},
        {[](CBKKAP140Radio& h) { h.SelectREV(); }, 4, "REV"},
        {[](CBKKAP140Radio& h) { h.SelectREV(); h.SelectHDG(); }, 1, "HDG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBKKAP140Radio head;
        c.select(head);
        EXPECT_EQ(head.GetMode(), c.mode);
        EXPECT_EQ(modeText(head), c.text);
    }
}

TEST(KAP140Radio, StateTogglesAndCopiesGoAlong)
{
    CBKKAP140Radio head;
    EXPECT_EQ(head.GetState(), 0);
    head.ToggleState();
    EXPECT_EQ(head.GetState(), 1);
    head.ToggleState();
    EXPECT_EQ(head.GetState(), 0);
    EXPECT_EQ(head.GetFlags(), 0u);
    EXPECT_FALSE(head.IsReceiver());
    EXPECT_EQ(head.GetTypeTag(), STag('ka14'));
    head.SelectAPR();
    head.ToggleState();
    // The caller owns the clone, and the cast below confirms that it kept its concrete class.
    std::unique_ptr<CSubsystem> copy(head.Clone());
    auto* clone = dynamic_cast<CBKKAP140Radio*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMode(), CBKKAP140Radio::kModeAPR);
    EXPECT_EQ(clone->GetState(), 1);
}

} // namespace
