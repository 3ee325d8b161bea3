// The articulated model editor's ".fed" files and its lights file.
#include "models/artic/flight_editor_format.h"

#include <memory>
#include <new>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"
#include "models/artic/edit_model.h"
#include "models/parts/part_texture.h"
#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/polygons/whole_file.h"

namespace {

constexpr uint32_t kStreamTag = 'fedf';
constexpr const char* kArtFolder = "art";

// Keys are flushed before the wait so that one pressed earlier cannot answer the question, and
// again afterwards so that leftovers do not reach the editor. Any key other than y or Y counts as
// a no.
bool askOnConsole(const char* question)
{
    drawText(question, 3 * kConsoleCharWidth, gFrameBuffer.yMax - 3 * kConsoleGlyphRows);
    showConsoleFrame();
    flushKeys();
    const int key = getKey();
    flushKeys();
    return key == 'y' || key == 'Y';
}

int32_t streamMode(int32_t form) { return form == CFlightEditorFormat::kBinaryForm ? kBinaryStream : kTextStream; }

void checkForm(int32_t form)
{
    // Callers pass only these two; another value must not reach a file.
    if (form != CFlightEditorFormat::kBinaryForm && form != CFlightEditorFormat::kTextForm)
        raiseArticError("CFlightEditorFormat: bad file form", gMsgInternalError, __LINE__);
}

[[noreturn]] void badTexture() { raiseArticError("Bad texture in .fed file", gMsgInternalError, __LINE__); }

}  // namespace

// An empty function counts as a no: ExtractTextures tests it before the call.
std::function<bool(const char* question)> gFedReplaceQuestion = askOnConsole;

CFlightEditorFormat::CFlightEditorFormat() = default;

// Defined here, where CPartTexture is a complete type; the header merely declares it, and
// destroying the vector of unique_ptr needs the full class.
CFlightEditorFormat::~CFlightEditorFormat() = default;

void CFlightEditorFormat::Save(const char* fileName, int32_t saveForm)
{
    checkForm(saveForm);
    // Set before writing, because WriteTags looks at form to decide whether the textures go along.
    form = saveForm;
    const char* name = fileName ? fileName : "";
    // The name is tested first, and a refused name ends the condition before the file writer is
    // called. A null name is tested as an empty one.
    if (!platform::isConfinedName(name) ||
        !writeObjectFile(kModelsFolder, name, *this, STag(kStreamTag), true, streamMode(form)))
        raiseArticErrorNamed("Could not save file .\\models\\<<1>>", name, gMsgInternalError, __LINE__);
}

void CFlightEditorFormat::Load(const char* fileName, int32_t loadForm)
{
    checkForm(loadForm);
    // ReadTag hands the model data to the tree already in the document, so both must exist before
    // the file is opened.
    if (!document || !document->model)
        raiseArticError("CFlightEditorFormat: no model to read into", gMsgInternalError, __LINE__);
    form = loadForm;
    const char* name = fileName ? fileName : "";
    // Drops textures left by an earlier load that raised midway, so that they are not extracted
    // with this file's.
    mTextures.clear();
    {
        // The inner scope closes the stream before ExtractTextures starts on the art folder.
        std::unique_ptr<CFileStream> stream;
        if (platform::isConfinedName(name))
            stream = std::make_unique<CFileStream>(kModelsFolder, name, "rb", STag(kStreamTag), false, streamMode(form));
        if (!stream || !stream->IsOpen())
            raiseArticErrorNamed("Could not open file .\\models\\<<1>>", name, gMsgInternalError, __LINE__);
        ReadObject(*stream, true);
    }
    ExtractTextures();
}

