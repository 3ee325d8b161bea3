#pragma once
// Taxiway surfaces: flat polygons in a graph's frame (feet, y 0) that carry
// their kind (pavement, edge marking, centreline), an optional texture with
// coordinates for their first 16 vertices, and whether a generator made them.
// The set adds the taxiway building operations: outlines around digitised
// lines, painted stripes as chains of quadrilaterals, filleted aprons, and
// texturing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/corner_arc.h"

// Polygon kinds.
inline constexpr int32_t kTaxiwayPavement = 1;
inline constexpr int32_t kTaxiwayEdgeMarking = 2;
inline constexpr int32_t kTaxiwayCentreline = 4;

class CTaxiwayPolygon : public CComplexPolygon {
public:
    static constexpr int kCoordinateCount = 16;
    // The name field holds 15 characters and the terminating NUL.
    static constexpr size_t kMaxTextureName = 15;

    using CComplexPolygon::CComplexPolygon;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Copy(const CComplexPolygon& other) override;
    std::unique_ptr<CComplexPolygon> Clone() const override;
    // "1,<count>,<texture or x>", then per vertex from the last: pool index,
    // u x 255, v x 255.
    void WriteModelPolygon(std::string& out) const override;

    // Refuses a name longer than the field holds.
    void SetTextureName(const std::string& name);
    const std::string& GetTextureName() const { return textureName; }
    // Copies the taxiway attributes (texture, coordinates, kind, automated).
    void CopyAttributes(const CTaxiwayPolygon& other);

    float u[kCoordinateCount] = {};
    float v[kCoordinateCount] = {};
    int32_t automated = 0;
    int32_t kind = kTaxiwayPavement;
    // 3 when made; the preview draw sets 2 (good) or 1 (problem).
    int32_t previewShade = 3;

private:
    std::string textureName;
};

class CTaxiwayPolygonSet : public CComplexPolygonSet {
public:
    // Most points a stripe takes.
    static constexpr int kMaxStripePoints = 10;
    // Arc points of the fillet stripes and lights (two places are kept for
    // the stripe's ends).
    static constexpr int kMaxFilletPoints = kMaxStripePoints - 2;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner) const override;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner,
                                                const CComplexPolygon& model) const override;
    std::unique_ptr<CComplexPolygonSet> NewPolygonSet() const override;
    // The editor's preview: shades each polygon by its validity; markings
    // only while they are shown.
    void Draw() const override;

    using CComplexPolygonSet::AddPolygon;
    // Stamps the current kind, makes the outline positive, adds a copy.
    void AddPolygon(const CTaxiwayPolygon& polygon);
    // Digitised points (latitude, longitude) in the frame of `origin`; mode 0
    // reverses them, 1 adds them as they are, 2 adds nothing.
    virtual void AddPolygonFromPoints(const std::vector<SPosition>& points, const SPosition& frameOrigin,
                                      int32_t mode);
    // A polygon around the polyline at half the width to either side.
    virtual void AddOutline(const std::vector<SPosition>& points, const SPosition& frameOrigin, double width);
    virtual void AddStripe(const SVector* points, int32_t count, double width);
    virtual void AddStripe3(const SVector& a, const SVector& b, const SVector& c, double width);
    virtual void AddStripe2(const SVector& a, const SVector& b, double width);
    virtual void AddStripeFromFillet(const SVector& start, const SVector& end, SCornerArc& fillet, double width);
    // parts: 1 the start point, 2 the arc, 4 the end point.
    virtual SCornerArc AddStripeThroughFillet(const SVector& start, const SVector& corner, const SVector& end,
                                              double tangent, double width, int32_t count, int32_t parts);
    // The apron inside a junction corner: the corner and the arc's points.
    void AddFilletPolygon(const SVector& start, const SVector& corner, const SVector& end, double tangent,
                          int32_t count);
    virtual void RemoveAutomated();
    // Texture coordinates repeating every scale x size feet from the set's
    // south-west corner.
    void ApplyTexture(double scale, double size, const std::string& name);
    // Copies of the polygons of the kind (for pavement also every polygon
    // made by hand) into the target.
    void SelectKind(int32_t kind, CTaxiwayPolygonSet& target) const;
    // The set as one display list, "models\<name>" replaced whole; raises
    // "Could not open file for writing" when it cannot be written.
    void WriteModel(const char* name) const;
    // The set as a shape model "models\<name>.bin": split into convex pieces,
    // saved as "triangles.mdl", read back and saved as "tmp.mdl", which the
    // shape tools load, save as "tmp2.mdl" and write in binary form.
    void ExportModel(const char* name) const;

    void SetCurrentKind(int32_t kind) { currentKind = kind; }
    int32_t GetCurrentKind() const { return currentKind; }
    CTaxiwayPolygon* GetTaxiwayPolygon(int32_t index) const;

    SPosition origin;
    // The editor's view state the preview follows.
    bool showMarkings = true;
    const CComplexPolygon* selectedPolygon = nullptr;

private:
    // The kind stamped on every polygon added; per set, so that two sets
    // being built never disturb each other.
    int32_t currentKind = kTaxiwayPavement;
};

// The shape tools the model export goes through (they live above the
// scenery). Unset: no model loads, and the export fails.
struct STaxiwayShapeTools {
    // Reads "models\<name>" as the shape model; false when it is refused.
    bool (*loadModel)(const char* name) = nullptr;
    // Saves the shape model as text "models\<name>".
    bool (*saveText)(const char* name) = nullptr;
    // Writes the shape model as a binary display list "models\<name>".
    bool (*writeBinary)(const char* name) = nullptr;
};
extern STaxiwayShapeTools gTaxiwayShapeTools;

// The n points of the arc, from its first tangent point to its second.
std::vector<SVector> filletPoints(SCornerArc& fillet);
