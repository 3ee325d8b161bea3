#pragma once
// CUniversalFMSGauge ('ufms'): the panel face of a flight management
// system's control-display unit (CFMSys). It shows the unit's picture in its
// 'scrn' rectangle, draws optional art for each of its 63 keys and sends a
// press on a key to the unit. Every key whose rectangle holds the point is
// sent, line-select keys first, then function keys, digits and letters.
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/screens/face_areas.h"

class CFMSys;

class CUniversalFMSGauge : public CBitmapGauge {
public:
    // The 64 areas: the screen, then the keys.
    static constexpr int32_t kAreaCount = 64;

    CUniversalFMSGauge();
    ~CUniversalFMSGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // Binds the unit that answers and sizes its picture to the screen when
    // the picture is new or of another size.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CFMSys* GetUnit() const { return mUnit; }
    CClickArea* FindArea(STag tag) { return mAreas.Find(tag); }

private:
    CFMSys* mUnit = nullptr;
    CFaceAreas mAreas;
};

void installFMSGauge();
