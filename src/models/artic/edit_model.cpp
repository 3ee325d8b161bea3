// The articulated model editor's document record.
#include "models/artic/edit_model.h"

#include <cstring>

#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"

namespace {

// The int items in file order with their comments.
struct SIntItem {
    uint32_t tag;
    const char* comment;
    // A pointer to member, so that ReadTag and WriteTags can run over one table and reach the
    // field in whichever document is at hand.
    int32_t CEditModel::*field;
};

// WriteTags puts the items out in this order, while ReadTag looks them up by tag, so a file may
// hold them in another order or leave some out; an item left out keeps the value the document had.
// A setting without a row here is neither saved nor loaded, as with scratch, unsaved1 and
// unsaved2.
constexpr SIntItem kIntItems[] = {
    {'mnfl', "---- model name flag ----", &CEditModel::modelNameFlag},
    {'sofl', "---- showOriginFlag ----", &CEditModel::showOriginFlag},
    {'soin', "---- showOriginIndex ----", &CEditModel::showOriginIndex},
    {'spfl', "---- showPivotFlag ----", &CEditModel::showPivotFlag},
    {'spvi', "---- showPivotIndex ----", &CEditModel::showPivotIndex},
    {'sbxf', "---- showBoxFlag ----", &CEditModel::showBoxFlag},
    {'sbxi', "---- showBoxIndex ----", &CEditModel::showBoxIndex},
    {'ssbf', "---- showSubTreeBoxFlag ----", &CEditModel::showSubTreeBoxFlag},
    {'ssbi', "---- showSubTreeBoxIndex ----", &CEditModel::showSubTreeBoxIndex},
    {'sdrf', "---- showDamageRegionsFlag ----", &CEditModel::showDamageRegionsFlag},
    {'cram', "---- cramTextured ----", &CEditModel::cramTextured},
    {'crpi', "---- currentPartIndex ----", &CEditModel::currentPartIndex},
    {'scpf', "---- showCurrentPartFlag ----", &CEditModel::showCurrentPartFlag},
    {'lod_', "---- levelOfDetail ----", &CEditModel::levelOfDetail},
    {'wire', "---- show as wireframe ----", &CEditModel::showAsWireframe},
};

}  // namespace

// The tree is shared, not cloned: afterwards both documents point at the same model. The two
// unsaved words are copied although files do not carry them. The fields are listed by hand, so a
// new one must be added here too.
CEditModel& CEditModel::operator=(const CEditModel& other)
{
    // Without this test an object assigned to itself would lose its scratch word, and memcpy would
    // be given overlapping buffers.
    if (this == &other) return *this;
    model = other.model;
    std::memcpy(baseName, other.baseName, sizeof baseName);
    modelNameFlag = other.modelNameFlag;
    showOriginFlag = other.showOriginFlag;
    showOriginIndex = other.showOriginIndex;
    showPivotFlag = other.showPivotFlag;
    showPivotIndex = other.showPivotIndex;
    showBoxFlag = other.showBoxFlag;
    showBoxIndex = other.showBoxIndex;
    showSubTreeBoxFlag = other.showSubTreeBoxFlag;
    showSubTreeBoxIndex = other.showSubTreeBoxIndex;
    unsaved1 = other.unsaved1;
    showDamageRegionsFlag = other.showDamageRegionsFlag;
    unsaved2 = other.unsaved2;
    cramTextured = other.cramTextured;
    currentPartIndex = other.currentPartIndex;
    showCurrentPartFlag = other.showCurrentPartFlag;
    showAsWireframe = other.showAsWireframe;
    levelOfDetail = other.levelOfDetail;
    scratch = 0;
    return *this;
}

int CEditModel::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'bsnm') {
        VRKStr text;
        stream.ReadString(text);
        std::memset(baseName, 0, sizeof baseName);
        // At most four characters are taken, so the zero fill leaves a terminator: "truck" is kept
        // as "truc".
        std::memcpy(baseName, text.getText(), strnlen(text.getText(), sizeof baseName - 1));
        return kTagHandled;
    }
    if (tag == '.arm') {
        // The record's own tree reads itself; without one the object is
        // passed over.
        if (!model) return CStreamableObject::ReadTag(tag, stream);
        // Reads into the tree already attached; the pointer itself stays the same.
        model->ReadObject(stream, true);
        return kTagHandled;
    }
    for (const SIntItem& item : kIntItems) {
        if (tag != item.tag) continue;
        stream.ReadInt(this->*item.field);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CEditModel::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The base class's tags are out by now, so a document without a tree still writes those.
    if (!model) return;
    stream.WriteTag('bsnm', "---- baseName ----");
    stream.WriteString(VRKStr(baseName));
    for (const SIntItem& item : kIntItems) {
        stream.WriteTag(item.tag, item.comment);
        stream.WriteInt(this->*item.field);
    }
    stream.WriteTag('.arm', "---- articulated model ----");
    model->WriteObject(stream);
}
