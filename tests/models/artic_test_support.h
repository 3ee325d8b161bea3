#pragma once
// Articulated model test helpers: a geometry model that records its draws
// and answers with a fixed box, nodes made by hand, and text compared with
// golden files under tests/data/models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/artic/artic_model.h"

namespace artic_test {

// A geometry model that logs "draw <name>" and gives its box.
class CFakeGeometry : public CModel {
public:
    static inline std::vector<std::string> log;

    CFakeGeometry(const char* name, int32_t lo, int32_t hi) : mName(name), mLo(lo), mHi(hi) { }
    void Load(const char*) override { }
    void Release() override { delete this; }
    void Draw() override { log.push_back("draw " + mName); }
    void DrawShadow(const SVector&, const SVector&) override { log.push_back("shadow " + mName); }
    void DrawBoundingBox() override { }
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override
    {
        for (int k = 0; k < 3; ++k) {
            minimum[k] = mLo;
            maximum[k] = mHi;
        }
    }
    int32_t GetRadius() const override { return 0; }
    int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override
    {
        dx = dy = dz = mHi - mLo;
        return dz;
    }
    int IsShared() const override { return 0; }
    CModel* AddRef() override { return new CFakeGeometry(mName.c_str(), mLo, mHi); }
    void CollectTextures(StringList*) override { }
    int HitTest(const SVector&, const SVector&) override { return 0; }
    int HitTestDetail(const SVector&, const SVector&, SModelHit&) override { return 0; }

private:
    std::string mName;
    int32_t mLo, mHi;
};

// A node named `name` under `parent` (null: a root), with fake geometry.
inline CArticModel* node(const char* name, CArticModel* parent = nullptr, bool geometry = true)
{
    auto* made = new CArticModel;
    made->SetPartName(name);
    if (geometry) made->SetGeometryModel(new CFakeGeometry(name, -256, 256));
    if (parent) parent->AddChild(made);
    return made;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// tests/data/models/<name> against the text; ZAV_UPDATE_GOLDEN=1 writes it.
inline void expectGoldenText(const std::string& name, const std::string& text)
{
    const std::string path = std::string(ZAV_TEST_DATA_DIR) + "/models/" + name;
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, readText(path)) << "golden " << name;
}

}  // namespace artic_test
