#include "scenery/polygons/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "support/temp_folder.h"

namespace {

// Writes one item, then fails halfway through its object.
class CFailingObject : public CStreamableObject {
public:
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('name', "---- name ----");
        stream.WriteString(VRKStr("half"));
        throw std::runtime_error("cannot write the rest");
    }
};

class CNamedObject : public CStreamableObject {
public:
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('name', "---- name ----");
        stream.WriteString(VRKStr("whole"));
    }
};

// An object that fails while it is written leaves the file it would have
// replaced as it was, and (under the leak checker) nothing behind in memory.
TEST(WholeFile, AnObjectFailingHalfwayLeavesTheOldFile)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside{folder.path()};
    std::filesystem::create_directory(folder.path() / "world");
    CNamedObject whole;
    ASSERT_TRUE(writeObjectFile("world", "thing.txt", whole, STag('none'), true, kTextStream));
    const std::string before = folder.read("world/thing.txt");
    ASSERT_NE(before.find("whole"), std::string::npos);

    CFailingObject failing;
    EXPECT_THROW(writeObjectFile("world", "thing.txt", failing, STag('none'), true, kTextStream), std::runtime_error);
    EXPECT_EQ(folder.read("world/thing.txt"), before);
}

}  // namespace
