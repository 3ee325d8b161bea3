// The texture check after a load: missing, wrongly sized and unmapped
// polygons are listed once each and lose their texture names.
#include <gtest/gtest.h>

#include "models/shape/model_files.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

// Writes files whose content is a run of equal bytes, so the checker has only the name and the
// length to judge them by.
class ShapeTextureCheck : public ShapeTest {
protected:
    void texture(const char* name, size_t bytes) { writeText(std::string("art/") + name, std::string(bytes, '\1')); }
};

TEST_F(ShapeTextureCheck, ListsMissingBadlySizedAndUnmappedPolygons)
{
    makeCube(gShapeModel, 1);
    gShapeModel.polys[0].texture = "GOOD.RAW";
    gShapeModel.polys[1].texture = "GONE.RAW";
    gShapeModel.polys[2].texture = "BIG.RAW";
    gShapeModel.polys[3].texture = "";
    gShapeModel.polys[4].texture = "GONE.RAW";
    gShapeModel.polys[5].texture = "SMALL.RAW";
    texture("GOOD.RAW", 4096);
    texture("BIG.RAW", 2048);
    texture("SMALL.RAW", 256);
    type("x");
    // Four polygons fail but only three lines are reported: polygons 1 and 4 share GONE.RAW, which
    // is listed once, yet both lose their name below.
    EXPECT_EQ(checkTextures("art", 0), 3);
    EXPECT_EQ(gLines, (std::vector<SLine>{{0, "Checking texture files..."},
                                          {0, "WARNING: The following textures were invalid:"},
                                          {2, "  GONE.RAW      (texture not found)"},
                                          {3, "  BIG.RAW       (invalid texture size)"},
                                          {4, "  NO TEXTURE    (object not mapped)"},
                                          {6, "Hit a key..."}}));
    const char* expected[] = {"GOOD.RAW", "", "", "", "", "SMALL.RAW"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gShapeModel.polys[i].texture, expected[i]) << i;
}

TEST_F(ShapeTextureCheck, EveryValidSizeAndItsNeighbours)
{
    // The first five are the squares of 16, 32, 64, 128 and 256; the others are near misses and an
    // empty file.
    for (const size_t size : {256u, 1024u, 4096u, 16384u, 65536u, 255u, 257u, 65535u, 0u}) {
        // A rejected size clears the polygons' names, so each pass starts from a new model.
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
        makeCube(gShapeModel, 1, "T.RAW");
        texture("T.RAW", size);
        type("x");
        const bool valid = size == 256 || size == 1024 || size == 4096 || size == 16384 || size == 65536;
        EXPECT_EQ(checkTextures("art", 0), valid ? 0 : 1) << size;
    }
}

TEST_F(ShapeTextureCheck, TargaModeOnlyNeedsTheFile)
{
    makeCube(gShapeModel, 1, "SKIN.RAW");
    gShapeModel.polys[5].texture = "HIDE.RAW";
    // Seven bytes match no valid size, and the polygons say SKIN.RAW: mode 1 looks for the .TGA
    // file of the same base name and leaves the stored name alone.
    texture("SKIN.TGA", 7);
    type("x");
    EXPECT_EQ(checkTextures("art", 1), 1);
    EXPECT_TRUE(drew(2, "  HIDE.RAW      (texture not found)"));
    EXPECT_EQ(gShapeModel.polys[0].texture, "SKIN.RAW");
    // Modes on either side of 0 and 1 return -1 instead of a count.
    EXPECT_EQ(checkTextures("art", 2), -1);
    EXPECT_EQ(checkTextures("art", -1), -1);
}

}  // namespace
