// Scripted sessions of the File System Manager: keys go into the engine's key
// queue one at a time whenever the console waits for one, as the window's
// message pump would put them there, and the console draws into a frame
// buffer in memory.
#include "render/files/file_system_manager.h"

#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/files/startup_file_set.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A step of a session: keys to type, or something to do at that point.
using Step = std::variant<std::string, std::function<void()>>;

struct SDrawn {
    int x, y;
    std::string text;
};

// The script and what came of it. pumpScript moves step and key forward and sets quit at the end
// of the script, recordText fills drawn and menus, and the tests read those after the run. The
// quitFlag hook points at quit, so the manager sees the end of the script as the application
// quitting.
struct Session {
    std::vector<Step> steps;
    size_t step = 0;
    size_t key = 0;
    int quit = 0;
    std::vector<SDrawn> drawn;
    int menus = 0;
};
// The hooks carry no context argument, so the session of the running test is reached through this
// pointer, which is set from SetUp to TearDown and null otherwise.
Session* gSession = nullptr;
void (*gDrawThrough)(int, int, const char*) = nullptr;

// The message pump: queues the next key of the script; at its end the
// application quits.
void pumpScript()
{
    Session& s = *gSession;
    // Loops until a key has been queued or the script is over, because an action or a used-up
    // string gives the caller no key. An action placed after a string therefore runs at the first
    // pump after that string's last key has been queued.
    while (s.step < s.steps.size()) {
        if (auto* action = std::get_if<std::function<void()>>(&s.steps[s.step])) {
            // The step is counted before the action runs, so a pump from inside the action would
            // not start it again.
            ++s.step;
            (*action)();
            continue;
        }
        const std::string& keys = std::get<std::string>(s.steps[s.step]);
        if (s.key < keys.size()) {
            putKey(static_cast<unsigned char>(keys[s.key++]));
            return;
        }
        ++s.step;
        s.key = 0;
    }
    s.quit = 1;
}

void recordText(int x, int y, const char* text)
{
    gSession->drawn.push_back({x, y, text});
    if (std::strcmp(text, "ZAV! File System Manager") == 0) ++gSession->menus;
    gDrawThrough(x, y, text);
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // A bare name such as LIST.TXT has no parent folder, and create_directories would be handed an
    // empty path.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileSystemManagerReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the names in the order the archive numbers its members, so the comparisons below check
// the sorting as well as the contents.
std::vector<std::string> memberNames(const char* archivePath)
{
    CKegFile archive(archivePath, true);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < archive.getCount(); ++i) {
        SKegMember member;
        archive.getMember(i, member);
        names.emplace_back(member.name);
    }
    return names;
}

// Gives a test a folder of its own, an 8-bit frame buffer in memory and a scripted session in
// place of the keyboard. The tests write files under relative names, call run with the script, and
// then look at the files and the drawn texts.
class FileSystemManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFrame.assign(640 * 480, 0);
        mapFrameBuffer(mFrame.data(), 640, 480, 8, 0);
        mSavedKegConsole = gKegConsoleHooks;
        mSavedModelHooks = gKegModelHooks;
        mSavedTimer = gTimerAppHooks;
        mSavedFsmHook = gFileSystemManagerHook;
        installFileSystemManager();
        // Read after the installation, so that recordText passes its text on to the function the
        // installation left in the hook.
        gDrawThrough = gKegConsoleHooks.drawText;
        gKegConsoleHooks.drawText = recordText;
        gSession = &mSession;
        gTimerAppHooks.pumpFrameMessages = pumpScript;
        gTimerAppHooks.quitFlag = &mSession.quit;
        clearKeyQueue();
    }

    void TearDown() override
    {
        gKegConsoleHooks = mSavedKegConsole;
        gKegModelHooks = mSavedModelHooks;
        gTimerAppHooks = mSavedTimer;
        gFileSystemManagerHook = mSavedFsmHook;
        gFileSystemManagerHooks = SFileSystemManagerHooks();
        gSession = nullptr;
        clearKeyQueue();
        // The mapping points into mFrame and has to end before the fixture frees that vector.
        unmapFrameBuffer();
    }

    // Runs the manager through CFlightKeg, as the editor's menu does.
    void run(std::vector<Step> steps)
    {
        mSession.steps = std::move(steps);
        mKeg.runFileSystemManager();
    }

    // Finds the first text that matches exactly, or gives null. The pointer leads into
    // mSession.drawn and holds while nothing more is drawn.
    const SDrawn* drawn(const std::string& text) const
    {
        for (const SDrawn& d : mSession.drawn)
            if (d.text == text) return &d;
        return nullptr;
    }

    test_support::TempFolder mTemp;
    const fs::path mFolder = mTemp.path();
    test_support::CurrentFolder mCurrent{mFolder};
    CFlightKeg mKeg;
    Session mSession;

