/*
 * Checks which archives the start-up mounts and in what order, and how files are searched for on
 * disk and inside archives. The tests build small archives and ini files in a scratch folder,
 * mount them, and compare the volume names or file names found, order included. The hooks for
 * error reports and scenery loading are global, so a test that sets them clears them again before
 * it ends.
 */
#include "foundation/archives/system_archives.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/containers/ds_pointer_array.h"
#include "foundation/text/string_list.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "keg_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using kegtest::Member;

namespace {

// Relative names such as system/ui.kgx lie in the scratch folder, whose full path is mFolder.
class SystemArchivesTest : public kegtest::ScratchFolder {};

// An archive whose volume name is its label and which holds WHO.TXT naming it.
void writeArchive(const std::string& path, const std::string& label, std::vector<Member> members = {})
{
    // WHO.TXT goes in first but is then sorted by name among the other members, so callers may
    // list theirs in any order.
    members.insert(members.begin(), Member{"WHO.TXT", label});
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    // The ending of the path picks the archive format: .keg in either of these two spellings gives
    // a KEG, anything else a KGX.
    if (path.ends_with(".keg") || path.ends_with(".KEG"))
        kegtest::writeFile(path, kegtest::makeKeg(label, members));
    else
        kegtest::writeFile(path, kegtest::makeKgx(label, members));
}

std::string mountedVolumes(const CKegManager& keg)
{
    std::string order;
    // Archives are numbered from 0 in mounting order, unlike the strings of a StringList, which
    // start at 1.
    for (size_t i = 0; i < keg.getArchiveCount(); ++i)
        order += std::string(order.empty() ? "" : " ") + keg.getArchive(i)->getVolumeName();
    return order;
}

std::vector<std::string> names(const StringList& list)
{
    std::vector<std::string> out;
    for (int i = 1; i <= list.count(); ++i) out.push_back(list.at(i)->getText());
    return out;
}

std::string memberText(const char* folder, const char* name)
{
    // kegOpen is given no manager, yet it finds the members of the archives a test has mounted.
    FILE* file = kegOpen(folder, name, "rb");
    if (file == nullptr) return "<null>";
    std::string text = kegtest::readAll(file, 64);
    kegClose(file);
    // Keeps the text before the first NUL. Without a NUL, find gives npos and substr returns the
    // whole text.
    return text.substr(0, text.find('\0'));
}

// The minimum of an installation: the UI archive.
void writeUI()
{
    writeArchive("system/ui.kgx", "UI", {{"ART\\VGA.ACT", "ui palette"}});
}

}  // namespace

TEST_F(SystemArchivesTest, MountsInTheStartUpOrder)
{
    // The list mixes line ends, a blank line, names with and without an extension, and one archive
    // that does not exist. The blank line and the missing archive must neither stop the start-up
    // nor add a volume.
    kegtest::writeFile("system/override.ini", "over\\first\r\n\r\nover\\second.kgx\nover\\missing\n");
    writeArchive("over/first.kgx", "OVERRIDE1", {{"ART\\VGA.ACT", "override palette"}});
    writeArchive("over/second.keg", "OVERRIDE2");
    // The files are created in an order other than the expected one, so the result cannot come
    // from the order of creation.
    writeArchive("system/zav2k.kgx", "ZAV2K");
    writeArchive("system/patch101.kgx", "PATCH101");
    writeArchive("system/startup.kgx", "STARTUP");
    writeUI();
    writeArchive("system/uipatch.keg", "UIPATCH");
    writeArchive("system/wtiles.kgx", "WTILES");
    writeArchive("system/airport.kgx", "AIRPORT");
    writeArchive("Aircraft/C172/c172.kgx", "C172");
    writeArchive("Aircraft/b737.KGX", "B737");
    writeArchive("MAPS/charts.kgx", "CHARTS");
    writeArchive("taxiways/ksea.kgx", "KSEA");
    kegtest::writeFile("system/keg.ini", "addons\\extra\n");
    writeArchive("addons/extra.kgx", "EXTRA");
    // The last line has no line end and must still be taken as a name.
    kegtest::writeFile("system/scenery.ini", "addons\\scenery");
    writeArchive("addons/scenery.kgx", "SCENERY");

    CFlightKeg keg;
    keg.mountSystemArchivesIfNone();
    // Overrides come first, then the archives of the system folder, then those found in the
    // aircraft, maps and taxiways folders, and last the ones named in keg.ini and scenery.ini.
    EXPECT_EQ(mountedVolumes(keg),
              "OVERRIDE1 OVERRIDE2 PATCH101 ZAV2K STARTUP UIPATCH UI AIRPORT WTILES B737 C172 CHARTS "
              "KSEA EXTRA SCENERY");
    // The override archive hides the UI archive's copy.
    EXPECT_EQ(memberText("art", "vga.act"), "override palette");

    // Mounting again changes nothing once archives are mounted.
    keg.mountSystemArchivesIfNone();
    EXPECT_EQ(keg.getArchiveCount(), 15u);
}

