/*
 * Writes the pixels of packed bitmaps as headerless 8-bit rows, row 0 first. runConsoleTool drives
 * a CRawUnpack, whose convertFile handles a single bitmap itself and leaves a PBG to convertGroup.
 * Both send their rows through writeRow, which expands one row with unpackRow into a shared buffer
 * and writes it; the first failed write ends the conversion.
 */
#include "tools/rawunpack.h"

#include <vector>

#include "platform/path.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "tools/console_tool.h"

namespace tools {
namespace {

// Colour index written for transparent pixels.
constexpr uint8_t kFillIndex = 0;

class CRawUnpack : public CConsoleTool {
public:
    const char* toolName() const override { return "RAWUNPACK"; }
    const char* inputExtension() const override { return "PBM"; }
    const char* outputExtension() const override { return "RAW"; }

    void printUsage(std::FILE* out) const override
    {
        std::fprintf(out,
                     "Usage:  %s pbmfile [rawfile] [/F] [/Q] [/Y]\n"
                     "\n"
                     "pbmfile     Filespec of %s/%s file(s) to convert\n"
                     "rawfile     Name of %s file to create\n"
                     "/Q          Operate quietly/quickly.\n"
                     "/Y          Automatically overwrite existing file(s)\n"
                     "\n"
                     "Compiled %s using %s\n",
                     toolName(), "PBM", "PBG", "RAW", toolBuildDate(), kToolBuildTag);
    }

    EArgument takePositional(int index, const char*) override
    {
        if (index == 0) return EArgument::kInput;
        if (index == 1) return EArgument::kOutput;
        return EArgument::kTooMany;
    }

    // Nothing is tested in advance; this class first looks at the file's contents in convertFile.
    bool checkInput(FILE*) override { return true; }

    int convertFile(FILE* input, FILE* output) override
    {
        showStatus("Loading...");
        // Only the extension decides the format: whatever is not PBG, in upper or lower case, is
        // read as a single bitmap.
        if (platform::equalIgnoringCase(gToolState.inputExtension, "PBG")) return convertGroup(input, output);
        CPackedBitmap bitmap;
        bitmap.read(input);
        showStatus("Loaded...%dx%d", bitmap.width(), bitmap.height());
        endStatusLine();
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            showProgress(y, bitmap.height());
            if (!writeRow(bitmap, y, output)) return kConvertFailed;
        }
        return kConvertDone;
    }

private:
    int convertGroup(FILE* input, FILE* output)
    {
        CPackedBitmapSet frames;
        frames.readPBG(input, 1);
        const int32_t count = frames.numBitmaps();
        // Must come before getBitmap(0), which supplies the size the other frames are held to.
        if (count <= 0) {
            printError("Error loading file.\n");
            return kConvertFailed;
        }
        const int32_t width = frames.getBitmap(0)->width();
        const int32_t height = frames.getBitmap(0)->height();
        // The output stores no sizes, so a frame can be found again only by a fixed step. Two
        // 320x200 frames make 128000 bytes, the second starting at 64000. The check runs over the
        // whole set before the first row is written.
        for (int32_t i = 1; i < count; ++i) {
            if (frames.getBitmap(i)->width() != width || frames.getBitmap(i)->height() != height) {
                printError("All images are not the same size.\n");
                return kConvertFailed;
            }
        }
        showStatus("Loaded...%dx%d x %d frames", width, height, count);
        endStatusLine();
        for (int32_t i = 0; i < count; ++i) {
            showProgress(i, count);
            const CPackedBitmap& frame = *frames.getBitmap(i);
            for (int32_t y = 0; y < height; ++y)
                if (!writeRow(frame, y, output)) return kConvertFailed;
        }
        return kConvertDone;
    }

    // One row of pixels, transparent ones as the fill index.
    bool writeRow(const CPackedBitmap& bitmap, int32_t y, FILE* output)
    {
        // Has to precede unpackRow, which writes width bytes without knowing the buffer's size.
        mRow.resize(static_cast<size_t>(bitmap.width()));
        unpackRow(bitmap, y, kFillIndex, mRow.data());
        if (std::fwrite(mRow.data(), 1, mRow.size(), output) == mRow.size()) return true;
        printFileError("writing to", gToolState.outputPath);
        return false;
    }

    // Kept between calls, so rows of equal width reuse one allocation.
    std::vector<uint8_t> mRow;
};

}  // namespace

void unpackRow(const CPackedBitmap& bitmap, int32_t row, uint8_t fill, uint8_t* out)
{
    for (int32_t x = 0; x < bitmap.width(); ++x) {
        const int pixel = bitmap.pixelAt(x, row);
        // A negative value from pixelAt stands for transparent. With fill 0, a transparent pixel
        // and an opaque one of index 0 come out the same.
        out[x] = pixel < 0 ? fill : static_cast<uint8_t>(pixel);
    }
}

}  // namespace tools

int rawunpackMain(int argc, char** argv)
{
    tools::CRawUnpack tool;
    return tools::runConsoleTool(tool, argc, argv);
}
