#pragma once
// Model test helpers: the headless scene with a models folder, a box model
// in MRGL, BSP files written byte by byte (so that bad ones can be made),
// and recording fakes of the model hooks.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "models/shared/model.h"
#include "models/shared/model_hooks.h"
#include "models/shared/model_install.h"
#include "scene_fixture.h"

namespace models_test {

using Points = std::vector<std::array<int32_t, 3>>;

// An axis-aligned box from lo to hi (1/256 ft) as an MRGL model: six
// textured facets (the kind the hit tests meet) under one texture record.
inline scene::CStream boxModel(int32_t lo, int32_t hi, const char* texture = "box.raw")
{
    const Points p = {{lo, lo, lo}, {hi, lo, lo}, {hi, hi, lo}, {lo, hi, lo},
                      {lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}, {lo, hi, hi}};
    const int32_t faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    scene::CStream s;
    s.magnify(65536).points(0, p).texture(texture);
    for (const auto& face : faces) {
        const int32_t t = 63 << 16;
        s.texturedFacet(14, {{face[0], 0, 0}, {face[1], t, 0}, {face[2], t, t}, {face[3], 0, t}}, p);
    }
    return s.end();
}

// One BSP node as the file holds it; children by index, -1 for none.
struct SNode {
    float plane[4] = {0, 0, 0, 0};
    std::vector<int32_t> records{0};
    int front = -1;
    int back = -1;
};

// The bytes of a .bsp file: the binary tagged stream, items in file order.
class CBspBytes {
public:
    void tag(const char* name)
    {
        bytes += '<';
        bytes += name;
        bytes += '>';
        bytes.push_back('\0');
    }
    void word(int32_t value)
    {
        char b[4];
        std::memcpy(b, &value, 4);
        bytes.append(b, 4);
    }
    void real(float value)
    {
        char b[4];
        std::memcpy(b, &value, 4);
        bytes.append(b, 4);
    }
    void words(const std::vector<int32_t>& values)
    {
        for (int32_t v : values) word(v);
    }
    // The vertex list with its byte count, normals (count 0 when empty), the tree.
    void model(const Points& vertices, const Points& normals, const std::vector<SNode>& nodes)
    {
        tag("bgno");
        tag("vbin");
        word(static_cast<int32_t>(vertices.size() * 12));
        for (const auto& v : vertices) words({v[0], v[1], v[2]});
        tag("ibin");
        word(static_cast<int32_t>(normals.size() * 12));
        for (const auto& n : normals) words({n[0], n[1], n[2]});
        if (!nodes.empty()) {
            tag("root");
            tree(nodes);
        }
        tag("endo");
    }
    // Written without recursion: a 50,000-node chain is fine.
    void tree(const std::vector<SNode>& nodes)
    {
        std::vector<std::pair<int, int>> pending{{0, 0}};
        while (!pending.empty()) {
            auto [index, stage] = pending.back();
            pending.pop_back();
            const SNode& node = nodes[static_cast<size_t>(index)];
            if (stage == 0) {
                tag("bgno");
                tag("abcd");
                for (float f : node.plane) real(f);
                tag("mrgl");
                words(node.records);
                pending.push_back({index, 1});
                if (node.front >= 0) {
                    tag("frnt");
                    pending.push_back({node.front, 0});
                }
            } else if (stage == 1) {
                pending.push_back({index, 2});
                if (node.back >= 0) {
                    tag("back");
                    pending.push_back({node.back, 0});
                }
            } else {
                tag("endo");
            }
        }
    }
    std::string bytes;
};

// A textured-layout polygon record (kind 14 unless given) over corner
// indices with its plane (normal x 65535, distance); a zero plane draws from
// either side.
inline std::vector<int32_t> polygon(const std::vector<int32_t>& corners, int32_t kind = 14,
    std::array<int32_t, 4> plane = {0, 0, 0, 0})
{
    std::vector<int32_t> r = {kind, static_cast<int32_t>(corners.size()), plane[0], plane[1], plane[2], plane[3]};
    for (size_t i = 0; i < corners.size(); ++i) {
        r.push_back(corners[i]);
        r.push_back(i == 1 || i == 2 ? 63 << 16 : 0);
        r.push_back(i >= 2 ? 63 << 16 : 0);
    }
    return r;
}

// A texture record naming `name`.
inline std::vector<int32_t> textureRecord(const char* name)
{
    std::vector<int32_t> r(6, 0);
    r[0] = 13;
    std::memcpy(&r[2], name, std::min<size_t>(std::strlen(name), 15));
    return r;
}

// The records followed by the end record.
inline std::vector<int32_t> recordList(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    out.push_back(0);
    return out;
}

// The model hooks replaced by recorders for the life of the object.
class CRecordingHooks {
public:
    static inline std::vector<std::string> calls;
    static inline int nightResult = 1;

    CRecordingHooks() : mPrevious(gModelHooks)
    {
        calls.clear();
        nightResult = 1;
        gModelHooks = SModelHooks();
    }
    ~CRecordingHooks() { gModelHooks = mPrevious; }

private:
    SModelHooks mPrevious;
};

// The scene with a models folder and the models installed.
class ModelSceneTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        scene::SceneTest::SetUp();
        installModels();
        const uint8_t grey[3] = {128, 128, 128};
        for (const char* name : {"box.raw", "a.raw", "b.raw", "brick.raw", "shadow.raw"})
            writeCheckerTexture(name, 8, grey, grey);
    }
    void writeBytes(const char* folder, const char* name, const std::string& bytes)
    {
        render_test::writeFile(root_ / folder / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};

}  // namespace models_test