private:
    std::vector<uint8_t> mFrame;
    SKegConsoleHooks mSavedKegConsole;
    SKegModelHooks mSavedModelHooks;
    STimerAppHooks mSavedTimer;
    void (*mSavedFsmHook)(CFlightKeg&) = nullptr;
};

}  // namespace

TEST_F(FileSystemManagerTest, BuildsCataloguesAndExtractsAnArchive)
{
    const std::string model(5000, '\x14');
    writeBytes("ART/VGA.ACT", "palette bytes");
    writeBytes("MODELS/SPHERE.BIN", model);
    writeBytes("DATA/README.TXT", "read me");
    writeBytes("LIST.TXT", "art\\vga.act\nmodels\\sphere.bin\ndata\\readme.txt\n");
    // With the sources gone, the files compared at the end can only have come out of the archive.
    auto removeSources = [] {
        fs::remove_all("ART");
        fs::remove_all("MODELS");
        fs::remove_all("DATA");
    };

    run({
        // Build from a response file: its name, then the archive and volume names.
        std::string("6list\rpack\rmy pack\r"),
        // Catalogue it; any key after the last page.
        std::string("9pack\r "),
        removeSources,
        // Extract everything, then one member once more.
        std::string("7pack\r"),
        [] { fs::remove_all("ART"); },
        std::string("8PACK.KGX\rart\\vga.act\r"),
        std::string("\x1b"),
    });

    EXPECT_EQ(mSession.quit, 0) << "the manager was left with Esc";
    CKegFile archive("PACK", true);
    EXPECT_STREQ(archive.getVolumeName(), "MY PACK");
    // The response file named the model before the read-me file in lower case; the archive holds
    // the names in upper case and sorted.
    EXPECT_EQ(memberNames("PACK"),
              (std::vector<std::string>{"ART\\VGA.ACT", "DATA\\README.TXT", "MODELS\\SPHERE.BIN"}));
    const SKegMember* vga = archive.findMember("ART\\VGA.ACT");
    ASSERT_NE(vga, nullptr);
    CKegMemberChecksum sum;
    sum.add(reinterpret_cast<const unsigned char*>("palette bytes"), 13);
    EXPECT_EQ(vga->checksum, sum.value());

    EXPECT_EQ(fileSystemManagerReadFile("ART/VGA.ACT"), "palette bytes");
    EXPECT_EQ(fileSystemManagerReadFile("MODELS/SPHERE.BIN"), model);
    EXPECT_EQ(fileSystemManagerReadFile("DATA/README.TXT"), "read me");

    // The catalogue listed every member with its size and offset.
    const SDrawn* name = drawn("MODELS\\SPHERE.BIN");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 0);
    // The model is the third member, so it stands on the third console line: 2 x 11 = 22.
    EXPECT_EQ(name->y, 22);
    const SDrawn* size = drawn("5000");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->x, 320);
    EXPECT_EQ(size->y, 22);
    EXPECT_NE(drawn("End. (3 of 3 files)"), nullptr);

    // The menu's lines are console lines of 11 pixels.
    const SDrawn* title = drawn("ZAV! File System Manager");
    const SDrawn* last = drawn("H. Build a .KGX for taxiways");
    ASSERT_TRUE(title && last);
    EXPECT_EQ(title->y, 0);
    EXPECT_EQ(last->y, 25 * 11);
    // One menu before each of the commands 6, 9, 7 and 8, and one more that takes the Esc.
    EXPECT_EQ(mSession.menus, 5);
}

TEST_F(FileSystemManagerTest, UnlistedKeysRedrawTheMenuAndQuittingEndsIt)
{
    run({std::string("4gZ")});
    // Four menus for the keys, a fifth before the application quit.
    EXPECT_EQ(mSession.menus, 4);
    EXPECT_EQ(mSession.quit, 1);
}

TEST_F(FileSystemManagerTest, EmptyArchiveAndAnEmptyAnswer)
{
    // The second E command gets an empty volume name, which drops it before a file is made, and
    // Esc then answers the menu.
    run({std::string("Eempty\rvol\r"), std::string("Enothing\r\r"), std::string("\x1b")});
    EXPECT_EQ(fs::file_size("EMPTY.KGX"), 272u);
    EXPECT_FALSE(fs::exists("NOTHING.KGX"));
}

