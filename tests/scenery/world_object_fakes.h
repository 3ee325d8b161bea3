#pragma once
// Recording stand-ins for the parts of a model object that other subsystems
// own (model manager, camera manager, shadow) and for the globe's services,
// installed for the life of a fixture object.
#include <string>
#include <vector>

#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"

namespace world_test {

// A model manager that holds one model, named by its 'file' item, with a
// fixed bounding box.
class FakeModelManager : public CModelManagerInterface {
public:
    static inline int32_t boxMinimum[3] = {0, 0, 0};
    static inline int32_t boxMaximum[3] = {0, 0, 0};

    std::string file;

    CModelManagerInterface* Clone() const override { return new FakeModelManager(*this); }
    bool HoldsModel() const override { return !file.empty(); }
    void GetCurrentModelFileName(VRKStr& out) const override { out = file.c_str(); }
    void SetModelOption(int32_t) override { }
    void AddLevelOfDetail(const char* fileName, int32_t, int32_t) override { file = fileName; }
    // A non-null token while a file is held; the tests never use it as a model.
    CModel* GetCurrentModel() override { return file.empty() ? nullptr : reinterpret_cast<CModel*>(this); }
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override
    {
        for (int i = 0; i < 3; ++i) {
            minimum[i] = boxMinimum[i];
            maximum[i] = boxMaximum[i];
        }
    }
    void GetReferencePoint(int32_t point[3]) const override { point[0] = point[1] = point[2] = 0; }
    int32_t GetSwitchMode() const override { return 0; }
    void SelectLevelOfDetail(int32_t, double) override { }
    void SetViewerObject(bool) override { }
    void Draw() override { }
    void DrawShadow(const SVector&, const SVector&) override { }
    bool HasPart(const VRKStr&) const override { return false; }
    void SetPartState(const VRKStr&, bool) override { }
    void RefreshModel() override { }
    bool IntersectSegment(const SVector&, const SVector&, int32_t, SVector&, SVector&, int32_t&) override
    {
        return false;
    }
    void AddFiles(StringList& files) override { files.add(new VRKStr(("models\\" + file).c_str())); }
    void AddFilesPass2(StringList&) override { }
    void AddFilesPass3(StringList&) override { }

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'file') return CModelManagerInterface::ReadTag(tag, stream);
        VRKStr name;
        stream.ReadString(name);
        file = name.getText();
        return kTagHandled;
    }
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('file');
        stream.WriteString(VRKStr(file.c_str()));
    }
};

// Installs the fake model manager (no cameras, no shadows) and restores the
// previous creation functions afterwards.
class ModelPartsInstalled {
public:
    ModelPartsInstalled() : mPrevious(gModelPartFactory)
    {
        gModelPartFactory = SModelPartFactory();
        gModelPartFactory.createModelManager = []() -> CModelManagerInterface* { return new FakeModelManager; };
    }
    ~ModelPartsInstalled() { gModelPartFactory = mPrevious; }

private:
    SModelPartFactory mPrevious;
};

// A flat globe at a settable elevation, with a settable latitude limit.
class GlobeInstalled {
public:
    static inline double elevation = 0.0;
    static inline double latitudeLimit = 1e12;
    static inline int clamps = 0;

    GlobeInstalled() : mPrevious(gWorldGlobeHooks)
    {
        elevation = 0.0;
        latitudeLimit = 1e12;
        clamps = 0;
        gWorldGlobeHooks = SWorldGlobeHooks();
        gWorldGlobeHooks.getElevation = [](const SPosition&, bool) { return elevation; };
        gWorldGlobeHooks.isPastLatitudeLimit = [](const SPosition& p) { return p.latitude > latitudeLimit; };
        gWorldGlobeHooks.clampLatitude = [](SPosition& p) {
            ++clamps;
            p.latitude = latitudeLimit;
        };
    }
    ~GlobeInstalled() { gWorldGlobeHooks = mPrevious; }

private:
    SWorldGlobeHooks mPrevious;
};

} // namespace world_test
