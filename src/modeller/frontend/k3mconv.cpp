#include "modeller/frontend/k3mconv.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "modeller/exporter/export_options.h"
#include "modeller/exporter/k3m_exporter.h"
#include "platform/program_info.h"
#include "modeller/exporter/texture_export.h"
#include "platform/path.h"
#include "modeller/importer/import_options.h"
#include "modeller/importer/k3m_importer.h"
#include "models/shape/k3m_reader.h"

namespace modeller {

namespace {

constexpr float kFeetToInches = 12.0f;
constexpr float kTexels = 256.0f;

const char* const kUsage =
    "usage: k3mconv model.mdl|model.k3m|file.lc|file.pos [out.k3m|out.mdl] [--ignore PATTERN]... [--ignore-hidden]\n"
    "               [--frames A..B] [--scale F] [--lights none|on|off|all] [--no-cameras] [--rotate180]\n"
    "               [--no-geometry] [--no-omni] [--no-spots] [--no-import-cameras] [--import-scale F]\n"
    "               [--import-rotate180] [--config DIR] [--save-options]\n"
    "               [--textures same|DIR] [--scale-textures] [--palquant] [--palquant-program P] [--art DIR]\n"
    "       k3mconv image.raw image.tga\n";

int fail(const std::string& text)
{
    std::fprintf(stderr, "k3mconv: %s\n", text.c_str());
    return 1;
}

struct SArguments {
    std::string input, output, configDir;
    std::vector<std::string> ignore;
    bool haveIgnore = false;
    bool ignoreHidden = false, noCameras = false, rotate = false, saveOptions = false;
    bool haveFrames = false;
    int firstFrame = 0, lastFrame = 0;
    std::string scale;
    int lights = -1;
    bool noGeometry = false, noOmni = false, noSpots = false, noImportCameras = false, importRotate = false;
    std::string importScale;
    std::string textures;  // empty: none; "same": beside the K3M; else a folder
    bool scaleTextures = false, palquant = false;
    std::string palquantProgram, artDir;
};

bool parseFrames(const std::string& text, int& first, int& last)
{
    int used = 0;
    return std::sscanf(text.c_str(), "%d..%d%n", &first, &last, &used) == 2 &&
           static_cast<size_t>(used) == text.size();
}

// False with the message to show.
bool parseArguments(int argc, char** argv, SArguments& args, std::string& error)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return error = word + " needs a value", false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (word == "--ignore") {
            if (!value(text)) return false;
            args.ignore.push_back(text);
            args.haveIgnore = true;
        } else if (word == "--ignore-hidden") {
            args.ignoreHidden = true;
        } else if (word == "--frames") {
            if (!value(text)) return false;
            if (!parseFrames(text, args.firstFrame, args.lastFrame))
                return error = "--frames takes A..B, not " + text, false;
            args.haveFrames = true;
        } else if (word == "--scale") {
            if (!value(args.scale)) return false;
        } else if (word == "--lights") {
            if (!value(text)) return false;
            const std::map<std::string, int> modes{{"none", 0}, {"on", 1}, {"off", 2}, {"all", 3}};
            const auto found = modes.find(text);
            if (found == modes.end()) return error = "--lights takes none, on, off or all, not " + text, false;
            args.lights = found->second;
        } else if (word == "--no-cameras") {
            args.noCameras = true;
        } else if (word == "--rotate180") {
            args.rotate = true;
        } else if (word == "--no-geometry") {
            args.noGeometry = true;
        } else if (word == "--no-omni") {
            args.noOmni = true;
        } else if (word == "--no-spots") {
            args.noSpots = true;
        } else if (word == "--no-import-cameras") {
            args.noImportCameras = true;
        } else if (word == "--import-scale") {
            if (!value(args.importScale)) return false;
        } else if (word == "--import-rotate180") {
            args.importRotate = true;
        } else if (word == "--config") {
            if (!value(args.configDir)) return false;
        } else if (word == "--save-options") {
            args.saveOptions = true;
        } else if (word == "--textures") {
            if (!value(args.textures)) return false;
            if (args.textures.empty()) return error = "--textures takes same or a folder", false;
        } else if (word == "--scale-textures") {
            args.scaleTextures = true;
        } else if (word == "--palquant") {
            args.palquant = true;
        } else if (word == "--palquant-program") {
            if (!value(args.palquantProgram)) return false;
        } else if (word == "--art") {
            if (!value(args.artDir)) return false;
        } else if (word.size() > 1 && word[0] == '-') {
            return error = "unknown option " + word, false;
        } else {
            positional.push_back(word);
        }
    }
    if (positional.empty() || positional.size() > 2) return error = kUsage, false;
    args.input = positional[0];
    if (positional.size() == 2) {
        args.output = positional[1];
    } else if (ImportKindOf(args.input) != EImportKind::None) {
        return error = "an imported file needs an output name", false;
    } else {
        args.output = std::filesystem::path(args.input).replace_extension(".k3m").string();
    }
    if (args.configDir.empty()) {
        if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
            args.configDir = std::string(config) + "/k3mconv";
        else if (const char* home = std::getenv("HOME"); home && *home)
            args.configDir = std::string(home) + "/.config/k3mconv";
    }
    return true;
}

