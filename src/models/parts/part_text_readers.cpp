// The key-frame importer's two text readers of a part: the mesh text of a
// modeller's export and the texture mapping of its ASCII scene file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "models/parts/artic_part.h"

namespace {

// Tokens of the scene file are read up to this length.
constexpr int kTokenLength = 80;
// Mapped u and v stay inside the texture.
constexpr float kLastTexel = 0.999999f;

bool nextToken(FILE* file, char (&token)[kTokenLength + 1])
{
    return std::fscanf(file, "%80s", token) == 1;
}

// Skips to the token; stops quietly at the end of the file.
void skipTo(FILE* file, const char* wanted)
{
    char token[kTokenLength + 1];
    while (nextToken(file, token))
        if (std::strcmp(token, wanted) == 0) return;
}

// The next token that begins with the prefix; the end of the file is an error.
std::string findPrefixed(FILE* file, const char* prefix)
{
    char token[kTokenLength + 1];
    const size_t length = std::strlen(prefix);
    while (nextToken(file, token))
        if (std::strncmp(token, prefix, length) == 0) return token;
    VRK_RAISE_F(gMsgUnexpectedError, "Hit end looking for modelial : %s", prefix);
}

// "U:0.5": the number after the first two characters.
float numberAfterTwo(const std::string& token)
{
    return token.size() > 2 ? static_cast<float>(std::atof(token.c_str() + 2)) : 0.0f;
}

float clampMapping(float value) { return std::clamp(value, 0.0f, kLastTexel); }

[[noreturn]] void refuseMesh(const char* message) { VRK_RAISE(message, gMsgUnexpectedError); }

}  // namespace

void CArticPart::ReadMeshText(FILE* file)
{
    int count = 0;
    if (std::fscanf(file, "%d\n", &count) != 1 || count < 0) refuseMesh("CArticPart::ReadMeshText - Bad vertex count");
    if (count > kPartMaxVertices) refuseMesh("Too many verticies!");
    vertexCount = 0;
    polygonCount = 0;
    for (int i = 0; i < count; ++i) {
        float a = 0, b = 0, c = 0, ignored1 = 0, ignored2 = 0;
        if (std::fscanf(file, "%f %f %f %f %f\n", &a, &b, &c, &ignored1, &ignored2) != 5) return;
        // The modeller's second value is depth and its third is height.
        CPartVertex& vertex = Vertex(vertexCount);
        vertex.x = a;
        vertex.z = b;
        vertex.y = c;
        ++vertexCount;
    }
    int faces = 0;
    if (std::fscanf(file, "%d\n", &faces) != 1) return;
    if (faces < 0 || faces > kPartMaxPolygons) refuseMesh("CArticPart::ReadMeshText - Too many polygons!");
    for (int f = 0; f < faces; ++f) {
        int i0 = 0, i1 = 0, i2 = 0, ignored = 0;
        if (std::fscanf(file, "%d %d %d %d\n", &i0, &i1, &i2, &ignored) != 4) return;
        for (int index : {i0, i1, i2})
            if (index < 0 || index >= vertexCount) refuseMesh("CArticPart::ReadMeshText - Corner outside the vertices!");
        CPartPolygon& polygon = Polygon(polygonCount);
        polygon = CPartPolygon();
        // The modeller winds the other way round.
        polygon.AddCorner(i2, 0.0f, 0.0f);
        polygon.AddCorner(i1, 0.0f, 0.0f);
        polygon.AddCorner(i0, 0.0f, 0.0f);
        polygon.shading = 2;
        ++polygonCount;
    }
}

void CArticPart::ApplyVertexUV(const std::vector<float>& u, const std::vector<float>& v)
{
    for (int f = 0; f < polygonCount; ++f) {
        CPartPolygon& polygon = Polygon(f);
        for (int c = 0; c < polygon.n; ++c) {
            const int vertex = polygon.index[c];
            if (vertex < 0 || static_cast<size_t>(vertex) >= u.size() || static_cast<size_t>(vertex) >= v.size())
                continue;
            polygon.u[c] = u[static_cast<size_t>(vertex)];
            polygon.v[c] = v[static_cast<size_t>(vertex)];
        }
    }
}

void CArticPart::ReadAsciiMapping(FILE* file)
{
    skipTo(file, (std::string("\"") + name + "\"").c_str());
    skipTo(file, "Mapped");
    skipTo(file, "Vertex");
    skipTo(file, "list:");
    std::vector<float> u(static_cast<size_t>(vertexCount), 0.0f);
    std::vector<float> v(static_cast<size_t>(vertexCount), 0.0f);
    for (int i = 0; i < vertexCount; ++i) {
        const float mappedU = numberAfterTwo(findPrefixed(file, "U"));
        const float mappedV = 1.0f - numberAfterTwo(findPrefixed(file, "V"));
        // Kept x 256: the part's texture coordinates span 256 a texture.
        u[static_cast<size_t>(i)] = clampMapping(mappedU) * 256.0f;
        v[static_cast<size_t>(i)] = clampMapping(mappedV) * 256.0f;
    }
    ApplyVertexUV(u, v);
    skipTo(file, "Face");
    skipTo(file, "list:");
    for (int f = 0; f < polygonCount; ++f) {
        skipTo(file, (std::to_string(f) + ":").c_str());
        std::string material = findPrefixed(file, "Material:").substr(std::strlen("Material:"));
        // "Material:"name"": the opening quote goes, the closing one becomes
        // the texture's extension.
        if (!material.empty()) material.erase(0, 1);
        if (!material.empty()) material.pop_back();
        material += ".RAW";
        CPartPolygon& polygon = Polygon(f);
        setPartName(polygon.texture, material.c_str());
        setPartName(polygon.originalTexture, material.c_str());
        polygon.translucent = std::toupper(static_cast<unsigned char>(polygon.originalTexture[0])) == 'X' ? 1 : 0;
    }
}
