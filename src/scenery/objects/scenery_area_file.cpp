/*
 * Works on one scenery file as text. keptSceneryItems parses the bytes through CKeptItemScan,
 * which builds each object just long enough to ask where it lies and copies out the text of the
 * items to keep. writeSceneryFile passes those texts to CSceneryFileWriter, which puts them back
 * line for line ahead of the freshly written objects. Kept items therefore never go through an
 * object's own writing code, so even types the factory does not build survive a save.
 */
#include "scenery/objects/scenery_area_file.h"

#include <memory>

#include "foundation/objects/instance.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/raw_item.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/path.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/objects/world_object.h"

namespace {

constexpr const char* kBeginScenery = "========== BEGIN SCENERY ==========";
constexpr const char* kEndScenery = "========== END SCENERY ==========";
constexpr const char* kObjectType = "---- world object type ----";

// Reads a scenery file's items and notes where each one that stays lies.
class CKeptItemScan : public CStreamableObject {
public:
    // The stream being read must run over this same text from its start, because stream positions
    // are used as offsets into it.
    CKeptItemScan(const char* text, int x, int z) : mText(text), mX(x), mZ(z) { }

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'wobj') return CStreamableObject::ReadTag(tag, stream);
        // The position is taken after the item line but before the type, so the slice starts with
        // the type line and the writer has to supply the item line again.
        const int32_t begin = stream.GetPosition();
        STag type;
        stream.ReadTagValue(type);
        // Stays false for a type that cannot be built, which makes the item a kept one.
        bool here = false;
        if (std::unique_ptr<CWorldObject> object{createSceneryObject(type)}) {
            object->ReadObject(stream, true);
            here = CSceneryManager::IsInHalfTile(*object, mX, mZ);
        } else {
            stream.SkipObject();
        }
        const int32_t end = stream.GetPosition();
        if (!here && end > begin) kept.emplace_back(mText + begin, static_cast<size_t>(end - begin));
        return kTagHandled;
    }

    std::vector<std::string> kept;

private:
    const char* mText;
    int mX;
    int mZ;
};

// The new file: the kept items as they were, then the objects.
class CSceneryFileWriter : public CStreamableObject {
public:
    CSceneryFileWriter(const std::vector<std::string>& kept, const std::vector<CWorldObject*>& objects)
        : mKept(kept), mObjects(objects)
    {
    }

    int WriteObject(CStream& stream, const char*, const char*) override
    {
        // The caller's begin and end texts are ignored, so the file has the scenery markers
        // however the writer is called.
        return CStreamableObject::WriteObject(stream, kBeginScenery, kEndScenery);
    }

    void WriteTags(CStream& stream) override
    {
        for (const std::string& item : mKept) {
            stream.WriteTag('wobj', kObjectType);
            // The type line is already the first line of the item, hence no WriteTagValue as in
            // the loop below.
            writeIndentedLines(stream, item);
        }
        for (CWorldObject* object : mObjects) {
            stream.WriteTag('wobj', kObjectType);
            stream.WriteTagValue(object->GetType());
            object->WriteObject(stream);
        }
    }

private:
    // Both vectors are borrowed and must outlive the writer.
    const std::vector<std::string>& mKept;
    const std::vector<CWorldObject*>& mObjects;
};

} // namespace

CWorldObject* createSceneryObject(STag type)
{
    if (!gInstance) return nullptr;
    std::unique_ptr<CStreamableObject> made(gInstance->CreateInstance('wobj', type));
    auto* object = dynamic_cast<CWorldObject*>(made.get());
    // Ownership is released only after the cast succeeds; an instance of another class is deleted
    // with the unique_ptr.
    if (object) made.release();
    return object;
}

std::vector<std::string> keptSceneryItems(const std::string& fileBytes, int x, int z)
{
    // Read as the loader reads it, with the carriage returns of the disk's
    // line ends taken out so that the kept text has line feeds only.
    std::string text;
    text.reserve(fileBytes.size());
    for (char c : fileBytes)
        if (c != '\r') text += c;
    if (text.empty()) return {};
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kSituationStream, true, kTextStream);
    CKeptItemScan scan(text.data(), x, z);
    // A fault leaves by exception and the partial list goes with the scan, so a caller gets the
    // complete list or none.
    scan.ReadObject(stream, true);
    return std::move(scan.kept);
}

bool writeSceneryFile(const char* name, const std::vector<std::string>& keptItems,
    const std::vector<CWorldObject*>& objects)
{
    const std::string path = name ? name : "";
    const size_t slash = path.find_last_of("\\/");
    // For "DATA\D012020\SCENERY.S10" this makes "DATA\D012020"; a name without a separator needs
    // no folder.
    if (slash != std::string::npos) platform::createDirectories(path.substr(0, slash));
    CSceneryFileWriter writer(keptItems, objects);
    return writeObjectFile("", path.c_str(), writer, kSituationStream, true, kTextStream);
}
