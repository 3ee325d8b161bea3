/*
 * Asks for a list of existing models and a frame time, packs them into a fixed-size key-frame
 * image and writes it to the models folder. If the user agrees, the same image in memory then
 * drives the alignment, which loads each named frame and shifts frames 1 and up so that a chosen
 * vertex matches frame 0's. The alignment finds vertices by walking a model's records to its
 * vertex list. An empty or out-of-range answer before the write ends the builder with no file
 * written.
 */
#include "models/shape/key_frame_builder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"
#include "render/mrgl/mrgl.h"

namespace {

constexpr int32_t kModelGroupRecord = 32;
constexpr int kMinFrames = 2;
constexpr int kMaxFrames = 16;
// Time per frame, seconds: below this.
constexpr double kMaxFrameTime = 127.0;

void putWord(std::string& bytes, size_t at, int32_t value)
{
    // The value is stored low byte first whatever the host's byte order; going through unsigned
    // keeps the shifts well defined for negative values. 258 becomes the bytes 2, 1, 0, 0.
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t wordAt(const uint8_t* bytes, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

std::string frameName(const uint8_t* header, int frame)
{
    const char* field = reinterpret_cast<const char*>(header + kKeyFrameNamesAt + frame * kKeyFrameNameBytes);
    // The length is bounded by the field, so a name that fills all 16 bytes without a terminator
    // does not run into the next field.
    return std::string(field, strnlen(field, kKeyFrameNameBytes));
}

// A loaded frame, freed with its owner.
struct SLoadedFrame {
    std::string name;
    int32_t* model = nullptr;
    SLoadedFrame() = default;
    SLoadedFrame(const SLoadedFrame&) = delete;
    SLoadedFrame& operator=(const SLoadedFrame&) = delete;
    ~SLoadedFrame()
    {
        if (model) freeModel(model);
    }
};

int32_t* vertexListRecord(int32_t* model)
{
    // Each step advances by the record's own size in bytes, hence the char pointer. The walk
    // relies on a MRGL_RETURN record ending a list that has no vertex list.
    int32_t* record = model;
    while (record[0] != MRGL_VLIST) {
        if (record[0] == MRGL_RETURN) VRK_RAISE("Can't find vlist", gMsgUnexpectedError);
        record = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + MRGLSize(record));
    }
    return record;
}

}  // namespace

// The vertices start after three header words, the third of which is the count.
int32_t* findVertexList(int32_t* model) { return vertexListRecord(model) + 3; }

int32_t vertexListCount(int32_t* model) { return vertexListRecord(model)[2]; }

void moveVertexList(int32_t* model, const int32_t target[3], int32_t index)
{
    int32_t* vertices = findVertexList(model);
    const int32_t count = vertexListCount(model);
    if (index < 0 || index >= count) VRK_RAISE("Bad vertex number", gMsgUnexpectedError);
    // The offset is taken before the loop, since the loop also moves vertex `index` itself. If
    // that vertex is at x 10 and the target at x 4, every vertex moves by -6 and the shape is
    // unchanged.
    int32_t offset[3];
    for (int c = 0; c < 3; ++c) offset[c] = target[c] - vertices[3 * index + c];
    for (int32_t v = 0; v < count; ++v)
        for (int c = 0; c < 3; ++c) vertices[3 * v + c] += offset[c];
}

void alignKeyFrames(const uint8_t* header)
{
    const std::string answer = shapeInput("Enter in common nonmoving vertex # : ", 8, 2);
    if (answer.empty()) return;
    const int32_t index = std::atoi(answer.c_str());
    const int frames = wordAt(header, 8);

    // Every frame is loaded and checked before any file is rewritten.
    std::vector<SLoadedFrame> loaded(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        SLoadedFrame& frame = loaded[static_cast<size_t>(k)];
        frame.name = frameName(header, k);
        frame.model = loadModel(frame.name.c_str());
        findVertexList(frame.model);
        // The vertex number must exist in every frame, not just in frame 0.
        if (index < 0 || index >= vertexListCount(frame.model)) VRK_RAISE("Bad vertex number", gMsgUnexpectedError);
    }
    const int32_t* base = findVertexList(loaded[0].model) + 3 * index;
    const int32_t target[3] = {base[0], base[1], base[2]};
    std::vector<std::string> images;
    // Frame 0 is the reference and is not rewritten, so the image of frame k sits at k - 1. All
    // images are complete before the first write.
    for (int k = 1; k < frames; ++k) {
        SLoadedFrame& frame = loaded[static_cast<size_t>(k)];
        moveVertexList(frame.model, target, index);
        // The loaded model carries no length here, so the size of its file decides how many bytes
        // go back.
        const int32_t size = getFileSize(kModelsFolder, frame.name.c_str());
        if (size < 0) VRK_RAISE("Can't write key model", gMsgUnexpectedError);
        images.emplace_back(reinterpret_cast<const char*>(frame.model), static_cast<size_t>(size));
    }
    for (int k = 1; k < frames; ++k)
        if (!writeFolderFile(kModelsFolder, loaded[static_cast<size_t>(k)].name, images[static_cast<size_t>(k - 1)]))
            VRK_RAISE("Can't write key model", gMsgUnexpectedError);
}

void buildKeyFrameModel()
{
    shapeClear();
    const std::string name = shapeInput("Enter in final model name : ", 40, 0);
    if (name.empty()) return;
    const std::string countText = shapeInput("Enter in number of frames : ", 2, 1);
    if (countText.empty()) return;
    const int frames = std::atoi(countText.c_str());
    if (frames < kMinFrames || frames > kMaxFrames) return;

    // The zero fill supplies the reserved words, the unused name fields, the name terminators and
    // the last word: 24 + 20 * 16 + 4 = 348 bytes.
    std::string file(kKeyFrameFileBytes, '\0');
    putWord(file, 0, kModelGroupRecord);
    putWord(file, 8, frames);
    for (int k = 1; k <= frames; ++k) {
        shapeClear();
        const std::string frame = shapeInput(shapeFormat("Enter key frame of object %d : ", k).c_str(), 20, 0);
        // A name field holds 15 characters and its terminator.
        if (frame.empty() || frame.size() >= static_cast<size_t>(kKeyFrameNameBytes)) return;
        std::memcpy(file.data() + kKeyFrameNamesAt + (k - 1) * kKeyFrameNameBytes, frame.data(), frame.size());
    }
    const std::string timeText = shapeInput("Enter in time per frame in decimal : ", 20, 1);
    if (timeText.empty()) return;
    const double seconds = std::atof(timeText.c_str());
    // Written as a negated test so that a nan is refused too.
    if (!(seconds > 0.0) || seconds >= kMaxFrameTime) return;
    // 16.16 fixed point: 0.5 seconds is stored as 32768. The limit checked above keeps the product
    // within an int32.
    putWord(file, 12, static_cast<int32_t>(seconds * 65536.0));

    if (!writeFolderFile(kModelsFolder, name, file)) VRK_RAISE("Unable to write keyframed model", gMsgUnexpectedError);
    shapeText(2, "Use keyframe 0 to center (Y/N) ? ");
    shapeShow();
    const int key = shapeWaitKey();
    if (key == 'Y' || key == 'y')
        alignKeyFrames(reinterpret_cast<const uint8_t*>(file.data()));
}
