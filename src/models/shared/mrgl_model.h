#pragma once
// CMRGLModel: a model drawn from an MRGL display list loaded from a ".bin"
// file in the models folder; shared by file name.
#include <cstdint>

#include "models/shared/model.h"
#include "render/mrgl/mrgl.h"

class CStreamableObject;

class CMRGLModel : public CModel {
public:
    CMRGLModel() = default;
    ~CMRGLModel() override;

    // The factory's creation callback for ('modl', 'mrgl').
    static CStreamableObject* Create();

    void Load(const char* fileName) override;
    void Draw() override;
    void DrawEnvironmentMap() override;
    void DrawShadow(const SVector& lightA, const SVector& lightB) override;
    void DrawBoundingBox() override;
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
    int32_t GetRadius() const override;
    int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override;
    int IsShared() const override { return 1; }
    // This model, counted up.
    CModel* AddRef() override;
    using CModel::operator=;
    // The texture names of the list, each once (compared with case).
    void CollectTextures(StringList* files) override;
    int HitTest(const SVector& start, const SVector& end) override;
    int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) override;

    int32_t* GetMrgl() const { return mList; }
    // A copy of the other's list and bounds under its name, counted once.
    virtual void Assign(const CMRGLModel& other);

private:
    int32_t* mList = nullptr;
    SModelBounds mBounds = {};
};
