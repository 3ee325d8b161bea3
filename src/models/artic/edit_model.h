#pragma once
// CEditModel: the articulated model editor's document: the tree being edited
// with the editor's display settings, read and written as one stream object.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

class CArticModel;

class CEditModel : public CStreamableObject {
public:
    CEditModel() = default;
    CEditModel(const CEditModel& other) = default;
    // Copies the model pointer, the base name and the settings; the copy's
    // scratch word starts at 0.
    CEditModel& operator=(const CEditModel& other);

    int ReadTag(STag tag, CStream& stream) override;
    // Nothing without a model.
    void WriteTags(CStream& stream) override;

    CArticModel* model = nullptr;  // the editor decides who owns it
    char baseName[5] = {};
    int32_t scratch = 0;
    int32_t modelNameFlag = 0;
    int32_t showOriginFlag = 0;
    int32_t showOriginIndex = 0;
    int32_t showPivotFlag = 0;
    int32_t showPivotIndex = 0;
    int32_t showBoxFlag = 0;
    int32_t showBoxIndex = 0;
    int32_t showSubTreeBoxFlag = 0;
    int32_t showSubTreeBoxIndex = 0;
    int32_t unsaved1 = 0;
    int32_t showDamageRegionsFlag = 0;
    int32_t unsaved2 = 0;
    int32_t cramTextured = 0;
    int32_t currentPartIndex = 0;
    int32_t showCurrentPartFlag = 0;
    int32_t showAsWireframe = 1;
    int32_t levelOfDetail = 0;
};
