// The object editor's files: the catalogue objects.txt, the .dvh/.svh pair,
// loading a vehicle's static file, the shadow file, and the stream items by
// which the editor hands a base model or a shadow to its object.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/counting_stream.h"
#include "foundation/streams/memory_stream.h"
#include "models/objects/object_editor.h"
#include "models/objects/object_editor_errors.h"
#include "platform/file_ptr.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_object.h"
#include "scenery/polygons/whole_file.h"
#include "sim/body/simulated_object.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr char kObjectEditorFilesSource[] = "core/cad";
// The catalogue's limits: a header line is read into 79 bytes (so a longer
// line counts as several), an entry's token is at most 39 characters and its
// file name at most 19.
constexpr int kHeaderLineBuffer = 79;
constexpr int kMaxEntryToken = 39;
constexpr size_t kMaxEntryFileName = 19;

using platform::FilePtr;

[[noreturn]] void catalogueSyntaxError() { objectEditorError("Syntax error in objects.txt"); }

// The whole content of a file on the disk; false when it does not open.
bool readHostFile(const std::string& path, std::string& bytes)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char block[4096];
    size_t got;
    bytes.clear();
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
    return !std::ferror(file.get());
}

// Passes over the rest of the current line.
void skipLine(std::FILE* file)
{
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') { }
}

// A count of the catalogue on a line of its own.
int readCount(std::FILE* file)
{
    int count = 0;
    if (std::fscanf(file, "%d", &count) != 1 || count < 0) catalogueSyntaxError();
    skipLine(file);
    return count;
}

}  // namespace

void objectEditorError(const char* text) { raiseException(text, gMsgInternalError, kObjectEditorFilesSource, __LINE__); }

void objectEditorError(const char* text, const VRKStr& word)
{
    VRKStr message(text);
    message.substitute(word);
    raiseException(message.getText(), gMsgInternalError, kObjectEditorFilesSource, __LINE__);
}

// ---------------------------------------------------------------- catalogue

void CObjectEditor::ReadObjectType(VRKStr& words, STag& subtype, VRKStr& objectName, VRKStr& fileName)
{
    FilePtr file(std::fopen(platform::resolvePath("objects.txt").c_str(), "r"));
    if (!file) objectEditorError("Could not open file objects.txt");
    const int headerLines = readCount(file.get());
    char line[kHeaderLineBuffer];
    for (int i = 0; i < headerLines && std::fgets(line, sizeof line, file.get()); ++i) { }
    const VRKStr wanted = words.splitFirstWord();
    const int entries = readCount(file.get());

    for (int i = 0; i < entries; ++i) {
        int number = 0;
        char type[4];
        char token[kMaxEntryToken + 1] = {};
        const int got = std::fscanf(file.get(), "%d,%c%c%c%c,%39s", &number, &type[0], &type[1], &type[2],
            &type[3], token);
        if (got == EOF) break;
        if (got != 6) catalogueSyntaxError();
        const int next = std::fgetc(file.get());
        if (next != EOF && !std::isspace(next)) catalogueSyntaxError();
        char* comma = std::strchr(token, ',');
        if (!comma) catalogueSyntaxError();
        *comma = '\0';
        const char* entryFile = comma + 1;
        if (std::strlen(entryFile) > kMaxEntryFileName) catalogueSyntaxError();
        for (char* c = token; *c; ++c)
            if (*c == '_') *c = '-';
        if (wanted != token) continue;
        subtype = STag::fromChars(type);
        objectName = words.splitFirstWord();
        fileName = entryFile;
        return;
    }
    objectEditorError("Could not match (<<1>>) with an object in objects.txt", wanted);
}

// ---------------------------------------------------------------- saving and loading

void CObjectEditor::SaveCommand(VRKStr& words)
{
    if (!mObject) objectEditorError("No current object to save");
    const VRKStr dynamicName = words.splitFirstWord();
    const VRKStr staticName = words.splitFirstWord();
    if (dynamicName.getLength() == 0 || staticName.getLength() == 0)
        objectEditorError("Usage: save dynamicFile.dvh staticFile.svh");
    // An object that could not hold its static file whole would write less
    // over a static file than it holds (its own saves aside).
    const std::string staticPath = platform::resolvePath(kegMakePath("world", staticName.getText()));
    std::error_code missing;
    if (mLoadedPartly && std::filesystem::exists(staticPath, missing) &&
        std::find(mSavedStaticFiles.begin(), mSavedStaticFiles.end(), staticPath) == mSavedStaticFiles.end())
        objectEditorError("Will not save over .\\world\\<<1>>: the object was loaded without items it cannot "
                          "keep, and they would be lost; save it under a new name",
                          staticName);
    mObject->SetStaticDataFile(staticName.getText());

    // Both files are written whole to temporary files and renamed only when
    // both are complete: a failing save keeps the old pair.
    struct SPart {
        const VRKStr& name;
        STag streamTag;
        std::string path;
        platform::PendingFile file;
    };
    SPart parts[] = {{dynamicName, STag(kSituationStream), {}, {}}, {staticName, STag(kStaticDataStream), {}, {}}};
    auto failed = [](const VRKStr& name) { objectEditorError("Could not save file .\\world\\<<1>>", name); };
    for (SPart& part : parts) {
        std::string bytes;
        part.path = platform::resolvePath(kegMakePath("world", part.name.getText()));
        if (!writeObjectBytes(*this, part.streamTag, true, kTextStream, bytes)) failed(part.name);
        if (!part.file.create(part.path)) failed(part.name);
        if (!part.file.write(bytes)) failed(part.name);
    }
    // The renames can still fail one by one: the first file's old bytes go
    // back when the second cannot be put in place.
    std::string previous;
    const bool hadPrevious = readHostFile(parts[0].path, previous);
    if (!parts[0].file.commit()) failed(parts[0].name);
    if (!parts[1].file.commit()) {
        if (hadPrevious)
            platform::replaceFileContents(parts[0].path, previous);
        else
            std::remove(parts[0].path.c_str());
        failed(parts[1].name);
    }
    mSavedStaticFiles.push_back(staticPath);
}

