// k3mconv and palquant as processes when something goes wrong: a malformed
// K3M, LC or POS file, an output that cannot be written (a read-only folder,
// a write that fails part-way), no palquant to run. Each exits 1, says why
// once, and leaves the folder as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modeller/k3mconv_process.h"

namespace {

using namespace k3mconv_test;

// Bytes of no format at all, without a line end: the version line is
// missing.
std::string failNoise()
{
    std::string bytes;
    // The fixed seed and the unsigned wrap-round at 32 bits give the same bytes on every run. Bits
    // 16 to 23 are taken because the low bits of such a generator repeat after a short period.
    uint32_t state = 12345;
    // The loop counts the bytes kept and not the steps, so a dropped line end is made up for by a
    // later byte.
    while (bytes.size() < 300) {
        state = state * 1103515245u + 12345u;
        const char c = static_cast<char>((state >> 16) & 0xFF);
        if (c != '\n' && c != '\r') bytes += c;
    }
    return bytes;
}

struct SBadInput {
    const char* what;
    // The extension matters as well as the contents, since K3M, LC and POS inputs are each
    // reported in their own words.
    const char* name;
    std::string bytes;
    // Held without the "k3mconv: " in front and the line end behind, which the test adds.
    std::string message;  // what k3mconv says, once
};

std::vector<SBadInput> failBadInputs()
{
    // Each K3M case is this sound file with a single thing changed, so the message can only come
    // from that change. Patterns that begin with a line feed and end with a carriage return match
    // a whole line and not a part of a longer one.
    const std::string golden = dataFile("golden.k3m");
    const std::string lc = dataFile("lamp_cam.lc");
    const std::string pos = dataFile("wedge.pos");
    // Three kinds of bad number are told apart. 1e39 is already past the largest float, about
    // 3.4028e38, and is refused as not finite, like nan and inf. 3.4e38 still fits, but not after
    // the conversion to the model's units, which comes on top of the scale of 1 that the message
    // names. The changed corner, 3, is a vertex of the file but belongs to the hull, as the flap
    // has 4 to 6. Two billion still fits a 32-bit int, so it is the count itself that has to be
    // refused.
    return {
        {"empty", "bad.k3m", "", "Error reading file bad.k3m"},
        {"random bytes", "bad.k3m", failNoise(), "bad.k3m is corrupt!"},
        {"wrong version", "bad.k3m", edited(golden, "103", "101"),
         "Can't import K3M file version 101, I can only do up to version 103."},
        {"cut short", "bad.k3m", golden.substr(0, 400), "bad.k3m is corrupt!"},
        {"corner outside its part", "bad.k3m", edited(golden, "5,0,0, 4,0,0", "5,0,0, 3,0,0"),
         "bad.k3m is corrupt!"},
        {"two billion vertices", "bad.k3m", edited(golden, "2,4,7,2,1,1,1", "2,4,2000000000,2,1,1,1"),
         "bad.k3m is corrupt!"},
        {"5,000-character texture name", "bad.k3m", edited(golden, "maps/hull.tga", std::string(5000, 'h')),
         "bad.k3m is corrupt!"},
        {"nan in a vertex", "bad.k3m", edited(golden, "\n0,0,3\r", "\n0,nan,3\r"),
         "bad.k3m, line 19: nan is not a finite number"},
        {"a vertex past a float once scaled", "bad.k3m", edited(golden, "\n0,0,3\r", "\n3.4e38,0,3\r"),
         "bad.k3m, line 19: 3.4e+38,0,3 is beyond the range of a model once scaled by 1"},
        {"a light past a float once scaled", "bad.k3m", edited(golden, "\"lamp\", 1, 2,10,3", "\"lamp\", 1, 2,3e38,3"),
         "bad.k3m, line 25: 2,3e+38,3 is beyond the range of a model once scaled by 1"},
        {"1e39 in a light position", "bad.k3m", edited(golden, "\"lamp\", 1, 2,10,3", "\"lamp\", 1, 2,1e39,3"),
         "bad.k3m, line 25: 1e39 is not a finite number"},
        {"LC of a wrong version", "bad.lc", edited(lc, "\n1\r", "\n2\r"),
         "Can't import LC file version 2, I can only do up to version 1."},
        {"LC cut short", "bad.lc", lc.substr(0, lc.find("\"spot\"")), "bad.lc is corrupt!"},
        {"LC of two billion lights", "bad.lc", edited(lc, "\n2,1\r", "\n2000000000,1\r"), "bad.lc is corrupt!"},
        {"LC with an infinite colour", "bad.lc", edited(lc, "255,51,0", "255,inf,0"),
         "bad.lc, line 6: inf is not a finite number"},
        {"POS of a wrong version", "bad.pos", edited(pos, "101", "102"),
         "Can't import POS file version 102, I can only do up to version 101."},
        {"POS cut short", "bad.pos", pos.substr(0, pos.find("// vertList")), "Error reading file bad.pos"},
        {"POS cut in its vertices", "bad.pos", pos.substr(0, pos.find("1,0,0\r\n0,0,1")), "bad.pos is corrupt!"},
        {"POS with nan in a vertex", "bad.pos", edited(pos, "\n0,0,1", "\n0,0,nan"),
         "bad.pos, line 21: nan is not a finite number"},
    };
}

TEST(K3mconvFailure, AMalformedInputIsAFailureAndTheOldOutputStays)
{
    const std::vector<SBadInput> inputs = failBadInputs();
    for (const SBadInput& input : inputs) {
        // Both kinds of output are tried because each has a writer of its own, and neither may
        // touch its old file when the input is bad.
        for (const char* output : {"old.k3m", "old.mdl"}) {
            SCOPED_TRACE(std::string(input.what) + " over " + output);
            TempFolder folder;
            folder.write(input.name, input.bytes);
            folder.write("old.k3m", dataFile("golden.k3m"));
            folder.write("old.mdl", dataFile("box.mdl"));
            // Taken after the inputs and old outputs are in place, so a changed, missing or
            // additional file shows up as a difference at the end.
            const std::vector<std::string> before = snapshot(folder.str());
            const ProgramResult result = k3mconv({input.name, output}, folder);
            EXPECT_EQ(result.exitCode, 1);
            // The whole of stderr is compared, so a message printed twice, or a second one after
            // it, fails the test.
            EXPECT_EQ(result.err, "k3mconv: " + input.message + "\n");
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(snapshot(folder.str()), before);
        }
    }
}

// A .MDL model with a number no model holds, as read or once in inches, or
// a texture name longer than the format holds: refused naming the file and
// the line, whichever output was asked for, and nothing is written.
TEST(K3mconvFailure, AMdlNumberOrNameTheFormatCannotHoldIsRefusedWithItsLine)
{
    const std::string box = dataFile("box.mdl");
    // One character too many: the polygon line has 4 characters besides the name, so 76 fills the
    // 80 exactly and 77 makes 81.
    const std::string longName(77, 'T');
    struct Case {
        const char* what;
        std::string model;
        std::string message;
    };
    // 1e39 cannot be held as a float at all, whereas 3.4e38 can and goes past the limit only when
    // turned into inches. That is why the two have different messages, though both name the line
    // of the input.
    const Case cases[] = {
        {"nan in a point", edited(box, "1.000000,1.000000,0.000000", "1.000000,nan,0.000000"),
         "box.mdl, line 4: nan is not a finite number"},
        {"1e39 in a point", edited(box, "0.000000,0.000000,1.000000", "0.000000,0.000000,1e39"),
         "box.mdl, line 6: 1e39 is not a finite number"},
        {"3.4e38 in a point, past a float in inches", edited(box, "1.000000,0.000000,0.000000", "3.4e38,0,3"),
         "box.mdl, line 3: 3.4e+38,0,3 is beyond the range of a model once in inches"},
        {"inf as a texture coordinate", edited(box, "1,64.000000,0.000000", "1,inf,0.000000"),
         "box.mdl, line 10: inf is not a finite number"},
        {"a texture name of 77 characters", edited(box, "BRICK.RAW", longName),
         "box.mdl, line 8: a polygon line of 81 characters: a .MDL holds 80, texture names of at most 76"},
    };
    for (const Case& c : cases) {
        for (const char* output : {"old.k3m", "old.mdl"}) {
            SCOPED_TRACE(std::string(c.what) + " to " + output);
            TempFolder folder;
            folder.write("box.mdl", c.model);
            folder.write("old.k3m", dataFile("golden.k3m"));
            // The old .MDL holds the sound box and not the broken one, so a copy of the bad input
            // written over it would be noticed.
            folder.write("old.mdl", box);
            const std::vector<std::string> before = snapshot(folder.str());
            const ProgramResult result = k3mconv({"box.mdl", output}, folder);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "k3mconv: " + c.message + "\n");
            EXPECT_EQ(snapshot(folder.str()), before);
        }
    }
}

