// The model file side of MRGL: record sizes, loading, checking, measuring and
// freeing of model files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/fixed_point.h"
#include "render/mrgl/keyframe.h"
#include "render/mrgl/mrgl.h"

SFacetLayout facetLayout(int32_t kind) {
    switch (kind) {
        case 5: case 6: case 7: case 8: case 15: case 21: case 25: case 26: case 27:
        case 33: case 36: case 37: case 46: case 47: case 59:
            return {EFacetLayout::Plain, true};
        case 35: case 39: case 40: case 42: case 43: case 44: case 45: case 48: case 49:
        case 50: case 53: case 54: case 55: case 57: case 58: case 60: case 63:
            return {EFacetLayout::Plain, false};
        case 14: case 17: case 24: case 30: case 34: case 41: case 51: case 52: case 56:
        case 62: case 65: case 66:
            return {EFacetLayout::Textured, true};
        default:
            return {EFacetLayout::None, false};
    }
}

namespace {

// Size of a record from its kind and count words, or -1 when the kind has
// no size (19, 28, unknown kinds). Counts are taken as they stand; a negative
// one gives a size below 4.
int64_t recordSize(const int32_t* r, bool includeUnsized) {
    const int32_t kind = r[0];
    const SFacetLayout facet = facetLayout(kind);
    if (facet.layout != EFacetLayout::None) {
        if (!facet.sized && !includeUnsized) return -1;
        return facet.layout == EFacetLayout::Plain ? 24 + 4 * int64_t{r[1]} : 24 + 12 * int64_t{r[1]};
    }
    switch (kind) {
        case 0: return 4;
        case 1: return 16;
        case 2: case 3: return 12 + 12 * int64_t{r[2]};
        case 4: return 12 + 8 * int64_t{r[2]};
        case 9: return 32;
        case 10: case 11: case 18: case 20: case 61: return 8;
        case 12: return 28;
        case 13: return 24;
        case 16: return 20;
        case 22: return 8 + 4 * int64_t{r[1]};
        case 23: return 12;
        case 29: return 28 + 32 * int64_t{r[2]};
        case 31: return 12 + 4 * int64_t{r[2]};
        case 32: return kKeyFrameRecordBytes;
        case 38: return 15712;
        case 64: return 72;
        default: return -1;
    }
}

bool nameTerminated(const int32_t* record, size_t byteOffset, size_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record) + byteOffset;
    return std::memchr(bytes, 0, length) != nullptr;
}

// The checker of validateMrgl: a depth-first walk over the records reachable
// from the start, following the next record, jumps, calls, splits and
// sub-objects, that refuses anything drawing could overrun or loop on. As each
// record finishes it learns, over every way on from it, how deep drawing from
// there nests sub-lists and how many records that drawing visits: a sub-list
// called from several places is drawn once for each, so shared sub-lists can
// multiply the work far beyond the size of the file.
class CMrglChecker {
public:
    CMrglChecker(int32_t* words, size_t wordCount)
        : mWords(words),
          mCount(wordCount),
          mState(wordCount, 0),
          mNesting(wordCount, 0),
          mVisits(wordCount, 0),
          mSize(wordCount, 1) {}

    bool run(std::string& reason) {
        if (!visitAll() || !recordsApart()) {
            reason = mReason;
            return false;
        }
        return true;
    }

private:
    static constexpr int kMaxNesting = 256;                    // sub-lists within sub-lists
    static constexpr uint64_t kMaxVisits = uint64_t{1} << 22;  // records one draw of the model visits

    struct SEdgeTo {
        size_t target;
        bool call;  // a sub-list drawn recursively
    };
    struct SFrame {
        size_t node;
        std::vector<SEdgeTo> next;
        size_t index;
    };

    bool fail(size_t at, const char* what) {
        char text[160];
        std::snprintf(text, sizeof text, "%s at byte %zu", what, at * 4);
        mReason = text;
        return false;
    }

    bool indexOk(int64_t index) const { return index >= 0 && index < kEngineVertexCount; }

    // A byte offset relative to the record at `node`.
    bool offsetTarget(size_t node, int32_t offset, size_t& target) {
        if (offset % 4 != 0) return false;
        const int64_t t = static_cast<int64_t>(node) + offset / 4;
        if (t < 0 || t >= static_cast<int64_t>(mCount)) return false;
        target = static_cast<size_t>(t);
        return true;
    }

    bool checkRange(size_t node, int32_t first, int32_t count) {
        if (count < 0 || first < 0 || int64_t{first} + count > kEngineVertexCount)
            return fail(node, "vertex range outside 0..9999");
        return true;
    }

