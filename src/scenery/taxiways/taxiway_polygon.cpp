/*
 * Reads, writes, copies and exports flat taxiway polygons, and builds them from outlines, painted
 * stripes and rounded corners. The stripe builders all end in AddStripe, which turns a chain of
 * points into quadrilaterals; these and the other built shapes go through AddPolygon, which stamps
 * the set's current kind and settles the orientation, so the kind has to be selected before
 * building. Stripes and corner aprons are marked automated, which lets RemoveAutomated clear them
 * while outlines stay. Texturing, selection by kind and drawing then work on the finished set
 * through GetTaxiwayPolygon, passing over members of another type.
 */
#include "scenery/taxiways/taxiway_polygon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "render/pipeline/pipeline.h"
#include "scenery/objects/model_text.h"

namespace {

bool streamSkipsPolygons(const CStream& stream)
{
    return stream.GetStreamTag() == 'levl' || stream.GetStreamTag() == 'sveh';
}

// The altitude is dropped before the conversion and y after it, so points digitised at different
// heights all land in the plane y 0.
SVector inPlane(const SPosition& position, const SPosition& frameOrigin)
{
    SPosition flat = position;
    flat.altitude = 0.0;
    SVector p = flat.VectorFrom(frameOrigin);
    p.y = 0.0;
    return p;
}

}  // namespace

// Sampling is restarted before the loop to begin at the first arc point, and again afterwards to
// leave the arc rewound for whoever samples it next, for instance after its radius has grown. A
// pointCount of zero or less yields an empty vector.
std::vector<SVector> filletPoints(SCornerArc& fillet)
{
    std::vector<SVector> points(static_cast<size_t>(std::max(fillet.pointCount, 0)));
    fillet.StartSampling();
    for (SVector& point : points) fillet.NextPoint(point);
    fillet.StartSampling();
    return points;
}

// ---- polygon ----

void CTaxiwayPolygon::SetTextureName(const std::string& name)
{
    if (name.size() > kMaxTextureName)
        VRK_RAISE_F(gMsgInternalError, "CTaxiwayPolygon - texture name longer than 15 characters : %s", name.c_str());
    textureName = name;
}

int CTaxiwayPolygon::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'auto') {
        automated = 1;
        return kTagHandled;
    }
    if (tag == 'txtr') {
        VRKStr name;
        stream.ReadString(name);
        if (static_cast<size_t>(name.getLength()) > kMaxTextureName) {
            if (polygonSet) polygonSet->RaiseBadContent("a texture name is longer than 15 characters");
            VRK_RAISE("CTaxiwayPolygon - texture name longer than 15 characters", gMsgInternalError);
        }
        textureName = name.getText();
        return kTagHandled;
    }
    if (tag == 'txtc') {
        int32_t count = 0;
        stream.ReadInt(count);
        // Other counts are not ours: the stream passes over the pairs.
        if (count < 1 || count > kCoordinateCount) return kTagNotHandled;
        for (int32_t i = 0; i < count; ++i) {
            stream.ReadFloat(u[i]);
            stream.ReadFloat(v[i]);
        }
        return kTagHandled;
    }
    return CComplexPolygon::ReadTag(tag, stream);
}

void CTaxiwayPolygon::WriteTags(CStream& stream)
{
    if (!streamSkipsPolygons(stream)) {
        if (automated) stream.WriteTag('auto', "---- automated ----");
        if (!textureName.empty()) {
            stream.WriteTag('txtr', "---- texture name ----");
            stream.WriteString(VRKStr(textureName.c_str()));
        }
        const int32_t count = GetVertexCount();
        bool coordinates = false;
        // The scan is capped at 16 so that it stays inside u and v for larger polygons.
        // Coordinates are written only when they cover every vertex and at least one is not zero:
        // 4 vertices with u[2] at 0.5 give a count of 4 and 4 pairs, while 17 vertices or all
        // zeros give no tag.
        for (int32_t i = 0; i < std::min(count, kCoordinateCount); ++i) coordinates = coordinates || u[i] != 0.0f || v[i] != 0.0f;
        if (count <= kCoordinateCount && coordinates) {
            stream.WriteTag('txtc', "---- texture coords ----");
            stream.WriteInt(count);
            for (int32_t i = 0; i < count; ++i) {
                stream.WriteFloat(u[i]);
                stream.WriteFloat(v[i]);
            }
        }
    }
    CComplexPolygon::WriteTags(stream);
}

