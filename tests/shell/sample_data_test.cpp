#include "shell/startup/sample_data.h"

#include "foundation/archives/keg_file.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/app/dib_section.h"
#include "shell/app/form_view.h"
#include "shell/startup/global_fonts.h"
#include "shell/controls/key_manager.h"
#include "shell/windows/gps_face_layout.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kBackground = 255;
constexpr uint8_t kMarker = 1;

// Font images too small for every glyph, even at the smallest size: the
// glyphs that fit are drawn and the last drawn line is closed inside the
// image.
TEST(SampleData, FontImageTooSmallForItsGlyphsStaysClosedAndInBounds)
{
    struct Case {
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{40, 12}, {40, 20}, {24, 9}, {60, 31}, {16, 2}};
    for (const Case& c : cases) {
        const SGlobalFont entry{nullptr, "small.raw", c.width, c.height, 32, 126, 0, 0, 1, 0, 0};
        std::vector<uint8_t> image = sampleBitFont(entry);
        ASSERT_EQ(image.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height)) << c.height;
        // The rows that hold markers; the last of them is the closing row,
        // whose one marker is in column 0.
        std::vector<int> markerRows;
        for (int row = 0; row < c.height; ++row) {
            for (int col = 0; col < c.width; ++col) {
                if (image[static_cast<size_t>(row) * c.width + col] == kMarker) {
                    markerRows.push_back(row);
                    break;
                }
            }
        }
        ASSERT_FALSE(markerRows.empty()) << c.height;
        const int closing = markerRows.back();
        EXPECT_EQ(image[static_cast<size_t>(closing) * c.width], kMarker) << c.height;
        for (int col = 1; col < c.width; ++col)
            EXPECT_NE(image[static_cast<size_t>(closing) * c.width + col], kMarker) << c.height << " col " << col;
        // Nothing is drawn below the closing row.
        for (size_t i = static_cast<size_t>(closing + 1) * c.width; i < image.size(); ++i)
            ASSERT_EQ(image[i], kBackground) << c.height << " at " << i;
    }
}

// The UI archive holds the splash form's background and a button image for
// each of its buttons, sized to the button's place on the form.
TEST(SampleData, TheUIArchiveHoldsTheSplashAndItsButtonImages)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inside{temp.path() / "data"};
    CKegFile archive("system\\UI", true);
    auto load = [&](const std::string& name, CDIBSection& image) {
        const SKegMember* member = archive.findMember(("UI\\" + name).c_str());
        if (!member) return false;
        std::FILE* file = archive.openMember(*member);
        if (!file) return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(member->size));
        const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return read == bytes.size() && image.LoadBytes(bytes.data(), bytes.size());
    };
    CDIBSection splash;
    ASSERT_TRUE(load("splash.bmp", splash));
    EXPECT_EQ(splash.GetWidth(), 640);
    EXPECT_EQ(splash.GetHeight(), 480);
    for (const SButtonFace& face : kSplashButtonFaces) {
        SCOPED_TRACE(face.image);
        CDIBSection image;
        ASSERT_TRUE(load(face.image, image));
        for (const SDialogControl& control : dialogTemplate(250)) {
            if (control.id != face.id) continue;
            EXPECT_EQ(image.GetWidth(), control.rect.right - control.rect.left);
            EXPECT_EQ(image.GetHeight(), 4 * (control.rect.bottom - control.rect.top));
        }
    }
}

// Every picture the floating windows load is in the sample, with its
// palette, and its sets have the frames the windows draw.
TEST(SampleData, WindowArtHasItsFramesAndPalettes)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inside(temp.path() / "data");
    struct Case {
        const char* name;
        int32_t frames;  // 0: a single picture
    };
    const Case cases[] = {
        {"titlebar.pbm", 0}, {"sizebox.pbm", 0}, {"closebox.pbg", 2}, {"popmenu.pbm", 0}, {"infoapt.pbm", 0},
        {"inforwy.pbm", 0}, {"infofreq.pbm", 0}, {"infonav.pbm", 0}, {"axisback.pbm", 0}, {"axisfore.pbm", 0},
        {"axiswh1.pbm", 0}, {"axisor1.pbm", 0}, {"axiswh2.pbm", 0}, {"axisor2.pbm", 0}, {"axisac.pbg", 2},
        {"axisalt.pbg", 2}, {"axiswing.pbg", 2}, {"axistrim.pbg", 2}, {"plusminu.pbg", 2}, {"clckbox.pbg", 2},
        {"saup.pbg", 3}, {"sadown.pbg", 3}, {"sathumb.pbm", 0}, {"mphand.pbm", 0}, {"mpfinger.pbm", 0},
        {"numbers.pbg", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
        EXPECT_TRUE(std::filesystem::exists("art/" + stem + ".act"));
        if (c.frames == 0) {
            CPackedBitmap picture;
            picture.loadPBM(c.name, false);
            EXPECT_GT(picture.width(), 0);
            continue;
        }
        CPackedBitmapSet set;
        set.load(c.name, false, 1);
        EXPECT_EQ(set.numBitmaps(), c.frames);
    }
    // The background holds the hold buttons and the indicators' travel.
    CPackedBitmap background;
    background.loadPBM("axisback.pbm", false);
    EXPECT_GE(background.width(), 112);
    EXPECT_GE(background.height(), 96);
    for (const char* cursor : {"Data/mphand.csr", "Data/mpfinger.csr"}) EXPECT_TRUE(std::filesystem::exists(cursor)) << cursor;
}