TEST_F(SystemArchivesTest, AMissingUIArchiveEndsTheStartUp)
{
    writeArchive("system/startup.kgx", "STARTUP");
    CFlightKeg keg;
    try {
        keg.mountSystemArchives();
        FAIL() << "expected the missing UI archive to throw";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(),
                     "A required .KGX file (UI.KGX) could not be found. Please re-install ZAV! from the "
                     "original CD's.");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(e.getFile(), "core/kegmain");
    }
    // STARTUP comes before UI in the order, so it was mounted before the throw and stays mounted
    // after it.
    EXPECT_EQ(mountedVolumes(keg), "STARTUP");
}

// Damaged archives found at start-up are reported once each and skipped;
// every good archive around them is still mounted.
TEST_F(SystemArchivesTest, ADamagedArchiveIsReportedAndTheStartUpGoesOn)
{
    writeUI();
    writeArchive("aircraft/c172.kgx", "C172");
    // Two kinds of damage: an empty file found by the folder search, and below an archive cut
    // after 100 bytes and named in keg.ini.
    kegtest::writeFile("aircraft/broken.kgx", "");
    writeArchive("maps/charts.kgx", "CHARTS");
    const std::string good = kegtest::makeKgx("CUT", {{"A.TXT", "some member data"}});
    kegtest::writeFile("addons/cut.kgx", good.substr(0, 100));
    writeArchive("addons/extra.kgx", "EXTRA");
    kegtest::writeFile("system/keg.ini", "addons\\cut\naddons\\extra\n");

    std::vector<std::string> reports;
    // The hook is global and holds a reference to a local vector, so it is cleared before the
    // checks that can leave the test early.
    setWinExceptionReportHook([&reports](VRK_WinException& e) { reports.push_back(e.getMessage()); });
    CFlightKeg keg;
    EXPECT_NO_THROW(keg.mountSystemArchives());
    setWinExceptionReportHook({});
    EXPECT_EQ(mountedVolumes(keg), "UI C172 CHARTS EXTRA");
    // The aircraft folder is handled before keg.ini, so the report on BROKEN.KGX comes first.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].starts_with("Corrupt KEG file : AIRCRAFT\\BROKEN.KGX (")) << reports[0];
    EXPECT_TRUE(reports[1].starts_with("Corrupt KEG file : ADDONS\\CUT.KGX (")) << reports[1];
}

TEST_F(SystemArchivesTest, ADamagedUIArchiveEndsTheStartUpAsAMissingOneDoes)
{
    writeArchive("system/startup.kgx", "STARTUP");
    const std::string ui = kegtest::makeKgx("UI", {{"ART\\VGA.ACT", "ui palette"}});
    kegtest::writeFile("system/ui.kgx", ui.substr(0, 300));
    int reports = 0;
    setWinExceptionReportHook([&reports](VRK_WinException&) { ++reports; });
    CFlightKeg keg;
    try {
        keg.mountSystemArchives();
        // ADD_FAILURE lets the test run on, so the hook below is still cleared. FAIL would return
        // at once and leave the global hook with a reference to a dead counter.
        ADD_FAILURE() << "expected the damaged UI archive to throw";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(),
                     "A required .KGX file (UI.KGX) could not be found. Please re-install ZAV! from the "
                     "original CD's.");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(e.getFile(), "core/kegmain");
    }
    setWinExceptionReportHook({});
    // For the required archive the exception is the only message; the damage is not reported
    // through the hook as well.
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(mountedVolumes(keg), "STARTUP");
}