void CTaxiwayPolygon::CopyAttributes(const CTaxiwayPolygon& other)
{
    textureName = other.textureName;
    std::copy(std::begin(other.u), std::end(other.u), std::begin(u));
    std::copy(std::begin(other.v), std::end(other.v), std::begin(v));
    automated = other.automated;
    kind = other.kind;
    previewShade = other.previewShade;
}

void CTaxiwayPolygon::Copy(const CComplexPolygon& other)
{
    if (const auto* taxiway = dynamic_cast<const CTaxiwayPolygon*>(&other)) CopyAttributes(*taxiway);
    CComplexPolygon::Copy(other);
}

std::unique_ptr<CComplexPolygon> CTaxiwayPolygon::Clone() const
{
    std::unique_ptr<CTaxiwayPolygon> copy;
    try {
        copy = std::make_unique<CTaxiwayPolygon>(polygonSet);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to clone complex polygon", gMsgOutOfMemory);
    }
    copy->Copy(*this);
    return copy;
}

void CTaxiwayPolygon::WriteModelPolygon(std::string& out) const
{
    if (textureName.empty())
        appendModelLine(out, "1,%d,x\n", GetVertexCount());
    else
        appendModelLine(out, "1,%d,%s\n", GetVertexCount(), textureName.c_str());
    // Vertices go out from last to first, so the winding in the model is the reverse of the stored
    // one. Vertices past the sixteenth have no stored coordinates and get 0. A u of 0.5 is written
    // as 127.50.
    for (int32_t i = GetVertexCount(); i-- > 0;) {
        const float cu = i < kCoordinateCount ? u[i] : 0.0f;
        const float cv = i < kCoordinateCount ? v[i] : 0.0f;
        appendModelLine(out, "%d,%2.2f,%2.2f\n", PoolIndexOf(vertexList[static_cast<size_t>(i)]), cu * 255.0,
                        cv * 255.0);
    }
}

// ---- set: streams and factories ----

int CTaxiwayPolygonSet::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'orgn') {
        stream.ReadPosition(origin);
        return kTagHandled;
    }
    return CComplexPolygonSet::ReadTag(tag, stream);
}

void CTaxiwayPolygonSet::WriteTags(CStream& stream)
{
    stream.WriteTag('orgn', "---- origin ----");
    stream.WritePosition(origin);
    if (stream.GetStreamTag() == 'mset') return;
    CComplexPolygonSet::WriteTags(stream);
}

std::unique_ptr<CComplexPolygon> CTaxiwayPolygonSet::NewPolygon(CComplexPolygonSet* owner) const
{
    try {
        return std::make_unique<CTaxiwayPolygon>(owner);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory CTaxiwayPolygonSet::NewPolygon", gMsgOutOfMemory);
    }
}

std::unique_ptr<CComplexPolygon> CTaxiwayPolygonSet::NewPolygon(CComplexPolygonSet* owner,
                                                                const CComplexPolygon& model) const
{
    std::unique_ptr<CComplexPolygon> polygon = CComplexPolygonSet::NewPolygon(owner, model);
    if (const auto* taxiway = dynamic_cast<const CTaxiwayPolygon*>(&model)) {
        // The static cast needs the base function to have returned a CTaxiwayPolygon. The shade
        // goes back to 3 after the attributes are copied, because CopyAttributes would otherwise
        // carry over the result of the model's last preview draw.
        auto* made = static_cast<CTaxiwayPolygon*>(polygon.get());
        made->CopyAttributes(*taxiway);
        made->previewShade = 3;
    }
    return polygon;
}