    bool checkFacet(size_t node, const int32_t* r, EFacetLayout layout) {
        const int32_t n = r[1];
        if (n < 3 || n > 16) return fail(node, "facet corner count outside 3..16");
        const int stride = (layout == EFacetLayout::Textured && r[0] != 66) ? 3 : 1;
        for (int i = 0; i < n; ++i)
            if (!indexOk(r[6 + i * stride])) return fail(node, "corner index outside 0..9999");
        return true;
    }

    // Checks the record at `node` and lists where drawing goes from it.
    bool examine(size_t node, std::vector<SEdgeTo>& next) {
        int32_t* r = mWords + node;
        const size_t left = mCount - node;
        const int32_t kind = r[0];
        if (kind == MRGL_RETURN) return true;
        // Kinds drawing refuses with its own message end the walk here.
        if (kind < 0 || kind > 66 || kind == 19 || kind == 28 || kind == 16 || kind == MRGL_MODELSTRUCT) return true;
        if (left < 3) return fail(node, "record runs past the end of the model");
        const int64_t size = recordSize(r, true);
        if (size < 4 || size % 4 != 0) return fail(node, "record with a negative count");
        if (static_cast<uint64_t>(size / 4) > left) return fail(node, "record runs past the end of the model");
        mSize[node] = static_cast<uint32_t>(size / 4);
        const SFacetLayout facet = facetLayout(kind);
        if (facet.layout != EFacetLayout::None && !checkFacet(node, r, facet.layout)) return false;
        size_t target = 0;
        switch (kind) {
            case MRGL_VLIST:
                if (r[2] > kEngineVertexCount) return fail(node, "vlist - too many verticies");
                [[fallthrough]];
            case MRGL_NLIST:
            case MRGL_UVLIST:
            case MRGL_ULIST:
                if (!checkRange(node, r[1], r[2])) return false;
                break;
            case MRGL_LINES:
                // Drawing steps over max(count, 0) indices, the size over the
                // count as it stands: only a count of 0 or more agrees.
                if (r[1] < 0) return fail(node, "record with a negative count");
                for (int32_t i = 0; i < r[1]; ++i)
                    if (!indexOk(r[2 + i])) return fail(node, "line index outside 0..9999");
                break;
            case MRGL_TEXTURE:
                if (!nameTerminated(r, 8, 16)) return fail(node, "texture name not terminated");
                break;
            case MRGL_TEXTURE2:
                if (!nameTerminated(r, 8, 16) || !nameTerminated(r, 24, 48))
                    return fail(node, "texture name not terminated");
                break;
            case MRGL_ANIMTEXTURE:
                if (r[2] < 1) return fail(node, "animated texture without frames");
                if (r[4] <= 0) return fail(node, "animated texture frame time not positive");
                for (int32_t i = 0; i < r[2]; ++i)
                    if (!nameTerminated(r, 28 + 32 * static_cast<size_t>(i), 16))
                        return fail(node, "texture name not terminated");
                break;
            case MRGL_KEYFRAME: {
                // Only a model's first record: freeing the model releases the
                // base model and keys of that record alone.
                if (node != 0) return fail(node, "MRGL_KEYFRAME not at the start of the model");
                std::string why;
                if (!checkKeyFrameRecord(r, why)) return fail(node, why.c_str());
                resetKeyFrameRecord(r);
                break;
            }
            case MRGL_CALL:
                if (!offsetTarget(node, r[1], target)) return fail(node, "CALL offset outside the model");
                next.push_back({target, true});
                break;
            case MRGL_SUBOBJECT:
                if (!offsetTarget(node, r[1], target)) return fail(node, "SUBOBJECT offset outside the model");
                next.push_back({target, true});
                break;
            case MRGL_JUMP:
                if (!offsetTarget(node, r[1], target)) return fail(node, "JUMP offset outside the model");
                next.push_back({target, false});
                return true;
            case MRGL_SPLIT: {
                size_t a = 0, b = 0;
                if (!offsetTarget(node, r[5], a) || !offsetTarget(node, r[6], b))
                    return fail(node, "SPLIT offset outside the model");
                next.push_back({a, true});
                next.push_back({b, true});
                return true;
            }
            case 40:
            case 53:
                return true;  // the stream ends after these facets
            default:
                break;
        }
        const size_t after = node + static_cast<size_t>(size / 4);
        if (after >= mCount) return fail(node, "model ends without MRGL_RETURN");
        next.push_back({after, false});
        return true;
    }

