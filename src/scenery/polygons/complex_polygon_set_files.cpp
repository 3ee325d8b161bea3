// The polygon set's own file forms: the tagged stream (and the "pset" data
// file that carries it) and the model source text.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/streams/file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/objects/model_text.h"
#include "foundation/archives/keg_file_stream.h"
#include "scenery/polygons/whole_file.h"

namespace {

// Says which streams get no polygon data from WriteTags. ReadTag makes no such check, so 'vert'
// and 'poly' tags found in a stream with either of these tags are still read.
bool complexPolygonSetFilesStreamSkipsPolygons(const CStream& stream)
{
    return stream.GetStreamTag() == 'levl' || stream.GetStreamTag() == 'sveh';
}

}  // namespace

// The vertices were taken in file order by ReadTag, so the pool may be unsorted until this point.
// It is put in order before the base class finishes the read.
int CComplexPolygonSet::EndRead()
{
    if (!Sorted()) Sort();
    return CStreamableObject::EndRead();
}

// Takes the vertex and polygon tags and leaves every other tag to the base class. 'vrt2' is read
// exactly like 'vert', though WriteTags writes only 'vert'.
int CComplexPolygonSet::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'vert' || tag == 'vrt2') {
        int32_t count = 0;
        stream.ReadInt(count);
        // A vector takes 24 bytes, or at least "0,0,0" and a line end in text.
        const int64_t left = int64_t{stream.GetLength()} - stream.GetPosition();
        // Checked before the reserve, so that a corrupt count cannot ask for a huge allocation.
        // With 48 bytes left, a binary stream may announce 2 vertices and a text stream 8.
        if (count < 0 || count > left / (stream.IsText() ? 6 : 24))
            RaiseBadContent("the vertex count does not fit the file");
        vertexList.reserve(vertexList.size() + static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            SVector point;
            stream.ReadVector(point);
            // Every ordering comparison with a NaN is false, so such a vertex would have no
            // definite place in the sorted pool.
            if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z))
                RaiseBadContent("a coordinate is not a number");
            AddVertex(point, true);
        }
        return kTagHandled;
    }
    if (tag == 'poly') {
        std::unique_ptr<CComplexPolygon> polygon = NewPolygon(this);
        polygon->ReadObject(stream, true);
        // Added only once it is read in full, so a raise inside ReadObject leaves no half-read
        // polygon in the list.
        polygonList.push_back(std::move(polygon));
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CComplexPolygonSet::WriteTags(CStream& stream)
{
    // Comes first, so the count and the loops below see the set as Cleanup leaves it. Writing can
    // therefore change the set, even for a stream that then gets no polygons.
    Cleanup();
    CStreamableObject::WriteTags(stream);
    if (complexPolygonSetFilesStreamSkipsPolygons(stream)) return;
    stream.WriteTag('vert', "---- vertex pool ----");
    stream.WriteInt(GetVertexCount());
    for (const auto& v : vertexList) stream.WriteVector(*v);
    for (const auto& polygon : polygonList) {
        stream.WriteTag('poly', "---- polygon ----");
        polygon->WriteObject(stream);
    }
}

void CComplexPolygonSet::LoadData(const char* name)
{
    // The set is emptied before the file is looked for, so a failed load does not bring back the
    // old contents. LoadModel reads its file first and keeps the old set when that fails.
    DeleteAll();
    std::string bytes;
    if (!kegReadWholeFile("data", name, bytes)) VRK_RAISE_F(gMsgInternalError, "Could not open file .\\data\\%s", name);
    CSourceNameScope scope(mSourceName, std::string(".\\data\\") + name);
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('pset'), true, kBinaryStream);
    ReadObject(stream, true);
}

void CComplexPolygonSet::SaveData(const char* name)
{
    // The tag, the flag and the stream kind match those LoadData passes to its stream; change them
    // together.
    if (!writeObjectFile("data", name, *this, STag('pset'), true, kBinaryStream))
        VRK_RAISE_F(gMsgInternalError, "Could not save file .\\data\\%s", name);
}

// Builds the whole text in memory: vertex count, vertices, polygon count, polygons, then two lines
// holding 0. Lines are joined with a bare line feed and converted once, when the file is written.
// LoadModel stops after the polygons and never reads the two closing lines.
void CComplexPolygonSet::SaveAsModel(const char* name)
{
    Cleanup();
    std::string out;
    appendModelLine(out, "%d\n", GetVertexCount());
    for (const auto& v : vertexList) appendModelVector(out, v->x, v->y, v->z);
    appendModelLine(out, "%d\n", GetPolygonCount());
    for (const auto& polygon : polygonList) polygon->WriteModelPolygon(out);
    appendModelLine(out, "0\n");
    appendModelLine(out, "0\n");
    if (!writeWholeFile("models", name, withCrLf(out))) VRK_RAISE("Can't open file for saving", gMsgInternalError);
}

void CComplexPolygonSet::LoadModel(const char* name)
{
    std::string text;
    if (!kegReadWholeFile("models", name, text)) VRK_RAISE("Can't open file for reading", gMsgInternalError);
    DeleteAll();
    CModelTextReader in(std::move(text), std::string("models\\") + name);
    const int32_t vertexCount = in.ReadCount();
    // Bounds the count by the lines that remain, so the reserve below cannot be driven by a
    // damaged number.
    if (vertexCount < 0 || vertexCount > in.LinesLeft()) in.Fail("the vertex count does not fit the file");
    vertexList.reserve(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        SVector point;
        in.ReadVector(point.x, point.y, point.z);
        AddVertex(point, true);
    }
    const int32_t polygonCount = in.ReadCount();
    if (polygonCount < 0 || polygonCount > in.LinesLeft()) in.Fail("the polygon count does not fit the file");
    // The polygons name pool vertices by their place in the file; the pool is
    // sorted before they are added, so that adding finds their vertices.
    std::vector<std::unique_ptr<CComplexPolygon>> read;
    for (int32_t i = 0; i < polygonCount; ++i) {
        read.push_back(NewPolygon(this));
        read.back()->ReadModelPolygon(in);
    }
    // Must wait until the last polygon is read: sorting earlier would shift the places that
    // polygons still in the text refer to.
    if (!Sorted()) Sort();
    for (const auto& polygon : read) AddPolygon(*polygon, 500);
}