// A point the export's scale carries past a float: refused, the old K3M stays.
TEST(K3mconvFailure, AVertexPastAFloatOnceScaledKeepsTheOldOutput)
{
    TempFolder folder;
    // 1e34 is within a float's range as read and in inches too, so the reader accepts it. Times
    // 99999 it comes to about 1e39, beyond the limit of 3.4e38, and the refusal comes from the
    // export. It therefore names the vertex and its part, not a line of the input.
    folder.write("box.mdl", edited(dataFile("box.mdl"), "1.000000,0.000000,0.000000", "1e34,0,0"));
    folder.write("old.k3m", "old model");
    const std::vector<std::string> before = snapshot(folder.str());
    const ProgramResult result = k3mconv({"box.mdl", "old.k3m", "--scale", "99999"}, folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "k3mconv: vertex 1 of HULL is beyond the range of a K3M once scaled by 99999\n");
    EXPECT_EQ(snapshot(folder.str()), before);
}

// What k3mconv says when it cannot do what was asked: the file and the
// system's reason, and the options that could not be saved.
TEST(K3mconvFailure, EachFailureSaysWhatAndWhy)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;  // the whole of stderr; "DIR" stands for the folder
        bool outputWritten;
    };
    // The rows show how far a run gets. A missing texture or output folder stops it without a
    // model, while options that cannot be saved still leave the model written, and the exit code
    // is 1 all the same. "box.mdl/config" treats a plain file as a folder, which fails with "Not a
    // directory" for every user, even one whom permissions do not stop. A K3M input has import
    // options too, so both .ini files are reported, the import's first.
    const Case cases[] = {
        {"a missing texture", {"box.mdl", "out.k3m", "--textures", "same"},
         "k3mconv: Can't access file BRICK.RAW\nk3mconv: Can't load BRICK.RAW\n"
         "k3mconv: Error saving BRICK.RAW to DIR/BRICK.tga\n",
         false},
        {"an output in a missing folder", {"box.mdl", "nowhere/out.k3m"},
         "k3mconv: could not write DIR/nowhere/out.k3m: No such file or directory\n", false},
        {"a .MDL in a missing folder", {"golden.k3m", "nowhere/out.mdl"},
         "k3mconv: 1 lights and 1 cameras left out: .MDL holds neither\n"
         "k3mconv: could not write nowhere/out.mdl: No such file or directory\n",
         false},
        {"options that cannot be saved", {"box.mdl", "out.k3m", "--save-options", "--config", "box.mdl/config"},
         "k3mconv: could not save the options in box.mdl/config/k3mxport.ini: Not a directory\n", true},
        {"import options that cannot be saved",
         {"golden.k3m", "out.k3m", "--save-options", "--config", "box.mdl/config"},
         "k3mconv: could not save the options in box.mdl/config/k3mmport.ini: Not a directory\n"
         "k3mconv: could not save the options in box.mdl/config/k3mxport.ini: Not a directory\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("box.mdl", dataFile("box.mdl"));
        folder.write("golden.k3m", dataFile("golden.k3m"));
        const bool ownConfig = std::find(c.args.begin(), c.args.end(), "--config") != c.args.end();
        const ProgramResult result =
            ownConfig ? runTool(PROGRAM_K3MCONV, c.args, folder, {}, false) : k3mconv(c.args, folder);
        EXPECT_EQ(result.exitCode, 1);
        std::string message = c.message;
        // The folder's path is different on each run, so it is filled in here. The search starts
        // again from the front after each replacement, and so it ends only if the path itself does
        // not contain DIR.
        for (size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR"))
            message.replace(at, 3, folder.str());
        EXPECT_EQ(result.err, message);
        EXPECT_EQ(result.out, "");
        // This is checked after a failed run as well: exit code 1 does not mean that no model was
        // written.
        EXPECT_EQ(std::filesystem::exists(folder.file("out.k3m")), c.outputWritten);
    }
}

// Outputs that cannot be written: the old ones stay byte for byte and no
// temporary file is left beside them.
struct SUnwritable {
    const char* what;
    bool palquant;  // else k3mconv
    // Paths are relative to the test's folder. What gets written lies in out/; palquant is given
    // only its input there, and puts its RAW and ACT beside it.
    std::vector<std::string> args;
    std::string says;  // a part of the message
};

// A 16 x 16 RAW of palette indices 0 and 1 in turn.
std::string failRaw()
{
    std::string raw(256, '\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i % 2);
    return raw;
}

// A 32 x 32 TGA of blue, green and red pixels in turn.
std::string failTga()
{
    std::string pixels;
    // The length of 9 is needed because the text contains zero bytes, and without it the string
    // would end after the first \xFF. A Targa stores blue first, so the three triples are blue,
    // green and red: pixel 1 takes bytes 3 to 5, which are 0, FF, 0, or green.
    for (int i = 0; i < 32 * 32; ++i) pixels += std::string("\xFF\0\0\0\xFF\0\0\0\xFF", 9).substr(3 * (i % 3), 3);
    return targa24(32, 32, pixels);
}

void failFolderWithOldOutputs(const TempFolder& folder)
{
    // The sources stay outside out/, the one folder that is made read-only, and the old outputs go
    // inside it. Most of those are mere text, as they are only compared. out/image.tga has to be a
    // real picture, because it is the old output of the RAW to TGA case and also palquant's input.
    folder.write("box.mdl", dataFile("box.mdl"));
    folder.write("golden.k3m", dataFile("golden.k3m"));
    folder.write("image.raw", failRaw());
    folder.write("image.act", redBluePalette());
    folder.write("out/box.k3m", "old model");
    folder.write("out/golden.mdl", "old mdl");
    folder.write("out/image.tga", failTga());
    folder.write("out/image.raw", "old raw");
    folder.write("out/image.act", "old act");
}

std::vector<SUnwritable> failUnwritables()
{
    // Only the start of each message is given, since the system's reason differs between a
    // read-only folder and a file that may not grow.
    return {
        {"K3M", false, {"box.mdl", "out/box.k3m"}, "could not write"},
        {".MDL", false, {"golden.k3m", "out/golden.mdl"}, "could not write"},
        {"RAW to TGA", false, {"image.raw", "out/image.tga"}, "could not write"},
        {"palquant's RAW and ACT", true, {"out/image.tga"}, "palquant: cannot"},
    };
}

// An empty wrapper selects the read-only folder, and any other is the command that limits the size
// of files. GTEST_SKIP returns from this helper alone, so the calling loop still goes on to its
// next case.
void failExpectUnwritable(const SUnwritable& c, const std::vector<std::string>& wrapper)
{
    TempFolder folder;
    failFolderWithOldOutputs(folder);
    std::vector<std::string> user;
    if (!wrapper.empty() && ::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit to limit a file";
    if (wrapper.empty()) {
        // A read-only folder, for a user whom permissions stop.
        if (!ordinaryUser(folder, user)) GTEST_SKIP() << "no ordinary user to run as";
        // Only the write bits are removed. Reading and entering the folder must still work, or
        // palquant would fail on its input and not on its output.
        std::filesystem::permissions(folder.file("out"), std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_write |
                                                             std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    const std::vector<std::string> before = snapshot(folder.str());
    // Exactly one command goes in front of the program: the file limit if there is one, else the
    // change of user.
    const ProgramResult result =
        c.palquant ? runTool(PROGRAM_PALQUANT, c.args, folder, wrapper.empty() ? user : wrapper, false)
                   : k3mconv(c.args, folder, wrapper.empty() ? user : wrapper);
    EXPECT_EQ(result.exitCode, 1);
    // One matching line is required, so a failure that is reported twice, by the writer and again
    // by its caller, does not pass.
    EXPECT_EQ(linesWith(result.err, c.says), 1) << result.err;
    EXPECT_EQ(snapshot(folder.str()), before);
    // The write permission has to come back before TempFolder goes out of scope, as files cannot
    // be deleted from a read-only folder. The checks above are EXPECT and not ASSERT, so this line
    // is reached even when one of them fails.
    std::filesystem::permissions(folder.file("out"), std::filesystem::perms::owner_all);
}

TEST(K3mconvFailure, AnOutputInAReadOnlyFolderLeavesTheOldOne)
{
    for (const SUnwritable& c : failUnwritables()) {
        SCOPED_TRACE(c.what);
        failExpectUnwritable(c, {});
    }
}

TEST(K3mconvFailure, AWriteFailingPartWayLeavesTheOldOutput)
{
    // Files may not grow beyond 100 bytes: every output here is longer.
    for (const SUnwritable& c : failUnwritables()) {
        SCOPED_TRACE(c.what);
        // Here the writing begins and then breaks off, unlike in the read-only folder, where no
        // new file can be created at all. This is the case that would leave a truncated output if
        // the old file were written in place.
        failExpectUnwritable(c, withFileLimit(100));
    }
}

TEST(K3mconvFailure, PalquantThatCannotRunFailsTheRun)
{
    struct Case {
        const char* what;
        std::vector<std::string> wrapper, extra;
    };
    // The first case runs k3mconv through env, named by its full path, so the useless PATH applies
    // to k3mconv and what it starts, not to finding env. The second names a program that does not
    // exist. Both end in the same message.
    const Case cases[] = {
        {"none beside k3mconv nor on the PATH", {"/usr/bin/env", "PATH=/nonexistent"}, {}},
        {"a named one that is not there", {}, {"--palquant-program", "no-such-palquant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("box.mdl", dataFile("box.mdl"));
        // The sources are in ART/ while the results are looked for at the top of the folder, so
        // the checks below cannot mistake a source for a result.
        folder.write("ART/BRICK.RAW", failRaw());
        folder.write("ART/BRICK.ACT", redBluePalette());
        std::vector<std::string> args = {"box.mdl", "out.k3m", "--textures", "same", "--palquant"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramResult result = k3mconv(args, folder, c.wrapper);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "k3mconv: Can't run palquant: No such file or directory\n");
        // The model and its TGA copy stand: only palquant's results are missing.
        EXPECT_TRUE(std::filesystem::exists(folder.file("out.k3m")));
        EXPECT_TRUE(std::filesystem::exists(folder.file("BRICK.tga")));
        EXPECT_FALSE(std::filesystem::exists(folder.file("BRICK.raw")));
    }
}

}  // namespace
