#pragma once
// The second modeller's K3M exporter (the vrkplugs module): one generic
// layout command that asks for its options, counts the scene, writes the
// K3M file of version 103 and copies the textures to 24-bit TGAs, all
// through the host's services. The file is written under a temporary name
// beside the target and renamed over it when complete, so a failure leaves
// the old file as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "modeller/k3m/k3m_text.h"
#include "modeller/layout/layout_panel.h"
#include "modeller/layout/layout_services.h"

namespace modeller {

inline constexpr int kLayoutMaxObjects = 4096;
inline constexpr int kLayoutMaxLights = 4096;
// Metres to feet.
inline constexpr double kLayoutScale = 3.281;

struct MaterialRecord {
    std::string path;  // the texture image
    int twoSided = 0;
    bool operator==(const MaterialRecord&) const = default;
};

// The part name of an item: every ".lwo" (any letter case) removed; "null"
// for a missing or empty name.
std::string PlugInName(const std::string& itemName);

// The host's services by role, as the activation found them.
struct SLayoutServices {
    ILayoutMessages* messages = nullptr;
    ILayoutItemInfo* items = nullptr;
    ILayoutSceneInfo* scene = nullptr;
    ILayoutLightInfo* lights = nullptr;
    ILayoutCameraInfo* cameras = nullptr;
    ILayoutObjectInfo* objects = nullptr;
    ILayoutObjectAccess* access = nullptr;
    ILayoutObjectHelp* help = nullptr;
    ILayoutPanelServices* panels = nullptr;
    ILayoutDirectoryInfo* directories = nullptr;
    ILayoutImageList* images = nullptr;
};

// One export: the tables of Count and the sections written from them.
class CLayoutK3mExport {
public:
    explicit CLayoutK3mExport(const SLayoutServices& services) : s_(services) {}
    ~CLayoutK3mExport() { freeAll(); }
    CLayoutK3mExport(const CLayoutK3mExport&) = delete;
    CLayoutK3mExport& operator=(const CLayoutK3mExport&) = delete;

    SLayoutOptions options;

    // The objects with polygons and points, their meshes and triangles, the
    // materials and totals. False after the error was shown.
    bool CountSceneObjects();
    bool CountLights();
    // The whole file's text after the counts; false after the error.
    bool WriteSections(CK3mText& out);
    // The 24-bit TGA copies of the materials' images (texture mode 1 or 2).
    bool ExportTextures();
    // Writes the K3M file (and the textures) with the options as they are;
    // false after the error was shown.
    bool Export();

    const std::vector<MaterialRecord>& materials() const { return materials_; }
    int cameraCount() const { return cameraCount_; }

private:
    struct SObject {
        LayoutItem item = 0;
        LayoutMesh mesh = 0;
        int points = 0, triangles = 0;
        std::string filename;
    };
    void error(const std::string& line, const std::string& second = {});
    bool materialOf(LayoutMesh mesh, const SLayoutPolygon& polygon, MaterialRecord& record);
    void vector(LayoutItem item, int which, double time, double out[3]);
    void angles(LayoutItem item, double time, double out[3]);
    double timeOf(int frame) const;
    bool writeTriangles(CK3mText& out);
    bool writeVertices(CK3mText& out);
    void writeLights(CK3mText& out);
    void writeCameras(CK3mText& out);
    void writePartTree(CK3mText& out);
    void writePosOrient(CK3mText& out);
    void freeAll();

    SLayoutServices s_;
    std::vector<SObject> objects_;
    std::vector<LayoutItem> lights_;
    std::vector<MaterialRecord> materials_;
    LayoutItem camera_ = 0;
    int pointTotal_ = 0, triangleTotal_ = 0, cameraCount_ = 0;
};

// The activation of the "LayoutGeneric" server: 1 when the version is not
// 3, 2 when a service is missing (its message shown, none for the messages
// service itself), else 0, also after a cancel or an error.
int ActivateK3mExport(long version, ILayoutGlobals* global, void* local, void* serverData);

// The module descriptor the host finds by name: synchronisation word,
// descriptor version, machine type, start-up and shut-down functions and the
// server list ended by an empty record.
struct SLayoutServerRecord {
    const char* className;
    const char* name;
    int (*activate)(long, ILayoutGlobals*, void*, void*);
};
struct SLayoutModuleDescriptor {
    uint32_t sync;
    uint32_t version;
    uint32_t machine;
    void* (*startup)();
    void (*shutdown)(void*);
    const SLayoutServerRecord* servers;
};
extern "C" const SLayoutModuleDescriptor _mod_descrip;

}  // namespace modeller