TEST_F(SystemArchivesTest, SystemIniReplacesTheBuiltInList)
{
    writeArchive("system/startup.kgx", "STARTUP");
    // An empty system.ini still counts as a list. It replaces the built-in one with nothing, so
    // the UI archive is no longer required.
    kegtest::writeFile("system/system.ini", "");
    {
        // The block ends this manager's life before the next one mounts archives.
        CFlightKeg keg;
        keg.mountSystemArchives();  // no UI archive, and no error
        EXPECT_EQ(keg.getArchiveCount(), 0u);
    }
    kegtest::writeFile("system/system.ini", "System\\Startup\r\n");
    CFlightKeg keg;
    keg.mountSystemArchives();
    EXPECT_EQ(mountedVolumes(keg), "STARTUP");
}

TEST_F(SystemArchivesTest, TheFirstCopyOfAVolumeWins)
{
    writeUI();
    writeArchive("aircraft/shared.kgx", "SHARED", {{"A.TXT", "aircraft copy"}});
    // The two files differ in path and content but share a volume name, and that name decides: the
    // maps copy is not mounted at all.
    writeArchive("maps/shared.kgx", "SHARED", {{"A.TXT", "maps copy"}});
    CFlightKeg keg;
    keg.mountSystemArchives();
    EXPECT_EQ(mountedVolumes(keg), "UI SHARED");
    // Index 1 follows UI at 0. The path is kept in upper case with backslashes, whatever the
    // spelling on disk.
    EXPECT_STREQ(keg.getArchive(1)->getPath(), "AIRCRAFT\\SHARED.KGX");
    EXPECT_EQ(memberText("", "a.txt"), "aircraft copy");
}

TEST_F(SystemArchivesTest, SearchRootsComeFromTheSettingAndAreEmptyByDefault)
{
    StringList roots(false);
    EXPECT_EQ(FindDriveRoots(roots), 0);
    EXPECT_EQ(roots.count(), 0);

    // The value has blanks round the names and empty entries between semicolons. Blanks are
    // trimmed and empty entries dropped, which leaves two roots.
    kegtest::writeFile("system/zav.ini",
                       "[Archives]\r\nsearchRoots= cdrom ; " + (mFolder / "usb").string() + "/ ;;\r\n");
    EXPECT_EQ(FindDriveRoots(roots), 2);
    // A root without a closing separator gets a backslash; one that already ends in a slash is
    // left as it is.
    EXPECT_EQ(names(roots), (std::vector<std::string>{"cdrom\\", (mFolder / "usb").string() + "/"}));

    writeUI();
    writeArchive("cdrom/AIRCRAFT/C172/C172.KGX", "CD C172");
    writeArchive("usb/taxiways/kbfi.kgx", "USB KBFI");
    writeArchive("usb/maps/m.kgx", "USB MAPS");
    CFlightKeg keg;
    keg.mountSystemArchives();
    // KBFI is written before MAPS, yet the maps folder is mounted before taxiways, as it is
    // without search roots.
    EXPECT_EQ(mountedVolumes(keg), "UI CD C172 USB MAPS USB KBFI");
}