void CFlightEditorFormat::ExtractTextures()
{
    std::vector<std::unique_ptr<CPartTexture>> textures;
    // After the swap the local vector owns the textures, so mTextures is empty again even when a
    // check below raises.
    textures.swap(mTextures);
    // Every texture is checked before the first is written, so that a bad
    // file changes nothing in the art folder.
    for (const auto& texture : textures)
        if (!texture->HasExtractableName() || static_cast<int32_t>(texture->GetPixels().size()) != texture->GetSize())
            badTexture();
    for (const auto& texture : textures) {
        // A nonzero result needs no question. On zero the user is asked, and a yes repeats the
        // call with true; a no leaves this texture and goes on with the next.
        if (texture->Extract(false) != 0) continue;
        char question[64];
        std::snprintf(question, sizeof question, "Replace art\\%s? (y/n)", texture->GetName());
        if (gFedReplaceQuestion && gFedReplaceQuestion(question)) texture->Extract(true);
    }
}

// Textures are only collected here, so an error further on in the file leaves the art folder
// alone. The '.arm' case takes a tree standing directly in this record, outside the edit model's
// own.
int CFlightEditorFormat::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'edtm':
        if (!document) return CStreamableObject::ReadTag(tag, stream);
        document->ReadObject(stream, true);
        return kTagHandled;
    case '.arm':
        if (!document || !document->model) return CStreamableObject::ReadTag(tag, stream);
        document->model->ReadObject(stream, true);
        return kTagHandled;
    case '.raw': {
        auto texture = std::make_unique<CPartTexture>();
        try {
            // A VRK_WinException from here is reported as a bad texture; the unfinished texture is
            // freed by its unique_ptr and never joins the list.
            texture->ReadObject(stream, true);
        } catch (const VRK_WinException&) {
            badTexture();
        }
        mTextures.push_back(std::move(texture));
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CFlightEditorFormat::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!document) return;
    stream.WriteTag('edtm', "---- edit model ----");
    document->WriteObject(stream);
    // A text file ends with the edit model; textures follow in the binary form alone.
    if (form != kBinaryForm || !document->model) return;
    StringList names;
    document->model->CollectTextures(&names);
    StringIter each(names);
    while (const VRKStr* name = each.next()) {
        if (kegGetFileSize(kArtFolder, name->getText()) == -1) continue;
        CPartTexture texture;
        texture.SetName(name->getText());
        stream.WriteTag('.raw', "---- texture ----");
        texture.WriteObject(stream);
    }
}

CEditModel* LoadFlightEditorModel(const char* fileName, int32_t form)
{
    auto tree = std::unique_ptr<CArticModel>(new (std::nothrow) CArticModel);
    auto document = std::unique_ptr<CEditModel>(new (std::nothrow) CEditModel);
    if (!tree || !document) raiseArticError("no model memory", gMsgOutOfMemory, __LINE__);
    // Load refuses a document without a model, so the tree is attached first. The unique_ptr goes
    // on owning it until the end.
    document->model = tree.get();
    CFlightEditorFormat format;
    format.document = document.get();
    try {
        format.Load(fileName, form);
    } catch (...) {
        document->model = nullptr;
        throw;
    }
    tree->ComputeBoundingBox();
    tree->RenumberParts();
    tree->ComputePartPlanes();
    tree->ComputePartIntensities();
    // Both owners let go after the last step that may raise, so a failure above frees tree and
    // document. From here on the tree is reached through the document's plain pointer.
    tree.release();
    return document.release();
}

// Writes six lines for one light: a heading, x, y, z, a second heading and the part name. An x of
// 1.5 becomes "1.50". The carriage returns are spelled out, so a file opened in Windows text mode
// would get them doubled.
void writeLightEntry(std::FILE* file, const char* lightName, double x, double y, double z, const char* partName)
{
    if (!file) return;
    // Text files of the editors keep the line ends of text mode on the
    // machines the files are exchanged with.
    std::fprintf(file, "<floc> - location of %s\r\n", lightName ? lightName : "");
    std::fprintf(file, "%3.2f\r\n%3.2f\r\n%3.2f\r\n", x, y, z);
    std::fprintf(file, "<part> - part name\r\n");
    std::fprintf(file, "%s\r\n", partName ? partName : "");
    std::fflush(file);
}
