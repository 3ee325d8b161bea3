/*
 * Keeps the models of the designator figures and draws them by tag. Loading fills an array that
 * runs parallel to the tag and file tables, and LoadRunwayModels then installs the drawing
 * function that CRunway::DrawDesignator calls through a pointer. A figure whose model is absent is
 * skipped when drawn. The art file list is separate and only names textures.
 */
#include "scenery/airports/runway_figure_set.h"

#include <cmath>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "render/files/art_files.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "scenery/airports/runway_draw.h"

CRunwayFigureSet gRunwayFigureSet;

// The order must match kFiles, since one index serves both tables and mModels. The tags must also
// match those that runwayFigure hands out.
const char* const CRunwayFigureSet::kTags[kFigures] = {"zero", "one_", "two_", "thre", "four", "five", "six_",
                                                       "seve", "eigh", "nine", "left", "righ", "cntr", "oneb"};
const char* const CRunwayFigureSet::kFiles[kFigures] = {
    "rwy0.bin", "rwy1.bin", "rwy2.bin", "rwy3.bin", "rwy4.bin", "rwy5.bin", "rwy6.bin",
    "rwy7.bin", "rwy8.bin", "rwy9.bin", "rwyleft.bin", "rwyright.bin", "rwycent.bin", "rwy1b.bin"};

void CRunwayFigureSet::Load()
{
    for (int i = 0; i < kFigures; ++i) {
        // Filled slots are kept, so a repeated call leaks nothing and retries only the missing
        // models.
        if (mModels[i]) continue;
        try {
            mModels[i] = loadModel(kFiles[i]);
        } catch (const VRK_BasicException&) {
            mModels[i] = nullptr;
        }
    }
}

void CRunwayFigureSet::Clear()
{
    for (int32_t*& model : mModels) {
        if (model) freeModel(model);
        // Nulling the slot lets the destructor call Clear again without freeing a model twice.
        model = nullptr;
    }
}

// One loaded model is enough to count as not empty, so LoadRunwayModels does not retry a partly
// filled set.
bool CRunwayFigureSet::Empty() const
{
    for (int32_t* model : mModels)
        if (model) return false;
    return true;
}

int32_t* CRunwayFigureSet::Find(const char* tag) const
{
    // Four characters are compared, so a tag must have at least that many to match. An unknown tag
    // and a missing model both give null.
    for (int i = 0; i < kFigures; ++i)
        if (std::strncmp(kTags[i], tag, 4) == 0) return mModels[i];
    return nullptr;
}

void drawRunwayFigure(const char* tag, double x, double z, int32_t translucency)
{
    int32_t* model = gRunwayFigureSet.Find(tag);
    if (!model) return;
    pushMatrix(0, 0, 0, static_cast<int32_t>(std::lround(x * 256)), 0, static_cast<int32_t>(std::lround(z * 256)));
    setTranslucency(translucency);
    drawMrgl(model);
    // Translucency is global state; full opacity is put back so that later drawing does not
    // inherit the figure's fade.
    setTranslucency(65535);
    popMatrix();
}

void LoadRunwayModels()
{
    if (gRunwayFigureSet.Empty()) gRunwayFigureSet.Load();
    gRunwayDrawFigure = drawRunwayFigure;
}

void AddArtFiles(StringList& files)
{
    static const char* const kArt[] = {"runcmnt.raw", "rundirt.raw", "runturf.raw", "runsand.raw", "runasph.raw",
                                       "white.raw",   "apacgry4.raw", "redlite.raw", "whtlite.raw", "ylwlite.raw",
                                       "grnlite.raw", "blulite.raw", "vasibox.raw", "solidred.raw", "solidwht.raw"};
    for (const char* name : kArt) addArtFiles(name, files);
}