    // Once every way on from `node` is done: its nesting and drawn records.
    bool finish(const SFrame& frame) {
        int nesting = 0;
        uint64_t visits = 1;
        for (const SEdgeTo& edge : frame.next) {
            nesting = std::max(nesting, mNesting[edge.target] + (edge.call ? 1 : 0));
            visits = std::min(visits + mVisits[edge.target], kMaxVisits + 1);
        }
        if (nesting > kMaxNesting) return fail(frame.node, "sub-lists nested too deep");
        if (visits > kMaxVisits) return fail(frame.node, "sub-lists drawn too many times");
        mNesting[frame.node] = nesting;
        mVisits[frame.node] = visits;
        mState[frame.node] = 2;
        return true;
    }

    // Drawing writes into some records (animated texture frames, key-frame
    // phases): a record reached inside another could change after this check.
    bool recordsApart() {
        size_t covered = 0;  // words before this belong to a record already seen
        for (size_t node = 0; node < mCount; ++node) {
            if (mState[node] != 2) continue;
            if (node < covered) return fail(node, "record inside another record");
            covered = node + mSize[node];
        }
        return true;
    }

    bool visitAll() {
        if (mCount == 0) return fail(0, "empty model");
        std::vector<SFrame> stack;
        auto enter = [&](size_t node) {
            mState[node] = 1;
            SFrame frame{node, {}, 0};
            if (!examine(node, frame.next)) return false;
            stack.push_back(std::move(frame));
            return true;
        };
        if (!enter(0)) return false;
        while (!stack.empty()) {
            SFrame& top = stack.back();
            if (top.index == top.next.size()) {
                if (!finish(top)) return false;
                stack.pop_back();
                continue;
            }
            const size_t target = top.next[top.index++].target;
            if (mState[target] == 1) return fail(target, "CALL/JUMP/SPLIT loop");
            if (mState[target] == 2) continue;
            if (!enter(target)) return false;
        }
        return true;
    }

    int32_t* mWords;
    size_t mCount;
    std::vector<uint8_t> mState;    // 0 unseen, 1 on the walk, 2 done
    std::vector<int> mNesting;      // of a done record: sub-lists nested below it
    std::vector<uint64_t> mVisits;  // of a done record: records drawn from it on (capped)
    std::vector<uint32_t> mSize;    // of a reached record: its words
    std::string mReason;
};

int32_t* allocateWords(int64_t bytes) {
    const size_t words = static_cast<size_t>((bytes + 3) / 4 + 1);
    auto* block = new (std::nothrow) int32_t[words];
    if (block) std::memset(block, 0, words * sizeof(int32_t));
    return block;
}

}  // namespace

int32_t MRGLSize(const int32_t* record) {
    const int64_t size = recordSize(record, false);
    if (size < 4 || size > INT32_MAX) VRK_RAISE_F(gMsgUnexpectedError, "MRGLSize: Bad type : %d", record[0]);
    return static_cast<int32_t>(size);
}

bool validateMrgl(int32_t* stream, size_t bytes, std::string& reason) {
    if (bytes % 4 != 0) {
        reason = "size is not a whole number of words";
        return false;
    }
    CMrglChecker checker(stream, bytes / 4);
    return checker.run(reason);
}

int32_t getFileSize(const char* folder, const char* name) {
    return kegGetFileSize(folder, name);
}