// The GPS window's two faces: the window's size, every key outlined where
// the window looks for it, and the display area dark in one and lit (with
// its frame) in the other.
TEST(SampleData, TheGpsFacesShowTheKeysAndTheDisplay)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inside(temp.path() / "data");
    CPackedBitmap faces[2];
    faces[0].loadPBM(gps_face::kOffPicture, false);
    faces[1].loadPBM(gps_face::kOnPicture, false);
    for (const CPackedBitmap& face : faces) {
        ASSERT_EQ(face.width(), gps_face::kWidth);
        ASSERT_EQ(face.height(), gps_face::kHeight);
        const int body = face.pixelAt(20, 20);
        ASSERT_NE(body, -1);
        for (const gps_face::SKey& key : gps_face::kKeys) {
            SCOPED_TRACE(key.code);
            for (const auto& [x, y] : {std::pair{key.left, key.top}, std::pair{key.right, key.bottom}}) {
                EXPECT_NE(face.pixelAt(x, y), body);
                EXPECT_NE(face.pixelAt(x, y), -1);
            }
        }
    }
    const int insideX = gps_face::kDisplayX + 100;
    const int insideY = gps_face::kDisplayY + 30;
    const int frameX = gps_face::kDisplayX - 1;
    EXPECT_NE(faces[0].pixelAt(insideX, insideY), faces[1].pixelAt(insideX, insideY));
    EXPECT_NE(faces[0].pixelAt(frameX, insideY), faces[0].pixelAt(insideX, insideY));
    EXPECT_EQ(faces[1].pixelAt(frameX, insideY), faces[1].pixelAt(insideX, insideY));
    EXPECT_TRUE(std::filesystem::exists("art/gps_on.act"));
    EXPECT_TRUE(std::filesystem::exists("art/gps_off.act"));
}

// The screen art a situation loads and the key file read back through the
// engine's own loaders.
TEST(SampleData, ScreenArtAndKeyFileReadBack)
{
    test_support::TempFolder temp;
    std::string error;
    ASSERT_TRUE(writeSampleData(temp.file("data"), &error)) << error;
    test_support::CurrentFolder inside(temp.path() / "data");

    // The message box pieces share the box's height; the corner arrows are
    // square.
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{"msgwinl.pbm", 8, 24},  {"msgwinc.pbm", 16, 24}, {"msgwinr.pbm", 8, 24},
                          {"arrowll.pbm", 11, 11}, {"arrowlr.pbm", 11, 11}, {"arrowul.pbm", 11, 11},
                          {"arrowur.pbm", 11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(std::filesystem::exists(std::string("art/") + c.name));
        CPackedBitmap bitmap;
        bitmap.loadPBM(c.name, false);
        EXPECT_EQ(bitmap.width(), c.width);
        EXPECT_EQ(bitmap.height(), c.height);
        EXPECT_FALSE(bitmap.spanData().empty());
    }
    // The left end's outer corners are open, its inside is filled.
    CPackedBitmap left;
    left.loadPBM("msgwinl.pbm", false);
    EXPECT_EQ(left.pixelAt(0, 0), -1);
    EXPECT_NE(left.pixelAt(4, 12), -1);

    // Four eye arrows: left and right upright, up and down lying.
    CPackedBitmapSet arrows;
    arrows.load("eyearrow.pbg", false, 1);
    ASSERT_EQ(arrows.numBitmaps(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(arrows.getBitmap(i)->width(), i < 2 ? 16 : 24) << i;
        EXPECT_EQ(arrows.getBitmap(i)->height(), i < 2 ? 24 : 16) << i;
    }
    // The left arrow's point is at its left side, the right arrow's at its right.
    EXPECT_NE(arrows.getBitmap(0)->pixelAt(0, 12), -1);
    EXPECT_EQ(arrows.getBitmap(0)->pixelAt(0, 0), -1);
    EXPECT_NE(arrows.getBitmap(1)->pixelAt(15, 12), -1);
    EXPECT_EQ(arrows.getBitmap(1)->pixelAt(15, 0), -1);

    // The key file holds the seven built-in key sets.
    const std::string keys = temp.read("data/system/default.key");
    ASSERT_FALSE(keys.empty());
    gKeyManager.Load(kKeyFileName);
    EXPECT_EQ(gKeyManager.GetSetCount(), 7);
    EXPECT_EQ(temp.read("data/system/default.key"), keys);
}

}  // namespace
