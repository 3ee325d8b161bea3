#include "render/mrgl/keyframe.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/mrgl/mrgl.h"

namespace {

constexpr int kBaseWord = 5;
constexpr int kNamesByte = 24;
constexpr int kKeysWord = 70;

// Loaded models named by key-frame records: handle h is entry h - 1.
struct SLoadedModel {
    int32_t* stream = nullptr;
    int32_t words = 0;  // the words the block holds
};
std::vector<SLoadedModel> gModels;

int32_t addModel(int32_t* stream, int32_t bytes) {
    for (size_t i = 0; i < gModels.size(); ++i)
        if (!gModels[i].stream) {
            gModels[i] = {stream, bytes / 4};
            return static_cast<int32_t>(i + 1);
        }
    gModels.push_back({stream, bytes / 4});
    return static_cast<int32_t>(gModels.size());
}

SLoadedModel* modelEntry(int32_t handle) {
    if (handle <= 0 || static_cast<size_t>(handle) > gModels.size()) return nullptr;
    SLoadedModel& m = gModels[static_cast<size_t>(handle - 1)];
    return m.stream ? &m : nullptr;
}

void dropModel(int32_t handle, bool keyPrefix) {
    SLoadedModel* m = modelEntry(handle);
    if (!m) return;
    int32_t* stream = m->stream;
    *m = {};
    if (keyPrefix) delete[] stream;
    else freeModel(stream);
}

[[noreturn]] void fail(const char* text) { VRK_RAISE(text, gMsgUnexpectedError); }

// a / b in 16.16 the engine's way: the integer part capped at 32767, the
// fraction from the remainder; a negative dividend is taken as -a - 1 and the
// bits of the result inverted.
int32_t fixedRatio(int64_t a, int64_t b) {
    const bool negative = a < 0;
    const int64_t q = negative ? -a - 1 : a;
    const int64_t whole = std::min<int64_t>(q / b, 32767);
    const int64_t fraction = (((q % b) << 32) / b) >> 16;
    const int32_t result = static_cast<int32_t>((whole << 16) | (fraction & 0xFFFF));
    return negative ? ~result : result;
}

int32_t vertexCount(const int32_t* model) { return model[4]; }

// Checks a key as loaded (its second record a vertex list of the base
// model's count) and scales its points to the base model's magnification.
void adoptKey(int32_t* key, const int32_t* base) {
    if (key[2] != MRGL_VLIST) fail("Bad key frame");
    if (vertexCount(key) != vertexCount(base)) fail("Key frame vertex mismatch");
    const int32_t mb = base[1], mk = key[1];
    if (mb == mk) return;
    if (mk <= 0) fail("Bad key frame");
    const int64_t f = fixedRatio(mb, mk);
    int32_t* points = key + 5;
    for (int64_t i = 0; i < 3 * int64_t{vertexCount(key)}; ++i)
        points[i] = static_cast<int32_t>((points[i] * f) >> 16);
}

// Calls `visit` with each depth-tested facet (kinds 24 and 25) of a base model
// of `words` words: the records after its MRGL_ZBUFFERPOLY, which must follow
// the vertex list, taken in file order up to the MRGL_RETURN.
template <typename Visit>
void forEachDepthFacet(int32_t* base, int32_t words, Visit visit) {
    int64_t at = 2 + (12 + 12 * int64_t{vertexCount(base)}) / 4;
    if (at + 3 > words || base[at] != MRGL_ZBUFFERPOLY) fail("ZBP not found!");
    at += 3;
    while (at < words && base[at] != MRGL_RETURN) {
        int32_t* r = base + at;
        const int32_t size = MRGLSize(r);
        if (at + size / 4 > words) break;
        if (r[0] == MRGL_ZFACET_TMAP || r[0] == MRGL_ZFACET) visit(r);
        at += size / 4;
    }
}

// The walk above sees records in file order, also those that drawing never
// reaches and loading did not check: every depth-tested facet must have the
// three corners its plane is taken from, within the base model's own points.
// The records behind the marker must also be those drawing meets, one after
// the other: a jump or call there would let the walk take words that drawing
// reads as other records for facets and write planes into them.
void checkBaseFacets(int32_t* base, int32_t words, const std::string& name) {
    const int32_t n = vertexCount(base);
    int64_t at = 2 + (12 + 12 * int64_t{n}) / 4;
    if (at + 3 <= words && base[at] == MRGL_ZBUFFERPOLY) {
        for (at += 3; at < words && base[at] != MRGL_RETURN;) {
            const int32_t kind = base[at];
            if (kind == MRGL_CALL || kind == MRGL_JUMP || kind == MRGL_SPLIT || kind == MRGL_SUBOBJECT ||
                kind == MRGL_KEYFRAME)
                VRK_RAISE_F(gMsgUnexpectedError, "Invalid model: %s (%s)", name.c_str(),
                            "jump or call among the depth-tested facets");
            const int32_t size = MRGLSize(base + at);
            at += size / 4;
        }
    }
    forEachDepthFacet(base, words, [&](const int32_t* r) {
        const char* why = nullptr;
        if (r[1] < 3) {
            why = "depth-tested facet with fewer than 3 corners";
        } else {
            const int stride = r[0] == MRGL_ZFACET_TMAP ? 3 : 1;
            for (int c = 0; c < 3; ++c) {
                const int32_t index = r[6 + c * stride];
                if (index < 0 || index >= n) why = "corner index outside the base points";
            }
        }
        if (why) VRK_RAISE_F(gMsgUnexpectedError, "Invalid model: %s (%s)", name.c_str(), why);
    });
}

void planeFromPoints(const int32_t* points, int32_t i0, int32_t i1, int32_t i2, int32_t* plane, bool round) {
    const int32_t* a = points + 3 * i0;
    const int32_t* b = points + 3 * i1;
    const int32_t* c = points + 3 * i2;
    const double ux = double(b[0]) - a[0], uy = double(b[1]) - a[1], uz = double(b[2]) - a[2];
    const double vx = double(c[0]) - b[0], vy = double(c[1]) - b[1], vz = double(c[2]) - b[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0) length = 65535;
    const float fx = static_cast<float>(nx / length * 65535), fy = static_cast<float>(ny / length * 65535),
                fz = static_cast<float>(nz / length * 65535);
    const float distance = fx * static_cast<float>(a[0]) + fy * static_cast<float>(a[1]) + fz * static_cast<float>(a[2]);
    double values[4] = {fx, fy, fz, distance};
    // With a full-length normal the distance word holds planes up to 32,767
    // units from the origin. Further out the whole plane is shortened until
    // its distance fits: the facet faces the same eyes, only its normal's
    // length (and so its light) is less.
    constexpr double kLargest = 2147483000.0;
    if (std::fabs(values[3]) > kLargest) {
        const double shorten = kLargest / std::fabs(values[3]);
        for (double& value : values) value *= shorten;
    }
    for (int k = 0; k < 4; ++k)
        plane[k] = static_cast<int32_t>(round ? std::nearbyint(values[k]) : std::trunc(values[k]));
}

}  // namespace

