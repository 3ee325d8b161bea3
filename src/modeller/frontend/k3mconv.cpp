#include "modeller/frontend/k3mconv.h"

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

namespace modeller {

namespace {

constexpr float kFeetToInches = 12.0f;
constexpr float kTexels = 256.0f;

const char* const kUsage =
    "usage: k3mconv model.mdl [out.k3m] [--ignore PATTERN]... [--ignore-hidden] [--frames A..B] [--scale F]\n"
    "               [--lights none|on|off|all] [--no-cameras] [--rotate180] [--config DIR] [--save-options]\n";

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
        } else if (word == "--config") {
            if (!value(args.configDir)) return false;
        } else if (word == "--save-options") {
            args.saveOptions = true;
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
    SArguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "%s%s", error == kUsage ? "" : "k3mconv: ", error.c_str());
        if (error != kUsage) std::fprintf(stderr, "\n%s", kUsage);
        return 1;
    }
    std::string bytes;
    if (!readWhole(args.input, bytes)) return fail("cannot read " + args.input);
    auto model = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    if (!parseMdl(args.input, bytes, *model, refusal)) return fail(args.input + ": " + refusal.text);

    CMemoryHost host;
    host.configDir = args.configDir;
    if (args.saveOptions && !args.configDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(args.configDir, ignored);
    }
    BuildHostScene(*model, host);

    K3mExporter exporter;
    exporter.saveSettings = args.saveOptions;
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