// What an import did to the file's coordinates, undone on the way to .MDL.
struct SImportedScale {
    float scale = 1;
    bool rotate = false;
};

bool isMdlName(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.size() == 4 && (extension[1] | 0x20) == 'm' && (extension[2] | 0x20) == 'd' &&
           (extension[3] | 0x20) == 'l';
}

// A K3M, LC or POS file into the host through the importer; the import
// options override k3mmport.ini of the configuration folder.
bool importInto(const SArguments& args, CMemoryHost& host, SImportedScale& imported)
{
    if (!std::filesystem::is_regular_file(args.input)) return fail("cannot read " + args.input), false;
    K3mImporter importer;
    importer.importGeometry = 1;
    importer.useSettingsFile = !args.configDir.empty();
    importer.saveSettings = args.saveOptions;
    bool refused = false;
    importer.optionsUi = [&](CImportOptionsModel& options) {
        if (args.noGeometry) options.importGeometry = 0;
        if (args.noOmni) options.importOmni = 0;
        if (args.noSpots) options.importSpots = 0;
        if (args.noImportCameras) options.importCameras = 0;
        if (args.importRotate) options.rotate180 = 1;
        if (!args.importScale.empty()) options.scaleText = args.importScale;
        std::string message;
        if (!options.accept(message)) {
            refused = true;
            fail(message);
            return false;
        }
        return true;
    };
    importer.ReadK3mFile(args.input, host);
    for (const std::string& message : host.messages) fail(message);
    imported.scale = importer.scale;
    imported.rotate = importer.rotate180 != 0;
    return !refused;
}

void collectMeshNodes(IHostNode* node, std::vector<IHostNode*>& meshes, int& lights, int& cameras)
{
    if (!node) return;
    if (IHostObject* object = node->evalWorldState(0)) {
        if (object->superClassId() == kGeomObjectSuperClass) meshes.push_back(node);
        else if (object->superClassId() == kLightSuperClass) ++lights;
        else if (object->superClassId() == kCameraSuperClass) ++cameras;
    }
    for (int i = 0; i < node->numChildren(); ++i) collectMeshNodes(node->child(i), meshes, lights, cameras);
}

