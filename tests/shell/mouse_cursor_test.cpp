/*
 * Tests cursors that are described by small tagged text files, from reading the file to the pixels
 * drawn, and the global manager that caches them. Each test writes its cursor files into a fresh
 * temporary folder that is also the current folder, then builds a cursor directly or asks the
 * manager for it by bare file name. Drawing tests use a small 8-bit frame filled with index 5, so
 * a changed pixel shows where the picture landed. The manager outlives the single test, so its
 * cursors and work buffers have to be emptied between uses.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../render/render_test_support.h"
#include "../render/twod_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/edge_list.h"
#include "render/images/packed_bitmap.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/mouse_cursor.h"
#include "support/temp_folder.h"

namespace {

using twod_test::TwoDFrame;

// A cursor file's text: its items one per line between the object's frame.
std::string csr(const std::string& items) { return "<bgno>\r\n" + items + "<endo>\r\n"; }

// Gives each test an art folder holding one picture and an empty data folder for its cursor files.
// Paths in the tests are relative, so they depend on the current folder being the temporary one.
class MouseCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(mFolder.path() / "art");
        std::filesystem::create_directories(mFolder.path() / "data");
        // The manager is global and finds cursors by name: one left from an earlier test would be
        // returned in place of the new file, and the counts would start too high.
        gCursorManager.DeleteCursors();
        // A 5 x 4 picture of index 7 with a transparent top-left corner.
        std::vector<uint8_t> pixels(20, 7);
        // Index 0 is the transparent one; this single corner lets a drawing test tell a skipped
        // pixel from a painted one.
        pixels[0] = 0;
        CPackedBitmap picture;
        picture.load(pixels.data(), 5, 4, 0, 0);
        FILE* file = std::fopen("art/pic.pbm", "wb");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its picture.
        ASSERT_NE(file, nullptr);
        picture.write(file);
        std::fclose(file);
    }
    void TearDown() override { gCursorManager.DeleteCursors(); }

    void writeCursor(const char* name, const std::string& items) { mFolder.write(std::string("data/") + name, csr(items)); }
    static std::string written(CMouseCursor& cursor)
    {
        CMemoryStream stream(4096, STag('none'), true, kTextStream);
        cursor.WriteObject(stream);
        // The buffer starts as zeros, so the text written ends at the first zero byte and the cut
        // below drops the rest.
        std::string text(4096, '\0');
        stream.Rewind();
        int32_t count = 4096;
        stream.ReadBytes(text.data(), count);
        return text.substr(0, text.find('\0'));
    }

    test_support::TempFolder mFolder;
    // Declared after the folder because members are built in this order: the folder must exist
    // before it becomes current, and it is left again before the folder object is destroyed.
    test_support::CurrentFolder mCurrent{mFolder.path()};
};

TEST_F(MouseCursorTest, TheSameFileIsReadOnce)
{
    writeCursor("mpmove.csr", "<size>\r\n3\r\n4\r\n");
    CMouseCursor* first = gCursorManager.GetCursor("mpmove.csr");
    // The file now says 9 x 9, so a width that stays 3 proves the second request was answered from
    // the cache.
    writeCursor("mpmove.csr", "<size>\r\n9\r\n9\r\n");
    CMouseCursor* again = gCursorManager.GetCursor("mpmove.csr");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->width, 3) << "the file was read again";
    EXPECT_EQ(gCursorManager.cursors().count(), 1);
    // No other.csr was written, yet the manager still makes a cursor for the name and counts it.
    EXPECT_NE(gCursorManager.GetCursor("other.csr"), first);
    EXPECT_EQ(gCursorManager.cursors().count(), 2);
}

// The picture's 5 x 4 wins over a size item, as in the second case with 20 x 30; the size item
// counts only when there is no picture. The cursors are built directly, so rewriting the same file
// name for each case is not hidden by the cache.
TEST_F(MouseCursorTest, ThePictureGivesTheSize)
{
    struct Case {
        const char* items;
        int32_t width, height;
    } cases[] = {
        {"<imag>\r\npic.pbm\r\n<hots>\r\n2\r\n1\r\n", 5, 4},
        {"<size>\r\n20\r\n30\r\n<imag>\r\npic.pbm\r\n", 5, 4},
        {"<size>\r\n20\r\n30\r\n", 20, 30},
    };
    for (const Case& c : cases) {
        writeCursor("c.csr", c.items);
        CMouseCursor cursor("c.csr");
        EXPECT_EQ(cursor.width, c.width) << c.items;
        EXPECT_EQ(cursor.height, c.height) << c.items;
        EXPECT_STREQ(cursor.name.getText(), "c.csr");
    }
}

TEST_F(MouseCursorTest, ItemsAreRead)
{
    // The last item has a tag the cursor does not know; it must be passed over without harming
    // those read before it.
    writeCursor("c.csr", "<csid>\r\nmove\r\n<hots>\r\n2\r\n1\r\n<imag>\r\npic.pbm\r\n<curs>\r\nhand\r\n<zzzz>\r\n5\r\n");
    CMouseCursor cursor("c.csr");
    EXPECT_EQ(cursor.id, STag('move'));
    EXPECT_EQ(cursor.hotX, 2);
    EXPECT_EQ(cursor.hotY, 1);
    EXPECT_STREQ(cursor.imageName.getText(), "pic.pbm");
    EXPECT_STREQ(cursor.resourceName.getText(), "hand");
    ASSERT_NE(cursor.image(), nullptr);
    EXPECT_EQ(cursor.edgeCount(), 0) << "no .aai";
    EXPECT_EQ(cursor.mode, CMouseCursor::kModeEngine);
}

// The edge file is found through the picture's name with the extension changed: pic.pbm leads to
// art/pic.aai.
TEST_F(MouseCursorTest, TheEdgesComeFromTheAaiFile)
{
    SEdgeList list;
    list.edges.push_back(SAAEdge{0, 1, 4, 3, 0});
    list.edges.push_back(SAAEdge{1, 0, 1, 3, 1});
    FILE* file = std::fopen("art/pic.aai", "wb");
    ASSERT_NE(file, nullptr);
    writeEdgeLists(file, &list, 1);
    std::fclose(file);
    writeCursor("c.csr", "<imag>\r\npic.pbm\r\n");
    CMouseCursor cursor("c.csr");
    EXPECT_EQ(cursor.edgeCount(), 2);
}

// The program cursor item is read from a file but not written back. The other items come out in a
// fixed order, checked by comparing their positions in the text.
TEST_F(MouseCursorTest, AWrittenCursorHasNoProgramCursor)
{
    writeCursor("c.csr", "<csid>\r\nmove\r\n<size>\r\n1\r\n1\r\n<hots>\r\n2\r\n1\r\n<imag>\r\npic.pbm\r\n<curs>\r\nhand\r\n");
    CMouseCursor cursor("c.csr");
    const std::string text = written(cursor);
    EXPECT_EQ(text.find("<curs>"), std::string::npos) << text;
    for (const char* line : {"<csid> ---- cursor id ----", "<size> ---- cursor size ----",
                             "<hots> ---- cursor hotspot ----", "<imag> ---- cursor image ----", "pic.pbm"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_LT(text.find("<csid>"), text.find("<size>"));
    EXPECT_LT(text.find("<size>"), text.find("<hots>"));
    EXPECT_LT(text.find("<hots>"), text.find("<imag>"));

    CMouseCursor bare;
    EXPECT_EQ(written(bare).find("<imag>"), std::string::npos) << "no image, no item";
}

TEST_F(MouseCursorTest, BadFilesNeverCrash)
{
    // Each gives a cursor that draws inside the frame, or the reader's error.
    const char* files[] = {
        "",                                                  // a missing file's stand-in: nothing at all
        "<bgno>\r\n<size>\r\n",                              // cut short
        "<bgno>\r\n<size>\r\n-5\r\n-7\r\n<endo>\r\n",        // negative size
        "<bgno>\r\n<hots>\r\n-300\r\n99999\r\n<endo>\r\n",   // hot spot far outside
        "<bgno>\r\n<size>\r\nwide\r\ntall\r\n<endo>\r\n",    // wrong type
        "<bgno>\r\n<imag>\r\nnone.pbm\r\n<endo>\r\n",        // a picture that is missing
        "<bgno>\r\n<imag>\r\npic.pbm\r\n<hots>\r\n-3\r\n-2\r\n<endo>\r\n",
        // Found by the fuzzer: the pointer less the hot spot overflowed.
        "<bgno>\r\n<imag>\r\npic.pbm\r\n<hots>\r\n-2147483643\r\n2147483647\r\n<endo>\r\n",
    };
    for (const char* text : files) {
        mFolder.write("data/bad.csr", text);
        TwoDFrame frame(16, 12, 8, 5);
        setViewport(0, 0, 15, 11);
        try {
            CMouseCursor cursor("bad.csr");
            // The positions lie before, on and beyond the 16 x 12 frame, so clipping is tried on
            // each side. With the last file, x = 8 less -2147483643 gives 2147483651, which is
            // past the largest 32-bit value, and y = -20 less 2147483647 falls below the smallest.
            for (int32_t x : {-20, 0, 8, 15, 30})
                for (int32_t y : {-20, 0, 6, 11, 30}) cursor.Draw(x, y);
            cursor.SetMode(CMouseCursor::kModeSystem);
        } catch (const VRK_BasicException&) {
            // Refused: what was drawn before must still lie inside.
        }
        // Checked whether or not the reader threw, since some drawing may have happened first.
        EXPECT_TRUE(frame.guardIntact()) << text;
    }
}

TEST_F(MouseCursorTest, AMissingFileHasNoPicture)
{
    CMouseCursor cursor("nothing.csr");
    EXPECT_EQ(cursor.image(), nullptr);
    TwoDFrame frame(16, 12, 8, 5);
    setViewport(0, 0, 15, 11);
    cursor.Draw(8, 6);
    EXPECT_EQ(frame.pixelsNot(5), "");
}

TEST_F(MouseCursorTest, OnlyTheEngineModeDraws)
{
    writeCursor("c.csr", "<imag>\r\npic.pbm\r\n<hots>\r\n1\r\n1\r\n");
    CMouseCursor cursor("c.csr");
    TwoDFrame frame(16, 12, 8, 5);
    setViewport(0, 0, 15, 11);
    cursor.SetMode(CMouseCursor::kModeSystem);
    // The hot spot (1, 1) is taken off the pointer, so drawing at (8, 6) puts the picture's corner
    // at (7, 5). That pixel is transparent and keeps 5, while its right and lower neighbours are
    // painted.
    cursor.Draw(8, 6);
    EXPECT_EQ(frame.pixelsNot(5), "");
    cursor.SetMode(CMouseCursor::kModeEngine);
    cursor.Draw(8, 6);
    EXPECT_TRUE(frame.is(7, 5, 5)) << "index 0 is transparent";
    EXPECT_FALSE(frame.is(8, 5, 5));
    EXPECT_FALSE(frame.is(7, 6, 5));
}

TEST_F(MouseCursorTest, ArtFilesOfACursor)
{
    writeCursor("c.csr", "<imag>\r\npic.pbm\r\n");
    gCursorManager.GetCursor("c.csr");
    gCursorManager.GetCursor("nothing.csr");
    StringList files;
    gCursorManager.AddArtFiles(files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (!walk.isDone()) names.push_back(walk.next()->getText());
    // A cursor with a picture adds its own file, the picture and an .ACT name beside it, which is
    // listed although no such file was written here. A cursor without a picture adds only its own
    // file.
    EXPECT_EQ(names, (std::vector<std::string>{"data\\c.csr", "art\\pic.pbm", "art\\pic.ACT", "data\\nothing.csr"}));
}

// A request first looks for a buffer in use under the key, then takes the first free one and
// stores the key in it. It does not mark the buffer as used: the caller sets inUse, and until then
// the next request may get the same buffer.
TEST_F(MouseCursorTest, WorkBuffersByKey)
{
    CCursorManager& manager = gCursorManager;
    manager.ReleaseAllBuffers();
    SCursorBuffer* first = manager.GetBuffer('aaaa');
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key, 'aaaa');
    EXPECT_EQ(manager.GetCurrentBuffer(), first);
    EXPECT_EQ(manager.GetBuffer('aaaa'), first) << "free: the first free one, again";
    first->inUse = 1;
    SCursorBuffer* second = manager.GetBuffer('bbbb');
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->key, 'bbbb');
    EXPECT_EQ(manager.GetBuffer('aaaa'), first) << "in use under its key";
    second->inUse = 1;
    // With the two above this makes five buffers in use, which is all of them, so a sixth key gets
    // null and the current buffer becomes null too.
    for (uint32_t key : {'cccc', 'dddd', 'eeee'}) manager.GetBuffer(key)->inUse = 1;
    EXPECT_EQ(manager.GetBuffer('ffff'), nullptr);
    EXPECT_EQ(manager.GetCurrentBuffer(), nullptr);
    manager.ReleaseAllBuffers();
    EXPECT_EQ(manager.GetBuffer('ffff'), first);
    // Leaves the shared buffers free for whatever runs next, as TearDown itself asks only for the
    // cursors to be deleted.
    manager.ReleaseAllBuffers();
}

}  // namespace