TEST_F(SystemArchivesTest, FindsFilesByExtensionOnDiskAndInArchives)
{
    kegtest::writeFile("Aircraft/c172.kgx", "");
    // No dot here: for a three-letter extension a name that merely ends in those letters is found
    // too. Two-letter extensions are stricter, as the next test shows.
    kegtest::writeFile("Aircraft/OLDKGX", "");
    kegtest::writeFile("Aircraft/notes.txt", "");
    kegtest::writeFile("Aircraft/Sub/Deep/b737.Kgx", "");
    kegtest::writeFile("maps/other.kgx", "");
    // C172.KGX is also on disk and must be listed once. The member under MAPS lies outside the
    // searched folder.
    writeArchive("a.kgx", "A", {{"AIRCRAFT\\C172.KGX", ""}, {"AIRCRAFT\\ZED.KGX", ""}, {"MAPS\\M.KGX", ""}});
    CKegManager keg;
    ASSERT_TRUE(keg.mount("a", false));

    StringList list(false);
    list.add(new VRKStr("aircraft\\zed.kgx"));  // the caller's entries are kept and merged
    FindFilesByExtension("aircraft", "kgx", list, true, nullptr);
    // The result is in upper case, sorted and free of duplicates. The caller's zed.kgx and the
    // archive's ZED.KGX have become one entry.
    EXPECT_EQ(names(list), (std::vector<std::string>{"AIRCRAFT\\C172.KGX", "AIRCRAFT\\OLDKGX",
                                                     "AIRCRAFT\\SUB\\DEEP\\B737.KGX", "AIRCRAFT\\ZED.KGX"}));

    StringList diskOnly(false);
    FindFilesByExtension("AIRCRAFT", "KGX", diskOnly, false, nullptr);
    // C172, OLDKGX and the B737 two folders down; ZED is only in the archive and so is left out.
    EXPECT_EQ(diskOnly.count(), 3);

    StringList rooted(false);
    // The last argument is a root put before the folder. It keeps its own slash, while the parts
    // added behind it are joined with backslashes.
    FindFilesByExtension("SUB", "KGX", rooted, false, "aircraft/");
    EXPECT_EQ(names(rooted), (std::vector<std::string>{"AIRCRAFT/SUB\\DEEP\\B737.KGX"}));

    StringList none(false);
    FindFilesByExtension("NOWHERE", "KGX", none, false, nullptr);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(SystemArchivesTest, ShortExtensionsAreTheTextAfterTheLastDotOnDiskAndInArchives)
{
    kegtest::writeFile("system/modules/a.so", "");
    kegtest::writeFile("system/modules/Deep/B.So", "");
    kegtest::writeFile("system/modules/ALSO", "");      // ends in SO, has no extension
    kegtest::writeFile("system/modules/c.so.1", "");    // the last dot decides
    kegtest::writeFile("system/modules/d.iso", "");
    writeArchive("m.kgx", "M", {{"SYSTEM\\MODULES\\E.SO", ""}, {"SYSTEM\\MODULES\\FALSO", ""}});
    CKegManager keg;
    ASSERT_TRUE(keg.mount("m", false));

    // The case of the extension asked for must not matter. ALSO and FALSO end in the letters but
    // have no dot, and the extension of d.iso is "iso", so none of them may appear.
    for (const char* extension : {"SO", "so"}) {
        StringList list(false);
        FindFilesByExtension("SYSTEM\\MODULES", extension, list, true, nullptr);
        EXPECT_EQ(names(list), (std::vector<std::string>{"SYSTEM\\MODULES\\A.SO", "SYSTEM\\MODULES\\DEEP\\B.SO",
                                                         "SYSTEM\\MODULES\\E.SO"}))
            << extension;
    }
}

TEST_F(SystemArchivesTest, FindsFilesMatchingAPatternInMatchingFolders)
{
    kegtest::writeFile("coast/a.gtp", "");
    kegtest::writeFile("coast/B.GTP", "");
    kegtest::writeFile("coast/c.txt", "");
    kegtest::writeFile("coast/east.gtp/d.gtp", "");  // a folder whose name matches is searched
    kegtest::writeFile("coast/west/e.gtp", "");      // one whose name does not is not

    StringList list(false);
    FindFilesMatching("coast", "*.GTP", list);
    // This search keeps the spelling on disk and sorts by byte value, so "B.GTP" (66) comes before
    // "a.gtp" (97).
    EXPECT_EQ(names(list), (std::vector<std::string>{"coast\\B.GTP", "coast\\a.gtp", "coast\\east.gtp\\d.gtp"}));

    kegtest::writeFile("top.s01", "");
    StringList top(false);
    // An empty folder name searches the current folder and puts no separator before the result.
    // The pattern ignores case, and each question mark stands for one character.
    FindFilesMatching("", "*.S??", top);
    EXPECT_EQ(names(top), (std::vector<std::string>{"top.s01"}));
}

TEST_F(SystemArchivesTest, SearchesDoNotFollowLinksInCircles)
{
    kegtest::writeFile("aircraft/loop/x.kgx", "");
    // The link leads from aircraft/loop back to aircraft. Followed, it would give
    // loop/back/loop/back without end.
    std::filesystem::create_directory_symlink("..", "aircraft/loop/back");
    StringList list(false);
    FindFilesByExtension("aircraft", "kgx", list, false, nullptr);
    EXPECT_EQ(names(list), (std::vector<std::string>{"AIRCRAFT\\LOOP\\X.KGX"}));

    StringList matching(false);
    // The pattern matches the link's name as well, so the name test cannot be what keeps the
    // search out of it.
    FindFilesMatching("aircraft", "*", matching);
    EXPECT_EQ(names(matching), (std::vector<std::string>{"aircraft\\loop\\x.kgx"}));
}

TEST(SortUniqueNames, UpperCasesSortsAndDropsDuplicates)
{
    StringList list(false);
    // Eight names become four: "b" and "B" are one, so are "a", "A" and "a", and "ab" and "AB".
    // The byte 0xE9 is not changed by the upper-casing and sorts last.
    for (const char* name : {"b", "A", "a", "\xE9", "B", "ab", "a", "AB"}) list.add(new VRKStr(name));
    SortUniqueNames(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "AB", "B", "\xE9"}));

    StringList empty(false);
    SortUniqueNames(empty);
    EXPECT_EQ(empty.count(), 0);
}

