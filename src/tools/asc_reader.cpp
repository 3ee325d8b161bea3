// The older ASCII export (.asc): named objects, each a tri-mesh with a vertex
// list ("Vertex 0: X:.. Y:.. Z:.. [U:.. V:..]") and a face list
// ("Face 0: A:0 B:1 C:2 ..."), a mapped face followed by its material line.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "tools/mesh_scanner.h"
#include "tools/mesh_scene.h"

namespace tools {
namespace {

constexpr float kMaxTexture = 0.999999f;

// A line of the optional conversion log; the format is checked as printf's.
__attribute__((format(printf, 2, 3))) void logf(std::FILE* log, const char* format, ...)
{
    if (!log) return;
    va_list values;
    va_start(values, format);
    std::vfprintf(log, format, values);
    va_end(values);
}

std::string upperCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The texture of a mapped face: up to 8 letters and digits from inside the
// first double quote of its material line, and ".RAW"; empty without a quote.
std::string textureOfLine(const std::string& line)
{
    const size_t quote = line.find('"');
    if (quote == std::string::npos) return {};
    std::string name;
    for (size_t i = quote + 1; i < line.size() && name.size() < 8; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(line[i]))) break;
        name += line[i];
    }
    return name + ".RAW";
}

// A corner word "A:12": the number after the colon.
int cornerOf(const std::string& word)
{
    const char* digits = word.c_str() + 2;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || value < 0 || value > kMaxMeshPoints) return -1;
    return static_cast<int>(value);
}

void readObject(CMeshScanner& scan, SMeshScene& scene, std::FILE* log)
{
    std::string word, name;
    if (!scan.word(word) || !scan.quoted(name)) throw CMeshTextError("Premature EOF!");
    // The name was read with its opening quote when it held no blanks.
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    logf(log, "Object name : %s\n", name.c_str());
    if (!scan.word(word) || word != "Tri-mesh,") return;

    std::string vertexWord, faceWord;
    int vertexCount = 0, faceCount = 0;
    if (!scan.word(vertexWord) || !scan.integer(vertexCount) || !scan.word(faceWord) || !scan.integer(faceCount) ||
        vertexCount < 0 || faceCount < 0)
        throw CMeshTextError("Unable to read the vertex and face counts!");
    logf(log, "Vertex count : %d Face count : %d\n", vertexCount, faceCount);
    if (vertexCount > kMaxMeshPoints - static_cast<int>(scene.points.size()))
        throw CMeshTextError("Too many vetices encountered. Increase the # of MAX_VERTICES supported and recompile the file.");
    if (faceCount > kMaxMeshPolygons - static_cast<int>(scene.polygons.size()))
        throw CMeshTextError("Too many polygons encountered. Increase the # of MAX_POLYGONS supported and recompile the file.");

    if (!scan.word(word)) throw CMeshTextError("Premature EOF!");
    const bool mapped = word == "Mapped";
    if (mapped) {
        logf(log, "OBJECT IS TEXTURE MAPPED!!!\n");
        if (!scan.word(word)) throw CMeshTextError("Premature EOF!");
    }
    if (word == "Hidden") return;
    if (!scan.word(word) || word != "list:") throw CMeshTextError("This should have been vertex list!");

    const int base = static_cast<int>(scene.points.size());
    for (int i = 0; i < vertexCount; ++i) {
        std::string first, second;
        float x = 0, y = 0, z = 0, u = 0, v = 0;
        if (!scan.word(first) || !scan.word(second) || !scan.label("X:") || !scan.real(x) || !scan.label("Y:") ||
            !scan.real(y) || !scan.label("Z:") || !scan.real(z))
            throw CMeshTextError("Unable to read vertex " + std::to_string(i) + "!");
        if (scan.label("U:") && scan.real(u) && scan.label("V:")) scan.real(v);
        if (!mapped) u = v = 0;
        logf(log, "Vertex %d : %f %f %f %f %f\n", i, x, y, z, u, v);
        v = std::min(1.0f - v, kMaxTexture);
        u = std::min(u, kMaxTexture);
        scene.points.push_back({x, z, y, u, v});
    }

    if (!scan.word(word) || !scan.word(word) || word != "list:")
        throw CMeshTextError("This was supposed to be face list:");
    const int part = static_cast<int>(scene.parts.size());
    int corners[3] = {-1, -1, -1};
    for (int faces = 0; faces < faceCount;) {
        if (!scan.word(word)) throw CMeshTextError("Premature EOF!");
        logf(log, "Scan : %s\n", word.c_str());
        if (word.size() < 2 || word[1] != ':' || word[0] < 'A' || word[0] > 'C') continue;
        corners[word[0] - 'A'] = cornerOf(word);
        if (word[0] != 'C') continue;

        logf(log, "Points : %d %d %d\n", corners[0], corners[1], corners[2]);
        for (int corner : corners) {
            if (corner < 0 || corner >= vertexCount)
                throw CMeshTextError("Face " + std::to_string(faces) + " names a vertex the object does not have!");
        }
        SMeshPolygon polygon;
        polygon.part = part;
        if (mapped) {
            std::string rest, material;
            scan.line(rest);
            logf(log, "First : %s", rest.c_str());
            scan.line(material);
            logf(log, "TMAPF: %s", material.c_str());
            polygon.texture = textureOfLine(material);
            if (polygon.texture.empty()) {
                logf(log, "Unable to find texture map for this facet!\n");
                if (log) std::fprintf(stderr, "Unable to find texture map for this facet!\n");
                // As one character: GCC 12 at -O3 takes the copy of a literal
                // into the short string for an overlapping one.
                polygon.texture.assign(1, 'x');
            } else {
                logf(log, "Texture filename: %s\n", polygon.texture.c_str());
                if (std::find(scene.textures.begin(), scene.textures.end(), polygon.texture) == scene.textures.end()) {
                    if (static_cast<int>(scene.textures.size()) >= kMaxMeshTextures)
                        throw CMeshTextError("Too many textures encountered. Increase the # of MAX_TEXTURES supported and recompile the file.");
                    scene.textures.push_back(polygon.texture);
                }
            }
        }
        // The corners are kept as C, B, A.
        for (int k = 0; k < 3; ++k) {
            const int index = base + corners[2 - k];
            polygon.vertices[k] = index;
            polygon.u[k] = scene.points[index].u * 256.0f;
            polygon.v[k] = scene.points[index].v * 256.0f;
        }
        scene.polygons.push_back(std::move(polygon));
        corners[0] = corners[1] = corners[2] = -1;
        ++faces;
    }
    scene.parts.push_back(upperCase(name));
}

}  // namespace

void readAscScene(const std::string& text, SMeshScene& scene, std::FILE* log)
{
    CMeshScanner scan(text);
    while (scan.find("Named")) readObject(scan, scene, log);
}

}  // namespace tools
