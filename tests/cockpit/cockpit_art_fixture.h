#pragma once
// A scratch data folder (art\ and data\) made the current folder, fresh art
// caches published in gNeedleManager and gPackedBitmapManager, and the
// cockpit's problem reports collected, all undone at the end of the test.
// Pictures are written by the program's own packer: frame k of a set is
// filled with palette index 10 + k.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/panel_report.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/edge_list.h"
#include "render/video/frame_buffer.h"
#include "sim/windows/click_area.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace cockpit_test {

struct SFrameSize {
    int32_t width;
    int32_t height;
};

class CockpitArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_.write("art/.keep", "");
        temp_.write("data/.keep", "");
        needles_ = std::make_unique<CNeedleManager>();
        bitmaps_ = std::make_unique<CPackedBitmapManager>();
        gNeedleManager = needles_.get();
        gPackedBitmapManager = bitmaps_.get();
        previousSink_ = setPanelReportSink([this](const std::string& line) { reports_.push_back(line); });
        previousSets_ = setClickAreaBitmapSets([](const char* name) -> CPackedBitmapSet* {
            return gPackedBitmapManager ? gPackedBitmapManager->GetBitmapSet(name) : nullptr;
        });
        // Sets load without remapping to the screen palette (8-bit screens
        // only), so a drawn pixel is the frame's own index.
        gFrameBuffer.bitsPerPixel = 32;
    }
    void TearDown() override
    {
        setClickAreaBitmapSets(previousSets_);
        setPanelReportSink(std::move(previousSink_));
        needles_.reset();
        bitmaps_.reset();
    }

    // art\<name>: frame k of the given size, every pixel index 10 + k; and
    // its palette, index i the grey i.
    void writeSet(const std::string& name, const std::vector<SFrameSize>& frames) const
    {
        std::FILE* file = std::fopen(temp_.file("art/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        writePBGHeader(static_cast<int32_t>(frames.size()), file);
        for (size_t k = 0; k < frames.size(); ++k) {
            std::vector<uint8_t> pixels(static_cast<size_t>(frames[k].width) * static_cast<size_t>(frames[k].height),
                static_cast<uint8_t>(10 + k));
            CPackedBitmap frame;
            frame.load(pixels.data(), frames[k].width, frames[k].height, 0, 0);
            frame.write(file);
        }
        std::fclose(file);
        writeGreyPalette(name);
    }
    // art\<name>: one picture of the pixels (row by row), and its palette as
    // for a set.
    void writePicture(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width, int32_t height) const
    {
        std::FILE* file = std::fopen(temp_.file("art/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        CPackedBitmap picture;
        picture.load(pixels.data(), width, height, 0, 0);
        picture.write(file);
        std::fclose(file);
        writeGreyPalette(name);
    }
    void writeSet(const std::string& name, int32_t count, int32_t width, int32_t height) const
    {
        writeSet(name, std::vector<SFrameSize>(static_cast<size_t>(count), SFrameSize{width, height}));
    }
    // art\<name>: count edge lists of one edge each.
    void writeEdges(const std::string& name, int32_t count) const
    {
        std::FILE* file = std::fopen(temp_.file("art/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::vector<SEdgeList> lists(static_cast<size_t>(count));
        for (SEdgeList& list : lists) list.edges.push_back(SAAEdge{0, 0, 0, 1, 0});
        writeEdgeLists(file, lists.data(), count);
        std::fclose(file);
    }

    test_support::TempFolder temp_;
    std::vector<std::string> reports_;

private:
    // The palette of the art name: index i the grey i.
    void writeGreyPalette(const std::string& name) const
    {
        std::string act;
        for (int i = 0; i < 768; ++i) act.push_back(static_cast<char>(i / 3));
        temp_.write("art/" + name.substr(0, name.find('.')) + ".ACT", act);
    }

    test_support::CurrentFolder current_{temp_.path()};
    test_support::RestoredValue<CNeedleManager*> savedNeedles_{gNeedleManager};
    test_support::RestoredValue<CPackedBitmapManager*> savedBitmaps_{gPackedBitmapManager};
    test_support::RestoredValue<int32_t> savedDepth_{gFrameBuffer.bitsPerPixel};
    std::unique_ptr<CNeedleManager> needles_;
    std::unique_ptr<CPackedBitmapManager> bitmaps_;
    PanelReportSink previousSink_;
    ClickAreaBitmapSets previousSets_ = nullptr;
};

// Reads an object from a panel-file text ("<bgno>" ... "<endo>" added).
inline void readObject(CStreamableObject& object, const std::string& items, int32_t mode = kTextStream)
{
    std::string bytes = "<bgno>\n" + items + "<endo>\n";
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 'pane', true, mode);
    object.ReadObject(stream, true);
}

// The object as its WriteObject puts it out.
inline std::string writeObject(CStreamableObject& object, int32_t mode = kTextStream)
{
    CMemoryStream out(8192, 'pane', true, mode);
    object.WriteObject(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
}

// An 8-bit frame of the test's own memory, cleared to 0, whose pixels the
// test reads back.
class IndexFrame {
public:
    IndexFrame(int32_t width, int32_t height) : width_(width), pixels_(static_cast<size_t>(width * height), 0)
    {
        mapFrameBuffer(pixels_.data(), width, height, 8, 0);
    }
    ~IndexFrame() { unmapFrameBuffer(); }
    IndexFrame(const IndexFrame&) = delete;
    IndexFrame& operator=(const IndexFrame&) = delete;

    uint8_t at(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    // The smallest rectangle holding every pixel not 0: left, top, right,
    // bottom; all -1 when nothing was drawn.
    std::vector<int32_t> drawnBox() const
    {
        std::vector<int32_t> box = {-1, -1, -1, -1};
        const int32_t height = static_cast<int32_t>(pixels_.size()) / width_;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                if (!at(x, y)) continue;
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0) box[1] = y;
                if (x > box[2]) box[2] = x;
                box[3] = y;
            }
        return box;
    }

private:
    int32_t width_;
    std::vector<uint8_t> pixels_;
};

}  // namespace cockpit_test