// A full list of 65535 distinct names: the walk must end after the last
// position instead of wrapping round to position 0.
TEST(SortUniqueNames, KeepsAFullListOfDistinctNames)
{
    StringList list(false);
    // Room for all of them at once: a list grows ten places at a time.
    auto* array = new DSPointerArray;
    array->setCapacity(65535);
    // setArray hands back the array it replaces, and the caller has to delete it.
    delete list.setArray(array);
    char name[8];
    // Counting down makes the list arrive in reverse, so the sort has to move the names. Five
    // digits with leading zeros make text order and number order the same.
    for (int i = 65535; i > 0; --i) {
        std::snprintf(name, sizeof name, "%05d", i);
        list.add(new VRKStr(name));
    }
    ASSERT_EQ(list.count(), 65535);
    SortUniqueNames(list);
    ASSERT_EQ(list.count(), 65535);
    EXPECT_STREQ(list.at(1)->getText(), "00001");
    EXPECT_STREQ(list.at(65535)->getText(), "65535");
}

TEST_F(SystemArchivesTest, LoadsSceneryFilesThroughTheSituationsHooks)
{
    // The hook lambdas capture nothing, so what they touch must be static. Statics outlive a run
    // of the test, hence the reset below.
    static std::vector<std::string> loaded;
    static bool hasManager;
    loaded.clear();
    hasManager = false;
    gSceneryFileHooks.hasSceneryManager = [] { return hasManager; };
    gSceneryFileHooks.loadSceneryFile = [](CFlightKeg&, const char* name) { loaded.push_back(name); };

    kegtest::writeFile("scenery/west.scf", "");
    kegtest::writeFile("scenery/East.SCF", "");
    kegtest::writeFile("usb/scenery/usb.scf", "");
    kegtest::writeFile("system/zav.ini", "[Archives]\nsearchRoots=usb\n");
    // WEST.SCF is both on disk and in the archive and must be loaded once.
    writeArchive("s.kgx", "S", {{"SCENERY\\ARCHIVED.SCF", ""}, {"SCENERY\\WEST.SCF", ""}});
    CFlightKeg keg;
    ASSERT_TRUE(keg.mount("s", false));

    keg.loadSceneryFiles();
    EXPECT_TRUE(loaded.empty());  // no scenery manager yet

    hasManager = true;
    keg.loadSceneryFiles();
    // Loose files and archive members are merged into one sorted run, and the file from the search
    // root comes with its root in front.
    EXPECT_EQ(loaded, (std::vector<std::string>{"SCENERY\\ARCHIVED.SCF", "SCENERY\\EAST.SCF",
                                                 "SCENERY\\WEST.SCF", "USB\\SCENERY\\USB.SCF"}));
    // The hooks are global; clearing them keeps later tests from reaching this test's lambdas.
    gSceneryFileHooks = {};
}