int32_t* keyFrameModel(int32_t handle) {
    SLoadedModel* m = modelEntry(handle);
    return m ? m->stream : nullptr;
}

std::string keyFrameName(const int32_t* record, int index) {
    const char* name = reinterpret_cast<const char*>(record) + kNamesByte + 16 * index;
    return std::string(name, strnlen(name, 16));
}

bool checkKeyFrameRecord(const int32_t* record, std::string& reason) {
    const int32_t keys = record[2];
    if (keys < 1 || keys > kMaxKeys) {
        reason = "key count outside 1..16";
        return false;
    }
    if (record[3] <= 0) {
        reason = "key duration not positive";
        return false;
    }
    for (int i = 0; i < keys; ++i) {
        const char* name = reinterpret_cast<const char*>(record) + kNamesByte + 16 * i;
        if (strnlen(name, 16) == 16) {
            reason = "key name not terminated";
            return false;
        }
    }
    return true;
}

void resetKeyFrameRecord(int32_t* record) {
    record[4] = 0;
    record[kBaseWord] = 0;
    for (int i = 0; i < kMaxKeys; ++i) record[kKeysWord + i] = 0;
}

void releaseKeyFrameModels(int32_t* record) {
    dropModel(record[kBaseWord], false);
    record[kBaseWord] = 0;
    for (int i = 0; i < kMaxKeys; ++i) {
        dropModel(record[kKeysWord + i], true);
        record[kKeysWord + i] = 0;
    }
}