// The host's scene as .MDL: world vertices back in feet with y up and the
// import's scale and half turn undone, corners in file order, one part per
// mesh node.
int writeMdl(CMemoryHost& host, const SImportedScale& imported, const std::string& output)
{
    std::vector<IHostNode*> meshes;
    int lights = 0, cameras = 0;
    collectMeshNodes(host.rootNode(), meshes, lights, cameras);
    auto model = std::make_unique<ShapeModel>();
    const double sign = imported.rotate ? -1.0 : 1.0;
    const double k = static_cast<double>(imported.scale) / kFeetToInches;
    for (IHostNode* node : meshes) {
        const auto mesh = node->evalWorldState(0)->triMesh(0);
        if (!mesh) continue;
        if (model->nparts >= MAX_PARTS) return fail("too many parts for .MDL");
        const int part = model->nparts++;
        model->partNames[static_cast<size_t>(part)] = node->name();
        const Matrix3 transform = node->objectTransformAfterWarps(0);
        const int first = model->npoints;
        for (const Point3& local : mesh->vertices) {
            const Point3 p = local * transform;
            ShapePoint point;
            point.x = static_cast<float>(sign * p.x * k);
            point.y = static_cast<float>(p.z * k);
            point.z = static_cast<float>(sign * p.y * k);
            if (model->addPoint(point) < 0) return fail("too many points for .MDL");
        }
        IHostMaterial* material = node->material();
        const bool mapped = mesh->textureFaces.size() == mesh->faces.size();
        for (size_t f = 0; f < mesh->faces.size(); ++f) {
            const SHostFace& face = mesh->faces[f];
            ShapePolygon polygon;
            polygon.ncorners = 3;
            polygon.part = part;
            polygon.kind = kShapeFlat;
            IHostMaterial* sub = material ? material->subMaterial(face.materialIndex()) : nullptr;
            if (material && material->numSubMaterials() == 0) sub = nullptr;
            IHostTexmap* map = sub ? sub->subMap(kDiffuseMap) : nullptr;
            if (map && map->classId() == kBitmapMapClass) {
                polygon.kind = kShapeTextured;
                polygon.texture = k3mTextureName(map->bitmapFileName());
                polygon.sourceTexture = polygon.texture;
            }
            // The host's faces run against the file's order.
            for (int c = 0; c < 3; ++c) {
                polygon.corners[c] = first + face.v[2 - c];
                if (mapped) {
                    const int tv = mesh->textureFaces[f].t[2 - c];
                    if (tv >= 0 && static_cast<size_t>(tv) < mesh->textureVertices.size()) {
                        const Point3& t = mesh->textureVertices[static_cast<size_t>(tv)];
                        polygon.u[c] = t.x * kTexels;
                        polygon.v[c] = (1 - t.y) * kTexels;
                    }
                }
            }
            computePolygonPlane(*model, polygon);
            if (model->addPolygon(polygon) < 0) return fail("too many polygons for .MDL");
        }
    }
    computeVertexNormals(*model);
    if (lights || cameras)
        std::printf("k3mconv: %d lights and %d cameras left out: .MDL holds neither\n", lights, cameras);
    const std::string text = mdlText(*model);
    std::ofstream out(output, std::ios::binary);
    if (!out || !(out << text)) return fail("could not write " + output);
    return 0;
}

bool hasExtensionIgnoringCase(const std::string& path, const char* extension)
{
    const std::string actual = std::filesystem::path(path).extension().string();
    return ::strcasecmp(actual.c_str(), extension) == 0;
}

// A RAW texture as a TGA, a way to look at the system's RAW textures.
int rawToTga(const std::string& input, const std::string& output)
{
    bool said = false;
    RawActReader reader([&said](const std::string& text) {
        said = true;
        fail(text);
    });
    int status = 1;
    const std::unique_ptr<SRawImage> image = reader.LoadRawImage(input, status);
    if (!image) return said ? 1 : fail("cannot read " + input);
    const std::string bytes = encodeTextureTarga(*image, -1, -1);
    std::ofstream out(output, std::ios::binary);
    if (bytes.empty() || !out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return fail("could not write " + output);
    return 0;
}

// A texture name of the model in the folders it may lie in, any letter case;
// the name as it is when none holds it.
std::string findModelTexture(const std::string& name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const platform::SResolvedPath found = platform::resolvePathWithStatus(name, folder);
        if (found.exists) return found.path;
    }
    return platform::resolvePath(name);
}

