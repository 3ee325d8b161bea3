/*
 * Checks the audit list of an archive through whole mounts: each archive test builds the bytes
 * with the test helpers, writes them into the scratch folder, mounts them in a CKegFile and puts a
 * CAuditTrailModel on top. The user and file filters decide which records stay visible, and row()
 * turns a visible record into display texts. The archive is declared before its model, so it
 * outlives it. Date texts depend on the UTC zone that the fixture sets.
 */
#include "casklook/audit_model.h"

#include "casklook_test_util.h"

using casklook::CAuditTrailModel;
using casklook::CKegFile;

namespace {

class AuditModelTest : public casktest::CasklookTest {};

// Joins user and file of each row as "user:file", so one comparison checks both content and order.
// The index runs over the visible rows, not over all records.
std::vector<std::string> shownFiles(const CAuditTrailModel& model)
{
    std::vector<std::string> files;
    for (int i = 0; i < model.visibleCount(); ++i) files.push_back(model.row(i).user + ":" + model.row(i).file);
    return files;
}

}  // namespace

TEST_F(AuditModelTest, FiltersByUserAndFileKeepingFileOrder)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("", {{"ART\\X.PCX", "x"}},
                                                   {{"jane", 1, 0, "ART\\X.PCX"},
                                                    {"bob", 2, 1, "ART\\Y.PCX"},
                                                    {"John", 3, 2, "README.TXT"},
                                                    {"joe", 4, 2, "models\\a.pcx"},
                                                    {"ajax", 5, 0, "B.PCX"}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    CAuditTrailModel model(archive);
    EXPECT_EQ(model.recordCount(), 5);
    EXPECT_EQ(model.userFilter(), "*");
    EXPECT_EQ(model.fileFilter(), "*");
    EXPECT_EQ(model.visibleCount(), 5);
    // Matching ignores case and covers the whole text: "J*" takes jane, John and joe but not ajax,
    // whose j is not at the start. "*.PCX" then drops John's README.TXT and keeps joe's a.pcx.
    model.setUserFilter("J*");
    model.setFileFilter("*.PCX");
    EXPECT_EQ(shownFiles(model), (std::vector<std::string>{"jane:ART\\X.PCX", "joe:models\\a.pcx"}));
    // An empty filter matches nothing; only "*" lets every record through.
    model.setUserFilter("");
    EXPECT_EQ(model.visibleCount(), 0);
}

TEST_F(AuditModelTest, ShowsTheRowTexts)
{
    kegtest::writeFile("a.keg", casktest::makeKeg2("", {{"A", "a"}},
                                                   {{"ann", 1234567890, 0, "A"},
                                                    {"ben", 1000000000, 1, "B"},
                                                    {"cy", 0, 2, "C"},
                                                    {std::string(32, 'U'), 0, 7, std::string(272, 'F')}}));
    CKegFile archive;
    ASSERT_TRUE(archive.mount("a.keg"));
    CAuditTrailModel model(archive);
    // Asserted rather than expected, because the loop below reads rows 0 to 3.
    ASSERT_EQ(model.visibleCount(), 4);
    struct Row {
        std::string date, user, action, file;
    };
    const Row expected[] = {{"02/13/09 11:31:30 PM", "ann", "Add", "A"},
                            {"09/09/01 01:46:40 AM", "ben", "Remove", "B"},
                            {"01/01/70 12:00:00 AM", "cy", "Change", "C"},
                            // Texts that fill their fields end there.
                            {"01/01/70 12:00:00 AM", std::string(32, 'U'), "???", std::string(272, 'F')}};
    for (int i = 0; i < 4; ++i) {
        casklook::SAuditRow row = model.row(i);
        EXPECT_EQ(row.date, expected[i].date);
        EXPECT_EQ(row.user, expected[i].user);
        EXPECT_EQ(row.action, expected[i].action);
        EXPECT_EQ(row.file, expected[i].file);
    }
}

TEST_F(AuditModelTest, ArchivesWithoutAuditRecordsShowAnEmptyList)
{
    kegtest::writeFile("a.keg", casktest::makeKegWithCrc("", {{"A.TXT", "a"}}));
    kegtest::writeFile("a.kgx", kegtest::makeKgx("", {{"A.TXT", "a"}}));
    for (const char* name : {"a.keg", "a.kgx"}) {
        CKegFile archive;
        ASSERT_TRUE(archive.mount(name));
        EXPECT_EQ(CAuditTrailModel(archive).visibleCount(), 0) << name;
    }
    // A CKegFile that was never mounted must also give a usable, empty model.
    CKegFile empty;
    EXPECT_EQ(CAuditTrailModel(empty).visibleCount(), 0);
}