void prepareKeyFrames(int32_t* record) {
    std::string why;
    if (!checkKeyFrameRecord(record, why)) fail("Bad key frame");
    if (!keyFrameModel(record[kBaseWord])) {
        const std::string name = keyFrameName(record, 0);
        const int32_t bytes = getFileSize("models", name.c_str());
        int32_t* base = loadModel(name.c_str());
        if (base[0] != MRGL_MAGNIFY || base[2] != MRGL_VLIST) {
            freeModel(base);
            fail("Bad keyframe 1");
        }
        try {
            checkBaseFacets(base, bytes / 4, name);
        } catch (...) {
            freeModel(base);
            throw;
        }
        record[kBaseWord] = addModel(base, bytes);
    }
    const int32_t* base = keyFrameModel(record[kBaseWord]);
    const int32_t prefix = 8 + 12 + 12 * vertexCount(base);
    for (int i = 0; i < record[2]; ++i) {
        if (keyFrameModel(record[kKeysWord + i])) continue;
        int32_t* key = loadModelPrefix(keyFrameName(record, i).c_str(), prefix);
        try {
            adoptKey(key, base);
        } catch (...) {
            delete[] key;
            throw;
        }
        record[kKeysWord + i] = addModel(key, prefix + 4);
    }
}

void keyFrameWeights(int32_t t, int32_t out[4]) {
    const double f = t / 65536.0, f2 = f * f, f3 = f2 * f;
    const double w[4] = {-0.5 * f3 + f2 - 0.5 * f, 1.5 * f3 - 2.5 * f2 + 1, -1.5 * f3 + 2 * f2 + 0.5 * f,
                         0.5 * f3 - 0.5 * f2};
    for (int i = 0; i < 4; ++i) out[i] = static_cast<int32_t>(std::trunc(w[i] * 65536.0));
}

int32_t* drawKeyFrames(int32_t* record) {
    const int32_t k = record[2], d = record[3];
    if (k < 1 || k > kMaxKeys || d <= 0) fail("Bad key frame");
    bool ready = keyFrameModel(record[kBaseWord]) != nullptr;
    for (int i = 0; ready && i < k; ++i) ready = keyFrameModel(record[kKeysWord + i]) != nullptr;
    if (!ready) prepareKeyFrames(record);

    const int32_t position = fixedRatio(record[4], d);
    int64_t phase = gRenderAnimationClock % (int64_t{d} * k);
    if (phase < 0) phase += int64_t{d} * k;
    record[4] = static_cast<int32_t>(phase);

    // The stored phase may be anything a caller wrote: keep the key in range.
    const int32_t current = (((position >> 16) % k) + k) % k;
    const int32_t t = position & 0xFFFF;
    const int32_t next = current + 1 == k ? 0 : current + 1;
    const int32_t afterNext = next + 1 == k ? 0 : next + 1;
    const int32_t previous = current == 0 ? k - 1 : current - 1;

    SLoadedModel* baseEntry = modelEntry(record[kBaseWord]);
    int32_t* base = baseEntry->stream;
    if (base[2] != MRGL_VLIST) fail("Bad keyframe 1");
    int32_t weights[4];
    keyFrameWeights(t, weights);
    const int32_t* keys[4] = {keyFrameModel(record[kKeysWord + previous]) + 5, keyFrameModel(record[kKeysWord + current]) + 5,
                              keyFrameModel(record[kKeysWord + next]) + 5, keyFrameModel(record[kKeysWord + afterNext]) + 5};
    const int32_t n = vertexCount(base);
    int32_t* points = base + 5;
    for (int64_t i = 0; i < 3 * int64_t{n}; ++i) {
        int64_t sum = 0;
        for (int j = 0; j < 4; ++j) sum += (int64_t{keys[j][i]} * weights[j]) >> 16;
        points[i] = static_cast<int32_t>(sum);
    }

    forEachDepthFacet(base, baseEntry->words, [points](int32_t* r) {
        if (r[0] == MRGL_ZFACET_TMAP) computeTexturedFacetPlane(points, r);
        else computeFacetPlane(points, r);
    });
    drawMrgl(base);
    return record + kKeyFrameRecordBytes / 4;
}

void computeFacetPlane(const int32_t* points, int32_t* facet) {
    planeFromPoints(points, facet[6], facet[7], facet[8], facet + 2, false);
}

void computeTexturedFacetPlane(const int32_t* points, int32_t* facet) {
    planeFromPoints(points, facet[6], facet[9], facet[12], facet + 2, true);
}