bool readWhole(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return !file.bad();
}

}  // namespace

void BuildHostScene(const ShapeModel& model, CMemoryHost& host)
{
    // One standard material per texture name, shared by every part using it.
    std::map<std::string, std::shared_ptr<CMemoryMaterial>> materials;
    for (int part = 0; part < model.nparts; ++part) {
        CMemoryNode& node = host.root().addChild(model.partNames[static_cast<size_t>(part)]);
        SHostMesh mesh;
        std::map<int, int> local;  // model point -> mesh vertex, in first-use order
        std::vector<std::string> textureNames;
        bool untextured = false, textured = false;
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part) continue;
            if (polygon.texture.empty()) untextured = true;
            else textured = true;
        }
        auto materialIndex = [&](const ShapePolygon& polygon) -> uint32_t {
            if (polygon.texture.empty()) return static_cast<uint32_t>(textureNames.size());  // the last sub
            for (size_t i = 0; i < textureNames.size(); ++i)
                if (textureNames[i] == polygon.texture) return static_cast<uint32_t>(i);
            return 0;
        };
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part || polygon.texture.empty()) continue;
            bool known = false;
            for (const std::string& name : textureNames) known = known || name == polygon.texture;
            if (!known) textureNames.push_back(polygon.texture);
        }
        for (int p = 0; p < model.npoly; ++p) {
            const ShapePolygon& polygon = model.polys[static_cast<size_t>(p)];
            if (polygon.part != part) continue;
            int vertex[kShapeMaxCorners];
            for (int c = 0; c < polygon.ncorners; ++c) {
                const int point = polygon.corners[c];
                auto [at, added] = local.emplace(point, static_cast<int>(mesh.vertices.size()));
                if (added) {
                    const ShapePoint& s = model.points[static_cast<size_t>(point)];
                    mesh.vertices.push_back({s.x * kFeetToInches, s.z * kFeetToInches, s.y * kFeetToInches});
                }
                vertex[c] = at->second;
            }
            const uint32_t flags = textured ? materialIndex(polygon) << 16 : 0;
            // Fanned from the first corner and handed over turned round, as a
            // modeller's faces run against the file's order.
            for (int k = 2; k < polygon.ncorners; ++k) {
                const int corners[3] = {k, k - 1, 0};
                SHostFace face;
                SHostTextureFace textureFace;
                for (int c = 0; c < 3; ++c) {
                    face.v[c] = vertex[corners[c]];
                    textureFace.t[c] = static_cast<int>(mesh.textureVertices.size());
                    mesh.textureVertices.push_back(
                        {polygon.u[corners[c]] / kTexels, 1 - polygon.v[corners[c]] / kTexels, 0});
                }
                face.flags = flags;
                mesh.faces.push_back(face);
                mesh.textureFaces.push_back(textureFace);
            }
        }
        if (!textured) {
            mesh.textureVertices.clear();
            mesh.textureFaces.clear();
        } else {
            auto multi = std::make_shared<CMemoryMaterial>();
            for (const std::string& name : textureNames) {
                std::shared_ptr<CMemoryMaterial>& shared = materials[name];
                if (!shared) shared = CMemoryMaterial::standard(name);
                multi->subs.push_back(shared);
            }
            if (untextured) multi->subs.push_back(CMemoryMaterial::standard(""));
            node.nodeMaterial = multi;
        }
        node.object = CMemoryObject::mesh(std::move(mesh));
    }
}

