#pragma once
// CFlightEditorFormat: the articulated model editor's ".fed" file, which
// carries an edited model with the editor's display settings and, in its
// binary form, the model's textures, so that the model can be taken to
// another machine. Also the writer of the light-placing mode's "lights.txt".
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CEditModel;
class CPartTexture;

// Asked before a texture of a ".fed" file replaces a different art file of
// the same name: the question text, true to replace. The default asks on
// the console and waits for a key; tests and fuzz targets answer here.
extern std::function<bool(const char* question)> gFedReplaceQuestion;

class CFlightEditorFormat : public CStreamableObject {
public:
    static constexpr int32_t kBinaryForm = 1;
    static constexpr int32_t kTextForm = 2;

    CFlightEditorFormat();
    ~CFlightEditorFormat() override;
    CFlightEditorFormat(const CFlightEditorFormat&) = delete;
    CFlightEditorFormat& operator=(const CFlightEditorFormat&) = delete;

    // Writes models\<fileName> whole: a failure leaves the old file.
    void Save(const char* fileName, int32_t form);
    // Reads models\<fileName> into the document, which must hold the model
    // to read into. The embedded textures are checked all together after the
    // whole file was read, and only then written to the art folder.
    void Load(const char* fileName, int32_t form);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CEditModel* document = nullptr;  // not owned
    int32_t form = kTextForm;

private:
    void ExtractTextures();

    std::vector<std::unique_ptr<CPartTexture>> mTextures;
};

// Reads models\<fileName> in the given form into a new tree, prepares the
// tree for drawing and returns a new document holding it (the caller's).
CEditModel* LoadFlightEditorModel(const char* fileName, int32_t form);

// One placed light of "lights.txt": its name, its position in feet in the
// frame of the part it sits on, and that part's name.
void writeLightEntry(std::FILE* file, const char* lightName, double x, double y, double z, const char* partName);