TEST_F(FileSystemManagerTest, SceneryTexturesKeepOnlyTextureFiles)
{
    writeBytes("SCN/AREA/FOO.RAW", "raw");
    writeBytes("SCN/AREA/FOO.ACT", "act");
    writeBytes("SCN/AREA/FOO.TXT", "txt");
    writeBytes("AREA.SCN", "SCN\\AREA\n");
    // AREA.SCN names a folder, and its files are chosen by extension: .ACT and .RAW go in, .TXT
    // stays out.
    run({std::string("2area\rtex\rtextures\r"), std::string("\x1b")});
    EXPECT_EQ(memberNames("TEX"), (std::vector<std::string>{"SCN\\AREA\\FOO.ACT", "SCN\\AREA\\FOO.RAW"}));
}

TEST_F(FileSystemManagerTest, StartupArchiveHoldsTheSituationFilesAndTheStartupSet)
{
    writeBytes("WORLD/START.SIT", "sit");
    writeBytes("ART/VGA.ACT", "palette");
    writeBytes("FOG/VGA.LTE", "light");
    gFileSystemManagerHooks.collectSituationFiles = [](StringList& list) {
        list.add(new VRKStr("world\\start.sit"));
    };
    // Static, so that lambdas without captures can use it; it is cleared first because it outlives
    // one run of the test.
    static std::vector<std::string> calls;
    calls.clear();
    gFileSystemManagerHooks.loadSituation = [](const char* name) { calls.push_back(std::string("load ") + name); };
    gFileSystemManagerHooks.resetSituation = [] { calls.push_back("reset"); };
    gKegModelHooks.loadModel = nullptr;

    // The missing files of the set are each reported with a wait for a key;
    // once the script has run out the application quits and no wait holds.
    run({std::string("1")});
    EXPECT_EQ(calls, (std::vector<std::string>{"load startup.sit", "reset"}));
    // The archive holds just the three files that exist, while level.lst below names the missing
    // ones too.
    EXPECT_EQ(memberNames("STARTUP"), (std::vector<std::string>{"ART\\VGA.ACT", "FOG\\VGA.LTE", "WORLD\\START.SIT"}));
    CKegFile archive("STARTUP", true);
    EXPECT_STREQ(archive.getVolumeName(), "STARTUP");

    // level.lst: the situation's files, then the set in its order.
    const std::string list = fileSystemManagerReadFile("level.lst");
    // The 39 characters are the first line (16), the second (18) and five letters of the third.
    EXPECT_EQ(list.substr(0, 39), "WORLD\\START.SIT\nmodels\\sphere.bin\nmodel");
    size_t total = 1;
    for (const SStartupFileGroup& group : gStartupFileSet) total += group.count;
    EXPECT_EQ(static_cast<size_t>(std::count(list.begin(), list.end(), '\n')), total);
    EXPECT_NE(list.find("\nart\\vga.act\nart\\standard.act\n"), std::string::npos);
    const std::string end = "data\\mptright.csr\ndata\\mptleft.csr\n";
    EXPECT_EQ(list.substr(list.size() - end.size()), end);
}

namespace {

// A world object whose files are fixed: its .SVH file, a startup file and a
// model of its own.
class FakeObject : public CFileSystemObject {
public:
    // Shared by the objects and kept after them, because they are destroyed before the test looks
    // at the order of calls.
    static inline std::vector<std::string> events;
    ~FakeObject() override { events.push_back("close"); }
    bool openStream(const char* svhFile) override
    {
        events.push_back(std::string("open ") + svhFile);
        return fs::exists(fs::path("WORLD") / svhFile);
    }
    void readAndAddFiles(bool simplify, StringList& list) override
    {
        events.push_back(simplify ? "read simplified" : "read");
        // This file belongs to the startup set and the next does not, so the archive shows whether
        // startup files were dropped.
        list.add(new VRKStr("art\\vga.act"));
        list.add(new VRKStr("models\\plane.bin"));
    }
    void setActive(bool active) override { events.push_back(active ? "active" : "inactive"); }
};

// The ID's first letter is in the highest byte: 'p' is 0x70, 'l' 0x6C, 'a' 0x61 and 'n' 0x6E.
// Another ID gives no object.
std::unique_ptr<CFileSystemObject> createFake(uint32_t subtype)
{
    if (subtype != 0x706C616E) return nullptr;  // 'plan'
    return std::make_unique<FakeObject>();
}

}  // namespace

