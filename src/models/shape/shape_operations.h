#pragma once
// The shape editor's one-shot operations on the whole of gShapeModel:
// centring, grounding, scaling and sizing, squashing and crushing, turning
// inside out, simple texture mapping, combining textures, detaching and
// bisecting faces, the sphere, shell and octant generators and the
// texture-coordinate squeeze for the 64x64 filter. Each is a short dialogue
// on a cleared screen.
#include <string>
#include <vector>

void centreObject();         // 4
void turnInsideOut();        // 5
void simpleTexture();        // 6
void scaleModel();           // 7
void groundCentreObject();   // A
void squashModel();          // C
void crushModel();           // D
void createCentreVertex();   // E
void globeGen();             // F
void shellGen();             // G
void octantGen();            // I
void scaleXYZ();             // J
void sizeOneDimension();     // K
void sizeToX();              // L
void sizeToY();              // M
void sizeToZ();              // N
void sizeStadium();          // O
void combineTextureMaps();   // P
void detachFaces();          // S
void meshSmooth();           // T
void bisectMesh();           // U
void adjustFilter64();       // Ctrl+A in the viewer

// A texture-combining response file: the combined texture and, per part, a
// texture name with its rectangle inside it.
struct STextureResponse {
    struct SPart {
        std::string texture;
        float x = 0, y = 0, width = 0, height = 0;
    };
    std::string combined;
    float width = 0, height = 0;
    std::vector<SPart> parts;
};
// Parses the whole text; false when a line does not parse, the count is
// negative or the combined size is 0.
bool parseTextureResponse(const std::string& text, STextureResponse& response);