int k3mconvMain(int argc, char** argv)
{
    if (platform::answerHelpOrVersion(argc, argv, "k3mconv", [] { std::fputs(kUsage, stdout); })) return 0;
    SArguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "%s%s", error == kUsage ? "" : "k3mconv: ", error.c_str());
        if (error != kUsage) std::fprintf(stderr, "\n%s", kUsage);
        return 1;
    }
    if (hasExtensionIgnoringCase(args.input, ".raw") && hasExtensionIgnoringCase(args.output, ".tga"))
        return rawToTga(args.input, args.output);
    CMemoryHost host;
    host.configDir = args.configDir;
    if (args.saveOptions && !args.configDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(args.configDir, ignored);
    }
    SImportedScale imported;
    K3mExporter exporter;
    if (ImportKindOf(args.input) != EImportKind::None) {
        if (!importInto(args, host, imported)) return 1;
    } else {
        std::string bytes;
        if (!readWhole(args.input, bytes)) return fail("cannot read " + args.input);
        auto model = std::make_unique<ShapeModel>();
        SShapeRefusal refusal;
        if (!parseMdl(args.input, bytes, *model, refusal)) return fail(args.input + ": " + refusal.text);
        BuildHostScene(*model, host);
        // The model's texture names: in --art's folder, else beside the model
        // and in its ART folder.
        std::vector<std::string> folders;
        if (!args.artDir.empty()) {
            folders.push_back(args.artDir);
        } else {
            std::string modelFolder = std::filesystem::path(args.input).parent_path().string();
            if (modelFolder.empty()) modelFolder = ".";
            folders = {modelFolder, platform::resolvePath("ART", modelFolder)};
        }
        exporter.resolveTexture = [folders](const std::string& name) { return findModelTexture(name, folders); };
    }
    if (isMdlName(args.output)) return writeMdl(host, imported, args.output);

    exporter.saveSettings = args.saveOptions;
    STextureExportSettings textureSettings;
    textureSettings.palquantProgram = args.palquantProgram;
    installTextureExport(exporter, textureSettings);
    bool refused = false;
    exporter.optionsUi = [&](CExportOptionsModel& options) {
        if (args.haveIgnore) {
            options.patterns = args.ignore;
            options.selected.assign(args.ignore.size(), false);
        }
        if (args.ignoreHidden) options.ignoreHidden = 1;
        if (args.noCameras) options.exportCameras = 0;
        if (args.rotate) options.rotate180 = 1;
        if (args.lights >= 0) options.lightMode = args.lights;
        if (!args.scale.empty()) options.scaleText = args.scale;
        if (!args.textures.empty()) {
            options.exportTextures = 1;
            options.useTextureDirectory = args.textures == "same" ? 0 : 1;
            if (options.useTextureDirectory) {
                std::error_code ignored;
                options.textureDirectory = std::filesystem::absolute(args.textures, ignored).string();
            }
        }
        if (args.scaleTextures) options.scaleTo256 = 1;
        if (args.palquant) options.runPalquant = 1;
        if (args.haveFrames) {
            const bool inside = args.firstFrame >= options.sliderMin() && args.firstFrame <= options.sliderMax() &&
                                args.lastFrame >= options.sliderMin() && args.lastFrame <= options.sliderMax();
            if (!inside) {
                refused = true;
                fail(k3mFormat("frames %d..%d lie outside the animation range %d..%d", args.firstFrame,
                               args.lastFrame, options.sliderMin(), options.sliderMax()));
                return false;
            }
            options.setStartFrame(args.firstFrame);
            options.setEndFrame(args.lastFrame);
        }
        const CExportOptionsModel::SCheck check = options.pressOk();
        if (!check.ok) {
            refused = true;
            fail(check.message);
        }
        return check.ok;
    };
    // A modeller hands its exporters a full path.
    std::error_code ignored;
    const std::string output = std::filesystem::absolute(args.output, ignored).string();
    const int written = exporter.WriteK3mFile(output, host);
    for (const std::string& message : host.messages) fail(message);
    if (refused) return 1;
    if (!written) return fail("could not write " + output);
    return 0;
}

}  // namespace modeller
