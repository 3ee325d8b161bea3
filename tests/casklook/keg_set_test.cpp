/*
 * Checks a set of mounted archives that is searched as one. Two archives share a member name but
 * hold it with different sizes, so a name and size show which one answered. The tests cover search
 * order, unmounting by path, reading changed archives again, and the limit on their number.
 * Failures to mount or remount are fatal and leave one message box each.
 */
#include "casklook/keg_set.h"

#include "casklook/file_info.h"
#include "casklook_test_util.h"

#include <filesystem>

using casklook::CKegSet;
using casklook::KegFileInfo;

namespace {

class KegSetTest : public casktest::CasklookTest {
protected:
    void SetUp() override
    {
        CasklookTest::SetUp();
        kegtest::writeFile("one.keg", casktest::makeKeg2("", {{"SHARED.TXT", "one"}, {"ONE.TXT", "1"}}));
        kegtest::writeFile("sub/two.keg", casktest::makeKeg2("", {{"shared.txt", "two!"}}));
    }

    std::string holderOf(CKegSet& set, const std::string& name)
    {
        KegFileInfo info;
        if (!set.findFile(name, info)) return "<none>";
        return std::filesystem::path(info.path).filename().string() + ":" + std::to_string(info.size);
    }
};

}  // namespace

TEST_F(KegSetTest, SearchesInMountOrderAndUnmountsByTheResolvedPath)
{
    CKegSet set;
    set.mount("one.keg");
    set.mount("sub/two.keg");
    // Mounting the same file again is not merged with the first mount: it takes a third place in
    // the set.
    set.mount("ONE.KEG");
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(holderOf(set, "Shared.Txt"), "one.keg:3");
    EXPECT_EQ(holderOf(set, "one.txt"), "one.keg:1");
    EXPECT_EQ(holderOf(set, "two.txt"), "<none>");

    set.unmount("missing.keg");
    EXPECT_EQ(set.count(), 3);
    // Both archives mounted from one.keg go, whatever spelling mounted them.
    set.unmount("./sub/../One.keg");
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(holderOf(set, "SHARED.TXT"), "two.keg:4");
    EXPECT_EQ(holderOf(set, "ONE.TXT"), "<none>");
}

TEST_F(KegSetTest, RemountsEveryArchiveFromItsPath)
{
    CKegSet set;
    set.mount("one.keg");
    // The directory was read at mounting, so the set goes on reporting 3 bytes until remountAll
    // reads the new one with 7.
    kegtest::writeFile("one.keg", casktest::makeKeg2("", {{"SHARED.TXT", "changed"}}));
    EXPECT_EQ(holderOf(set, "SHARED.TXT"), "one.keg:3");
    set.remountAll();
    EXPECT_EQ(holderOf(set, "SHARED.TXT"), "one.keg:7");
    std::filesystem::remove("one.keg");
    EXPECT_EQ(casktest::exitCodeOf([&] { set.remountAll(); }), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Can't re-mount " + path("one.keg")});
}

TEST_F(KegSetTest, TheHundredAndFirstArchiveAndAFailedMountAreFatal)
{
    CKegSet set;
    for (int i = 0; i < casklook::kMaxKegFiles; ++i) set.mount("one.keg");
    EXPECT_EQ(set.count(), 100);
    // The refused mount must leave the count at 100, so the limit applies before the archive is
    // added.
    EXPECT_EQ(casktest::exitCodeOf([&] { set.mount("sub/two.keg"); }), 1);
    EXPECT_EQ(set.count(), 100);

    CKegSet other;
    EXPECT_EQ(casktest::exitCodeOf([&] { other.mount("nothing.keg"); }), 1);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Too many .KEG files at once!", "Can't mount nothing.keg"}));
}