std::unique_ptr<CComplexPolygonSet> CTaxiwayPolygonSet::NewPolygonSet() const
{
    try {
        return std::make_unique<CTaxiwayPolygonSet>();
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory for new taxiway polygon set", gMsgOutOfMemory);
    }
}

CTaxiwayPolygon* CTaxiwayPolygonSet::GetTaxiwayPolygon(int32_t index) const
{
    return dynamic_cast<CTaxiwayPolygon*>(GetPolygon(index));
}

// ---- set: building ----

void CTaxiwayPolygonSet::AddPolygon(const CTaxiwayPolygon& polygon)
{
    // The caller's polygon is const, so kind and orientation are changed on a clone. The kind
    // stored in the argument is overwritten by the set's current one, and an outline with negative
    // signed area is turned round, which gives later code such as Draw one orientation to expect.
    std::unique_ptr<CComplexPolygon> copy = polygon.Clone();
    auto* taxiway = static_cast<CTaxiwayPolygon*>(copy.get());
    taxiway->kind = currentKind;
    if (taxiway->SignedArea() < 0.0) taxiway->Reverse();
    AddPolygonUnchecked(*taxiway);
}

void CTaxiwayPolygonSet::AddPolygonFromPoints(const std::vector<SPosition>& points, const SPosition& frameOrigin,
                                              int32_t mode)
{
    if (mode == 2 || points.empty()) return;
    CTaxiwayPolygon polygon(this);
    for (const SPosition& point : points) polygon.AddVertex(inPlane(point, frameOrigin));
    if (mode == 0) polygon.Reverse();
    AddPolygon(polygon);
}

void CTaxiwayPolygonSet::AddOutline(const std::vector<SPosition>& positions, const SPosition& frameOrigin,
                                    double width)
{
    std::vector<SVector> points;
    for (const SPosition& position : positions) {
        const SVector p = inPlane(position, frameOrigin);
        if (points.empty() || p.x != points.back().x || p.z != points.back().z) points.push_back(p);
    }
    if (points.size() < 2) return;
    const double half = width / 2.0;
    CTaxiwayPolygon polygon(this);
    // One side forward, then the other side backward: both are the right-hand
    // side of their direction of travel.
    auto side = [&polygon, half](const std::vector<SVector>& p) {
        // The end points have one segment to offset from, the interior ones get the corner of two
        // offset segments. Over both passes n points make 2n vertices: two points 100 ft apart
        // with a width of 20 give a rectangle of 4 vertices and 2000 square feet.
        const size_t n = p.size();
        polygon.AddVertex(p[0] + negPerpendicular(p[0], p[1], half));
        for (size_t i = 1; i + 1 < n; ++i) {
            SVector corner;
            offsetCorner(corner, p[i - 1], p[i], p[i + 1], half, half);
            polygon.AddVertex(corner);
        }
        polygon.AddVertex(p[n - 1] + negPerpendicular(p[n - 2], p[n - 1], half));
    };
    side(points);
    std::reverse(points.begin(), points.end());
    side(points);
    if (polygon.SignedArea() < 0.0) polygon.Reverse();
    // The polygon is not marked automated, so RemoveAutomated leaves the outline in the set; one
    // without area is not added at all.
    if (polygon.Area() != 0.0) AddPolygon(polygon);
    Cleanup();
}