int32_t* loadModel(const char* name) {
    const char* dot = std::strchr(name, '.');
    if (dot && (dot[1] == 'T' || dot[1] == 't')) VRK_RAISE("modelStruct not supported", gMsgUnexpectedError);
    const int32_t size = getFileSize("models", name);
    if (size < 0) VRK_RAISE_F(gMsgUnexpectedError, "Unable to get file size: %s", name);
    FILE* file = kegOpenDirect("models", name, "rb");
    if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open model: %s", name);
    int32_t* block = allocateWords(size);
    if (!block) {
        std::fclose(file);
        VRK_RAISE_F(gMsgUnexpectedError, "Out of model memory: %s", name);
    }
    const size_t read = std::fread(block, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (read < static_cast<size_t>(size)) {
        delete[] block;
        VRK_RAISE_F(gMsgUnexpectedError, "Model file read error: %s", name);
    }
    const auto first = reinterpret_cast<const uint8_t*>(block)[0];
    if (size < 4 || (first != MRGL_MAGNIFY && first != MRGL_KEYFRAME)) {
        delete[] block;
        VRK_RAISE_F(gMsgUnexpectedError, "Invalid model: %s", name);
    }
    std::string reason;
    if (!validateMrgl(block, static_cast<size_t>(size), reason)) {
        delete[] block;
        VRK_RAISE_F(gMsgUnexpectedError, "Invalid model: %s (%s)", name, reason.c_str());
    }
    return block;
}

int32_t* loadModelPrefix(const char* name, int32_t bytes) {
    FILE* file = kegOpenDirect("models", name, "rb");
    if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open model: %s", name);
    int32_t* block = bytes >= 4 ? allocateWords(int64_t{bytes} + 4) : nullptr;
    if (!block) {
        std::fclose(file);
        VRK_RAISE_F(gMsgUnexpectedError, "Out of partial model mem : %s", name);
    }
    const size_t read = std::fread(block, 1, static_cast<size_t>(bytes), file);
    std::fclose(file);
    if (read < static_cast<size_t>(bytes)) {
        delete[] block;
        VRK_RAISE("Model read hose", gMsgUnexpectedError);
    }
    const auto first = reinterpret_cast<const uint8_t*>(block)[0];
    if (first != MRGL_MAGNIFY && first != MRGL_KEYFRAME) {
        delete[] block;
        VRK_RAISE("Bad model!", gMsgUnexpectedError);
    }
    return block;  // the zero word behind the prefix is already there
}

void freeModel(int32_t* stream) {
    if (!stream) return;
    if (stream[0] == MRGL_MODELSTRUCT) VRK_RAISE("modelStruct not supported", gMsgUnexpectedError);
    if (stream[0] == MRGL_KEYFRAME) releaseKeyFrameModels(stream);
    delete[] stream;
}

namespace {

void measureModel(SModelBounds& out, const int32_t* stream) {
    if (stream[0] == MRGL_MODELSTRUCT) VRK_RAISE("modelStruct not supported", gMsgUnexpectedError);
    if (stream[0] != MRGL_MAGNIFY || stream[1] == 0) VRK_RAISE("Unable to read magnify!", gMsgUnexpectedError);
    const int32_t* list = stream + 2;
    if (list[0] != MRGL_VLIST) VRK_RAISE("Unable to read verticies in model!", gMsgUnexpectedError);

    // s divides a stored coordinate by the magnification: value x s >> 16.
    const int64_t s = (int64_t{INT32_MAX} / stream[1]) * 2;
    const int32_t n = list[2];
    const int32_t* points = list + 3;
    int32_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, mean[3] = {0, 0, 0};
    if (n > 0) {
        // Summed exactly: a mean of coordinates near the ends of the range
        // must not round past them.
        double sum[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a) lo[a] = hi[a] = points[a];
        for (int32_t i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) {
                const int32_t v = points[3 * i + a];
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
                sum[a] += static_cast<double>(v);
            }
        for (int a = 0; a < 3; ++a) mean[a] = static_cast<int32_t>(std::trunc(sum[a] / n));
    }
    // Bounds of a model at a magnification below 1 can lie outside the 32-bit
    // range: they are kept at its ends.
    auto scale = [s](int32_t v) { return saturate32(static_cast<int64_t>((static_cast<__int128>(v) * s) >> 16)); };
    int32_t* fields = &out.minX;
    double squares = 0;
    for (int a = 0; a < 3; ++a) {
        fields[a] = scale(lo[a]);
        fields[3 + a] = scale(hi[a]);
        fields[6 + a] = scale(mean[a]);
        const int32_t extent = saturate32(std::max(std::abs(int64_t{fields[a]}), std::abs(int64_t{fields[3 + a]})));
        fields[10 + a] = extent;
        squares += static_cast<double>(extent) * extent;
    }
    out.radius = saturate32(static_cast<int64_t>(std::trunc(std::sqrt(squares))));
}

}  // namespace

void getModelBounds(SModelBounds& out, int32_t* stream) {
    if (stream[0] != MRGL_KEYFRAME) {
        measureModel(out, stream);
        return;
    }
    // The base is measured as an ordinary model: a key-frame model named as
    // the base (perhaps this one) fails as having no magnification instead of
    // being followed again.
    int32_t* base = loadModel(keyFrameName(stream, 0).c_str());
    try {
        measureModel(out, base);
    } catch (...) {
        freeModel(base);
        throw;
    }
    freeModel(base);
}

void checkModelByteOrder(const int32_t* stream, int32_t bytes) {
    int32_t offset = 0;
    while (offset < bytes) {
        const int32_t* record = stream + offset / 4;
        const int32_t size = MRGLSize(record);
        if (record[0] == 59) VRK_RAISE("Need a new byteswap!", gMsgUnexpectedError);
        offset += size;
    }
}
