/*
 * Packs 8-bit RAW pixels, which carry no size of their own, into packed bitmaps, so the dimensions
 * come from the command line and are checked against the file size. rawpackMain hands a CRawPack
 * to runConsoleTool, which drives it through the overridden methods. The arguments set width,
 * height and mode, and checkArguments refuses an incomplete set. checkInput then works out frame
 * size, frame count and height for one file, and convertFile relies on those results.
 */
#include "tools/rawpack.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>

#include "render/images/packed_bitmap.h"
#include "tools/console_tool.h"

namespace tools {
namespace {

// Reads a decimal number the way "%d%n" does (leading blanks, a sign, then
// digits); false without digits or beyond what a packed bitmap can hold.
bool readDimension(const char*& text, long& value)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        // Tested after each digit, so a long run of digits is refused before value can overflow.
        if (value > CPackedBitmap::kMaxSide) return false;
    }
    if (negative) value = -value;
    // The caller's pointer moves only on success, and then stands on the first character after the
    // digits, where parseDimensions looks for the comma or the end.
    text = p;
    return true;
}

class CRawPack : public CConsoleTool {
public:
    const char* toolName() const override { return "RAWPACK"; }
    const char* inputExtension() const override { return "RAW"; }
    const char* outputExtension() const override { return mMultiFrame ? "PBG" : "PBM"; }

    void printUsage(std::FILE* out) const override
    {
        std::fprintf(out,
                     "Usage:  %s rawfile xSize[,ySize] [pbmfile]\n"
                     "        [/F] [/Q] [/Y]\n"
                     "\n"
                     "rawfile     Filespec of %s file(s) to convert\n"
                     "xSize,ySize Dimensions of the image(s).  If the ySize is not specified,\n"
                     "            it will be determined from the size of the RAW using the xSize.\n"
                     "            No space is allowed after the comma.\n"
                     "/F          Multi-frame mode.  The default output extension changes\n"
                     "            to %s.  The frames are assumed to be organized in one column.\n"
                     "            No empty space is allowed to the right of the column or under\n"
                     "            the last frame.  In multi-frame mode, the xSize and ySize now\n"
                     "            specify the size of one frame, and the ySize is not optional.\n"
                     "pbmfile     Name of %s file (or %s file) to create\n"
                     "/Q          Operate quietly/quickly.\n"
                     "/Y          Automatically overwrite existing file(s)\n"
                     "\n"
                     "Compiled %s using %s\n",
                     toolName(), "RAW", "PBG", outputExtension(), "PBG", toolBuildDate(), kToolBuildTag);
    }

    bool takeOption(const char* argument) override
    {
        // Only the character after the switch mark is compared. The flag may be set before or
        // after the size is read, since checkArguments tests the two together.
        if (argument[1] != 'F') return false;
        mMultiFrame = true;
        return true;
    }

    EArgument takePositional(int index, const char* argument) override
    {
        switch (index) {
            case 0:
                return EArgument::kInput;
            case 1:
                return parseDimensions(argument) ? EArgument::kTaken : EArgument::kBad;
            case 2:
                return EArgument::kOutput;
            default:
                return EArgument::kTooMany;
        }
    }

    void checkArguments() override
    {
        if (mWidth == 0)
            exitWithMessage(1, "Image dimensions must be specified.  (%s /? for help)\n", toolName());
        // Without a height the number of frames in the column could not be told from the file
        // size; a single image can derive it in checkInput.
        if (mMultiFrame && mHeight == 0)
            exitWithMessage(1, "Image dimensions must be specified in multi-frame mode.  (%s /? for help)\n",
                            toolName());
    }

    bool checkInput(FILE* input) override
    {
        const std::string& path = gToolState.inputPath;
        if (std::fseek(input, 0, SEEK_END) != 0) {
            printFileError("reading from", path);
            return false;
        }
        const long size = std::ftell(input);
        if (size < 0) {
            printFileError("reading from", path);
            return false;
        }
        if (mMultiFrame) {
            mFrameSize = mWidth * mHeight;
            // A column of 320x200 frames in a file of 192000 bytes gives 64000 bytes per frame and
            // 3 frames.
            mFrameCount = size / mFrameSize;
            mHeightInUse = mHeight;
            if (size % mFrameSize != 0) return refuse("File size must be a multiple of frame size.");
        } else {
            // A height left out is derived: 64000 bytes at width 320 give 200. With 64100 bytes
            // the division still gives 200, but 320 * 200 is not the file size, so the file is
            // refused below. mHeight itself stays 0, so another file would derive its own height.
            mHeightInUse = mHeight != 0 ? mHeight : size / mWidth;
            mFrameSize = mWidth * mHeightInUse;
            mFrameCount = 1;
            // A height of 0 would make a PBM that no reader takes.
            if (mFrameSize != size || mHeightInUse == 0)
                return refuse("Invalid file size for specified dimensions.");
            if (mHeightInUse > CPackedBitmap::kMaxSide) return refuse("Image height must not exceed 65535.");
        }
        // Measuring the size left the position at the end, while convertFile reads from wherever
        // the stream stands.
        if (std::fseek(input, 0, SEEK_SET) != 0) {
            printFileError("reading from", path);
            return false;
        }
        return true;
    }

    int convertFile(FILE* input, FILE* output) override
    {
        std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[static_cast<size_t>(mFrameSize)]);
        if (!frame) {
            printError("Unable to allocate %ldx%ld frame buffer (%ld bytes).\n", mWidth, mHeightInUse, mFrameSize);
            return kConvertFailed;
        }
        // The frame count goes ahead of the frames, so it has to be known from checkInput before
        // the first one is read.
        if (mMultiFrame) writePBGHeader(static_cast<int32_t>(mFrameCount), output);
        CPackedBitmap bitmap;
        for (long i = 0; i < mFrameCount; ++i) {
            showProgress(i, mFrameCount);
            if (std::fread(frame.get(), 1, static_cast<size_t>(mFrameSize), input) != static_cast<size_t>(mFrameSize)) {
                printFileError("reading from", gToolState.inputPath);
                return kConvertFailed;
            }
            bitmap.load(frame.get(), static_cast<int32_t>(mWidth), static_cast<int32_t>(mHeightInUse), 0, 0);
            bitmap.write(output);
        }
        return kConvertDone;
    }

private:
    bool parseDimensions(const char* text)
    {
        // Both sides go through locals, so a bad argument leaves the fields as they were.
        // "320,200" sets both, "320" leaves the height at 0, and "320," or "320x200" is refused.
        long width = 0, height = 0;
        if (!readDimension(text, width) || width <= 0) return false;
        if (*text == ',') {
            ++text;
            if (!readDimension(text, height) || height <= 0) return false;
        }
        if (*text != '\0') return false;
        mWidth = width;
        mHeight = height;
        return true;
    }

    bool refuse(const char* reason)
    {
        printError("Cannot process file: %s\n", reason);
        return false;
    }

    long mWidth = 0;
    // 0 means that no height was given.
    long mHeight = 0;
    bool mMultiFrame = false;
    long mFrameSize = 0;
    long mFrameCount = 0;
    long mHeightInUse = 0;
};

}  // namespace
}  // namespace tools

int rawpackMain(int argc, char** argv)
{
    tools::CRawPack tool;
    return tools::runConsoleTool(tool, argc, argv);
}
