// Translated texts that are used as printf formats: a translation is taken
// only when it asks for the same arguments as the original.
#include <gtest/gtest.h>

#include "foundation/text/message_lookup.h"

namespace {

TEST(MessageFormat, TranslationIsUsedOnlyWithTheOriginalsConversions)
{
    const char* const english = "%d ft. height (%d ft. clearance)";
    struct Case {
        const char* translation;
        bool taken;
    };
    const Case cases[] = {
        {"%d ft. Hoehe (%d ft. Abstand)", true},
        // Flags, widths and precisions do not change the arguments.
        {"%5d ft. / %-3d ft. 100%%", true},
        {"%d ft. Hoehe", false},
        {"%s ft. Hoehe (%d ft.)", false},
        {"%d %d %d", false},
        {"%ld ft. (%d ft.)", false},
        {"%*d ft. (%d ft.)", false},
        {"%d ft. (%d ft.) %n", false},
        {"%d ft. (%d", true},
        {"%d ft. (%d ft.) %", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translation);
        setMessageTable({{english, c.translation}});
        EXPECT_STREQ(lookupFormat(english), c.taken ? c.translation : english);
    }
    setMessageTable({});
}

TEST(MessageFormat, WithoutTableOrEntryTheOriginalComesBack)
{
    const char* const text = "Star: %s";
    EXPECT_EQ(lookupFormat(text), text);
    setMessageTable({{"Other", "Autre"}});
    EXPECT_EQ(lookupFormat(text), text);
    setMessageTable({{text, "Etoile : %s"}});
    EXPECT_STREQ(lookupFormat(text), "Etoile : %s");
    setMessageTable({});
    EXPECT_EQ(lookupFormat(nullptr), nullptr);
}

} // namespace