void CTaxiwayPolygonSet::AddStripe(const SVector* input, int32_t count, double width)
{
    if (count > kMaxStripePoints) VRK_RAISE("Not enough static space for stripe", gMsgInternalError);
    // Repeated points (an arc that starts where the stripe does) have no
    // direction to offset along.
    SVector p[kMaxStripePoints];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (n == 0 || input[i].x != p[n - 1].x || input[i].z != p[n - 1].z) p[n++] = input[i];
    if (n < 2) return;
    const double half = width / 2.0;
    SVector right[kMaxStripePoints];
    SVector left[kMaxStripePoints];
    right[0] = p[0] + negPerpendicular(p[0], p[1], half);
    left[0] = p[0] + perpendicular(p[0], p[1], half);
    for (int32_t i = 1; i + 1 < n; ++i) {
        offsetCorner(right[i], p[i - 1], p[i], p[i + 1], half, half);
        offsetCornerReversed(left[i], p[i - 1], p[i], p[i + 1], half, half);
    }
    right[n - 1] = p[n - 1] + negPerpendicular(p[n - 2], p[n - 1], half);
    left[n - 1] = p[n - 1] + perpendicular(p[n - 2], p[n - 1], half);
    // Neighbouring pieces share the points right[i + 1] and left[i + 1], so the stripe has no gaps
    // at its bends. Seven points, a start, five arc points and an end, give six quadrilaterals, or
    // five when the arc begins exactly at the start point.
    for (int32_t i = 0; i + 1 < n; ++i) {
        CTaxiwayPolygon piece(this);
        piece.automated = 1;
        piece.AddVertex(right[i]);
        piece.AddVertex(right[i + 1]);
        piece.AddVertex(left[i + 1]);
        piece.AddVertex(left[i]);
        AddPolygon(piece);
    }
}

void CTaxiwayPolygonSet::AddStripe3(const SVector& a, const SVector& b, const SVector& c, double width)
{
    const SVector points[3] = {a, b, c};
    AddStripe(points, 3, width);
}

void CTaxiwayPolygonSet::AddStripe2(const SVector& a, const SVector& b, double width)
{
    const SVector points[2] = {a, b};
    AddStripe(points, 2, width);
}

void CTaxiwayPolygonSet::AddStripeFromFillet(const SVector& start, const SVector& end, SCornerArc& fillet,
                                             double width)
{
    std::vector<SVector> points{start};
    for (const SVector& p : filletPoints(fillet)) points.push_back(p);
    points.push_back(end);
    AddStripe(points.data(), static_cast<int32_t>(points.size()), width);
}

SCornerArc CTaxiwayPolygonSet::AddStripeThroughFillet(const SVector& start, const SVector& corner, const SVector& end,
                                                      double tangent, double width, int32_t count, int32_t parts)
{
    // Unlike AddStripeFromFillet, where too long an arc makes AddStripe raise, a count that would
    // overflow the stripe is lowered here: 9 or more becomes 8, which with both ends makes 10.
    if (count + 2 > kMaxStripePoints) count = kMaxFilletPoints;
    SCornerArc fillet;
    // An arc that cannot be set adds nothing; the caller sees that in the returned arc's valid
    // flag, and otherwise can widen the same arc for a parallel stripe.
    if (!fillet.Set(start, corner, end, static_cast<float>(tangent), count)) return fillet;
    std::vector<SVector> points;
    if (parts & 1) points.push_back(start);
    if (parts & 2)
        for (const SVector& p : filletPoints(fillet)) points.push_back(p);
    if (parts & 4) points.push_back(end);
    AddStripe(points.data(), static_cast<int32_t>(points.size()), width);
    return fillet;
}

void CTaxiwayPolygonSet::AddFilletPolygon(const SVector& start, const SVector& corner, const SVector& end,
                                          double tangent, int32_t count)
{
    SCornerArc fillet;
    if (!fillet.Set(start, corner, end, static_cast<float>(tangent), count)) return;
    CTaxiwayPolygon polygon(this);
    polygon.automated = 1;
    polygon.AddVertex(corner);
    for (const SVector& p : filletPoints(fillet)) polygon.AddVertex(p);
    AddPolygon(polygon);
}

void CTaxiwayPolygonSet::RemoveAutomated()
{
    // Counting down keeps the indices still to be visited unchanged when a polygon is removed.
    for (int32_t i = GetPolygonCount(); i-- > 0;) {
        const CTaxiwayPolygon* polygon = GetTaxiwayPolygon(i);
        if (polygon && polygon->automated) RemovePolygonAt(i);
    }
    Cleanup();
}

