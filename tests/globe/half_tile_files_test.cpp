// A half tile's files are read from their folder, found once: each must be
// the file the whole data name leads to through the path layer, whatever the
// letter case on the disk, and held whole whatever its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/tile_files.h"
#include "support/thrown_message.h"
#include "platform/path.h"
#include "support/temp_folder.h"

namespace {

using test_support::thrownBy;

// Each layout's files hold their own host names, so the bytes read tell
// which file was taken; the peer is the path layer's full look-up.
TEST(HalfTileFiles, ReadTheFileTheWholeNameLeadsTo) {
  const std::vector<std::vector<std::string>> layouts = {
      {"data/d150085/g00.typ"},
      {"DATA/D150085/G00.TYP"},
      {"data/d150085/g00.typ", "data/d150085/G00.TYP"},
      {"data/d150085/G00.typ", "data/d150085/g00.TYP"},
      {"Data/d150085/g00.typ", "DATA/D150085/g00.typ"},
      {"DATA/d150085/G00.TYP", "data/D150085/g00.typ", "data/d150085/g00.Typ"},
      {"data/d150085/g01.typ", "data/d150086/g00.typ"},
      {"data/d150085/g00.typ/inside"},
      {"data/other/g00.typ"},
  };
  for (const std::vector<std::string>& layout : layouts) {
    SCOPED_TRACE(layout.front());
    test_support::TempFolder scratch;
    test_support::CurrentFolder current{scratch.path()};
    for (const std::string& file : layout) scratch.write(file, file);
    const CHalfTileFiles files("DATA\\d150085", "g00");
    EXPECT_EQ(files.DataName(".typ"), "DATA\\d150085\\g00.typ");
    const platform::SResolvedPath peer = platform::resolvePathWithStatus("DATA\\d150085\\g00.typ");
    const bool plainFile = peer.exists && S_ISREG(peer.status.st_mode);
    STileBytes bytes;
    std::string error;
    bool held = false;
    error = thrownBy([&] { held = files.Hold(".typ", bytes); });
    if (plainFile) {
      EXPECT_EQ(error, "");
      ASSERT_TRUE(held);
      EXPECT_TRUE(bytes.held);
      EXPECT_EQ(bytes.data, scratch.read(peer.path));
    } else if (peer.exists) {
      // A folder in the file's place opens but does not read.
      EXPECT_EQ(error, "Error while reading the file from DATA\\d150085\\g00.typ");
      EXPECT_FALSE(bytes.held);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_FALSE(held);
      EXPECT_FALSE(bytes.held);
    }
  }
}

// The folder is found when the files are named; a file that comes later, in
// any case, and one that goes, are still seen as they are on the disk.
TEST(HalfTileFiles, FilesComingAndGoingAfterTheFolderIsFound) {
  test_support::TempFolder scratch;
  test_support::CurrentFolder current{scratch.path()};
  scratch.write("Data/D150085/g00.alt", "alt");
  const CHalfTileFiles files("DATA\\d150085", "g00");
  STileBytes bytes;
  EXPECT_FALSE(files.Hold(".al2", bytes));
  scratch.write("Data/D150085/G00.AL2", "late");
  ASSERT_TRUE(files.Hold(".al2", bytes));
  EXPECT_EQ(bytes.data, "late");
  std::filesystem::remove(scratch.path() / "Data/D150085/g00.alt");
  EXPECT_FALSE(files.Hold(".alt", bytes));
}

// Files of every size against the room kept from the one before, which
// grows from 16 KB as needed and is reused, larger or smaller.
TEST(HalfTileFiles, HoldWholeFilesOfEverySize) {
  test_support::TempFolder scratch;
  test_support::CurrentFolder current{scratch.path()};
  const CHalfTileFiles files("DATA\\d001002", "g11");
  STileBytes bytes;
  for (size_t size : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{70000}, size_t{5},
                      size_t{32768}, size_t{0}}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 % 251);
    scratch.write("DATA/d001002/g11.ref", text);
    bytes.position = 9;
    ASSERT_TRUE(files.Hold(".ref", bytes));
    EXPECT_TRUE(bytes.held);
    EXPECT_EQ(bytes.position, 0u);
    EXPECT_EQ(bytes.data, text);
  }
}

}  // namespace