TEST_F(FileSystemManagerTest, OneObjectDropsTheStartupFilesEvenUnfiltered)
{
    writeBytes("WORLD/plane.SVH", "svh");
    writeBytes("ART/VGA.ACT", "palette");
    writeBytes("MODELS/PLANE.BIN", "model");
    writeBytes("EXTRA.TXT", "models\\extra.bin\n");
    writeBytes("MODELS/EXTRA.BIN", "extra");
    gFileSystemManagerHooks.createWorldObject = createFake;
    FakeObject::events.clear();

    run({std::string("Aplan\rplane\rn\rn\ry\rextra.txt\ry\robj\robject\r"), std::string("\x1b")});
    EXPECT_EQ(FakeObject::events, (std::vector<std::string>{"open plane.SVH", "read simplified", "close"}));
    // ART\VGA.ACT is on disk and was added by the object, yet it is left out as a startup file;
    // the model named in extra.txt and the .SVH file go in.
    EXPECT_EQ(memberNames("OBJ"),
              (std::vector<std::string>{"MODELS\\EXTRA.BIN", "MODELS\\PLANE.BIN", "WORLD\\PLANE.SVH"}));
}

std::vector<uint32_t> gAskedSubtypes;
std::unique_ptr<CFileSystemObject> recordSubtype(uint32_t subtype)
{
    gAskedSubtypes.push_back(subtype);
    return nullptr;
}

// The object ID is the answer's buffer: a short one ends with its NUL.
TEST_F(FileSystemManagerTest, AShortObjectIdEndsWithItsNulForOneObject)
{
    gAskedSubtypes.clear();
    gFileSystemManagerHooks.createWorldObject = recordSubtype;
    writeBytes("WORLD/plane.SVH", "svh");
    run({std::string("Aab\rplane\rn\rn\rn\rn\r"), std::string("\x1b")});
    // 'a' and 'b' fill the two high bytes, 0x61 and 0x62, and the two low bytes are zero.
    EXPECT_EQ(gAskedSubtypes, (std::vector<uint32_t>{0x61620000}));
}

TEST_F(FileSystemManagerTest, AShortObjectIdEndsWithItsNulForSeveralObjects)
{
    gAskedSubtypes.clear();
    gFileSystemManagerHooks.createWorldObject = recordSubtype;
    writeBytes("WORLD/plane.SVH", "svh");
    run({std::string("Bxyz\rplane\rn\rn\rn\rn\r"), std::string("n\rmany\rmany\r"), std::string("\x1b")});
    EXPECT_EQ(gAskedSubtypes, (std::vector<uint32_t>{0x78797A00}));
}

TEST_F(FileSystemManagerTest, SeveralObjectsKeepTheStartupFilesUnfiltered)
{
    writeBytes("WORLD/plane.SVH", "svh");
    writeBytes("WORLD/other.SVH", "svh");
    writeBytes("ART/VGA.ACT", "palette");
    writeBytes("MODELS/PLANE.BIN", "model");
    gFileSystemManagerHooks.createWorldObject = createFake;
    FakeObject::events.clear();

    // The y asks for a second object; the n that opens the next string ends the list, and the
    // archive and volume names follow.
    run({std::string("Bplan\rplane\rn\rn\rn\rn\r"), std::string("y\rplan\rother\rn\rn\r"),
         std::string("n\rmany\rmany\r"), std::string("\x1b")});
    // The first object is closed before the second is opened, so two are not held at once.
    EXPECT_EQ(FakeObject::events, (std::vector<std::string>{"open plane.SVH", "read", "inactive", "close",
                                                            "open other.SVH", "read", "inactive", "close"}));
    // Both objects add the same two files, and each appears once in the archive.
    EXPECT_EQ(memberNames("MANY"), (std::vector<std::string>{"ART\\VGA.ACT", "MODELS\\PLANE.BIN",
                                                             "WORLD\\OTHER.SVH", "WORLD\\PLANE.SVH"}));
}

TEST_F(FileSystemManagerTest, RemoveStartupFilesComparesWithoutCase)
{
    StringList list;
    for (const char* name : {"ART\\VGA.ACT", "Sound\\Zulu.WAV", "art\\mine.raw", "startup\\font.ndx", "vga.act"})
        list.add(new VRKStr(name));
    // Whole paths are compared: art\mine.raw stays although startup files share its folder, and
    // vga.act stays because it lacks the folder.
    RemoveStartupFiles(list);
    ASSERT_EQ(list.count(), 2);
    // The list counts from 1, so the last entry is at(count()).
    EXPECT_STREQ(list.at(1)->getText(), "art\\mine.raw");
    EXPECT_STREQ(list.at(2)->getText(), "vga.act");
}