void CTaxiwayPolygonSet::ApplyTexture(double scale, double size, const std::string& name)
{
    SVector min, max;
    GetBoundingBox(min, max);
    const double repeat = scale * size;
    // Written as a negation so that a NaN is refused along with zero and negative repeats;
    // nothing, not even the name, is changed then.
    if (!(repeat > 0.0)) return;
    for (int32_t index = 0; index < GetPolygonCount(); ++index) {
        CTaxiwayPolygon* polygon = GetTaxiwayPolygon(index);
        if (!polygon) continue;
        polygon->SetTextureName(name);
        const int32_t n = std::min(polygon->GetVertexCount(), CTaxiwayPolygon::kCoordinateCount);
        for (int32_t i = 0; i < n; ++i) {
            const SVector& p = *polygon->GetVertex(i);
            // Measuring from the minimum corner keeps the differences from going negative, where
            // fmod would return a negative remainder. A scale of 2 and a size of 50 repeat every
            // 100 ft, so a vertex 250 ft in x and 30 ft in z from that corner gets u 0.5 and v
            // 0.7.
            polygon->u[i] = static_cast<float>(std::fmod(p.x - min.x, repeat) / repeat);
            polygon->v[i] = static_cast<float>(1.0 - std::fmod(p.z - min.z, repeat) / repeat);
        }
        // A vertex on a repeat boundary takes the side of the tile its
        // polygon lies on, judged by the next vertex inside the tile.
        for (int32_t i = 0; i < n; ++i) {
            const SVector& p = *polygon->GetVertex(i);
            // A polygon spanning x from 60 to 100 at a repeat of 100 first gets u 0.6 and 0; the
            // vertex at 100 lies beyond the inner one, so it becomes 1 and the texture does not
            // run backwards. v falls as z grows, hence the opposite choice for it. Vertices
            // already changed hold 0 or 1 and so cannot be picked as the inner vertex.
            if (polygon->u[i] == 0.0f || polygon->u[i] == 1.0f) {
                for (int32_t k = 1; k < n; ++k) {
                    const int32_t j = (i + k) % n;
                    if (polygon->u[j] > 0.0f && polygon->u[j] < 1.0f) {
                        polygon->u[i] = p.x <= polygon->GetVertex(j)->x ? 0.0f : 1.0f;
                        break;
                    }
                }
            }
            if (polygon->v[i] == 0.0f || polygon->v[i] == 1.0f) {
                for (int32_t k = 1; k < n; ++k) {
                    const int32_t j = (i + k) % n;
                    if (polygon->v[j] > 0.0f && polygon->v[j] < 1.0f) {
                        polygon->v[i] = p.z < polygon->GetVertex(j)->z ? 1.0f : 0.0f;
                        break;
                    }
                }
            }
        }
    }
}

void CTaxiwayPolygonSet::SelectKind(int32_t kind, CTaxiwayPolygonSet& target) const
{
    for (int32_t i = 0; i < GetPolygonCount(); ++i) {
        const CTaxiwayPolygon* polygon = GetTaxiwayPolygon(i);
        if (!polygon) continue;
        // This goes past AddPolygon, which would stamp the target's current kind over the
        // polygon's own.
        if (polygon->kind == kind || (kind == kTaxiwayPavement && !polygon->automated))
            target.AddPolygonUnchecked(*polygon);
    }
}

void CTaxiwayPolygonSet::Draw() const
{
    for (int32_t i = 0; i < GetPolygonCount(); ++i) {
        CTaxiwayPolygon* polygon = GetTaxiwayPolygon(i);
        if (!polygon) continue;
        const bool good = polygon->GetVertexCount() > 2 && !polygon->SelfIntersects() && polygon->GetOrientation() == 1;
        // The shade is stored before the markings check, so hidden markings are judged too. The
        // vertex count is tested first, so the other two tests see three vertices or more.
        polygon->previewShade = good ? 2 : 1;
        if ((polygon->kind == kTaxiwayEdgeMarking || polygon->kind == kTaxiwayCentreline) && !showMarkings) continue;
        gCurrentColour = polygon == selectedPolygon ? -255 : -polygon->previewShade;
        polygon->DrawOutline();
    }
}