void CObjectEditor::LoadCommand(VRKStr& words)
{
    const VRKStr name = words.splitFirstWord();
    CKegFileStream stream("world", name.getText(), "rb", STag(kStaticDataStream), true, kTextStream);
    if (name.getLength() == 0 || !stream.IsOpen()) objectEditorError("Could not open file (<<1>>)", name);
    // Read whole before the current object goes: a bad file leaves it.
    auto vehicle = std::make_unique<CVehicle>();
    vehicle->ReadObject(stream, true);
    DropObject();
    mObject = vehicle.release();
    mLoadedPartly = stream.GetSkippedItems() > 0;
    FitToSize(mObject->GetExtent());
}

void CObjectEditor::AddShadow(VRKStr& words)
{
    const VRKStr from = words.splitFirstWord();
    if (from != "from") objectEditorError("add shadow: expected token 'from' but got <<1>>", from);
    const VRKStr name = words.splitFirstWord();
    if (name.getLength() == 0) objectEditorError("Usage: add shadow from <filename>");
    mShadow.reset();
    CKegFileStream stream("models", name.getText(), "rb", STag(kStaticDataStream), true, kTextStream);
    if (!stream.IsOpen()) objectEditorError("Could not open file (<<1>>)", name);
    // Without the shadow's owner installed no shadow can be made.
    std::unique_ptr<CShadowInterface> shadow(gModelPartFactory.createShadow ? gModelPartFactory.createShadow()
                                                                            : nullptr);
    if (!shadow) objectEditorError("Could not open file (<<1>>)", name);
    shadow->ReadObject(stream, true);
    mShadow = std::move(shadow);
    HandToObject('shdw');
}

void CObjectEditor::HandToObject(STag streamTag)
{
    CCountingStream counting(streamTag, true, kTextStream);
    WriteObject(counting);
    CMemoryStream memory(counting.GetCount(), streamTag, true, kTextStream);
    WriteObject(memory);
    memory.Rewind();
    mObject->ReadObject(memory, false);
}

// ---------------------------------------------------------------- stream items

void CObjectEditor::WriteTags(CStream& stream)
{
    CCad::WriteTags(stream);
    switch (stream.GetStreamTag().getCode()) {
    case kSituationStream:
        if (!mObject) objectEditorError("No loaded object to save");
        stream.WriteTag('obcd', "----  Cad Dynamic object ----");
        stream.WriteTagValue(mObject->GetType());
        mObject->WriteObject(stream);
        break;
    case kStaticDataStream:
        if (!mObject) objectEditorError("No loaded object to save");
        mObject->WriteObject(stream);
        break;
    case 'mmgr':
        stream.WriteTag('mmgr', "---- model manager info ----");
        stream.WriteTag('bgno', "========== BEGIN OBJECT ==========");
        stream.Indent();
        stream.WriteTag('modl', "---- model entry ----");
        stream.WriteTagValue(mModelEntryTag);
        stream.WriteString(mBaseModelName);
        stream.Unindent();
        stream.WriteTag('endo', "========== END OBJECT ==========");
        break;
    case 'shdw':
        if (!mShadow) break;
        stream.WriteTag('shdw', "---- shadow info ----");
        mShadow->WriteObject(stream);
        break;
    default:
        break;
    }
}

int CObjectEditor::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'obcd') return CCad::ReadTag(tag, stream);
    STag subtype;
    stream.ReadTagValue(subtype);
    std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance('wobj', subtype) : nullptr);
    auto* object = dynamic_cast<CSimulatedObject*>(made.get());
    if (!object) objectEditorError("Could not create object");
    made.release();
    DropObject();
    mObject = object;
    mObject->ReadObject(stream, true);
    return kTagHandled;
}
