/*
 * Builds one table of tags, key kinds and codes, and uses it both to create the gauge's click
 * areas and to translate presses into calls on the bound unit. A table index is therefore also an
 * area index, with the screen at 0. Reading fills the areas, EndRead places them on the panel, and
 * RequestData binds the unit and fits its picture to the screen area. Until a unit is bound,
 * presses do nothing and only the key art is drawn.
 */
#include "cockpit/screens/fms_gauge.h"

#include <new>
#include <vector>

#include "avionics/fms/fms_unit.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"

namespace {

// The kind selects the unit method a press calls; the code in SFMSKey is that method's argument.
enum class EFMSKey { kScreen, kLineSelect, kFunction, kDigit, kLetter };

struct SFMSKey {
    uint32_t tag;
    EFMSKey kind;
    int32_t code;
};

// The areas in the order of the panel file's description.
std::vector<SFMSKey> fmsKeyTable()
{
    // The table must yield exactly kAreaCount entries, 1 + 10 + 12 + 10 + 5 + 26 = 64, because the
    // mouse, help and art loops run to that constant.
    std::vector<SFMSKey> fmsKeys;
    fmsKeys.push_back({ 'scrn', EFMSKey::kScreen, 0 });
    const uint32_t lineKeys[] = { 'l1__', 'l2__', 'l3__', 'l4__', 'l5__', 'r1__', 'r2__', 'r3__', 'r4__', 'r5__' };
    // Codes 0-4 are the left keys from the top of the list, 5-9 the right ones.
    for (int32_t i = 0; i < 10; ++i) fmsKeys.push_back({ lineKeys[i], EFMSKey::kLineSelect, i });
    const uint32_t functionKeys[] = { 'data', 'nav_', 'vnav', 'dto_', 'list', 'prev', 'fuel', 'fpl_', 'perf',
        'tune', 'menu', 'next' };
    for (int32_t i = 0; i < 12; ++i) fmsKeys.push_back({ functionKeys[i], EFMSKey::kFunction, i });
    // The tag is the digit followed by three underscores, so 7 gives '7___'. Zero comes last in
    // the table, but its code is still 0.
    for (int32_t digit : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 })
        fmsKeys.push_back({ (uint32_t('0' + digit) << 24) | 0x5F5F5F, EFMSKey::kDigit, digit });
    const uint32_t lastKeys[] = { 'back', 'msg_', 'dim_', '+-__', 'entr' };
    // Continues the function codes after the first twelve: 'back' is 12 and 'entr' 16. Moving an
    // entry in either list changes the code sent to the unit.
    for (int32_t i = 0; i < 5; ++i) fmsKeys.push_back({ lastKeys[i], EFMSKey::kFunction, 12 + i });
    for (int32_t letter = 0; letter < 26; ++letter)
        fmsKeys.push_back({ (uint32_t('A' + letter) << 24) | 0x5F5F5F, EFMSKey::kLetter, letter });
    return fmsKeys;
}

const std::vector<SFMSKey>& fmsKeys()
{
    static const std::vector<SFMSKey> table = fmsKeyTable();
    return table;
}

std::vector<uint32_t> fmsAreaTags()
{
    std::vector<uint32_t> tags;
    for (const SFMSKey& key : fmsKeys()) tags.push_back(key.tag);
    return tags;
}

// Indices of the areas of the kind, in table order.
std::vector<int32_t> fmsIndicesOf(EFMSKey kind)
{
    std::vector<int32_t> indices;
    for (size_t i = 0; i < fmsKeys().size(); ++i)
        if (fmsKeys()[i].kind == kind) indices.push_back(static_cast<int32_t>(i));
    return indices;
}

// The order presses test the fmsKeys in: line-select, function, digit, letter.
const std::vector<int32_t>& fmsPressOrder()
{
    // Built once from the kinds, so it follows changes to the table. The screen is left out and
    // takes no press.
    static const std::vector<int32_t> order = [] {
        std::vector<int32_t> all;
        for (EFMSKey kind : { EFMSKey::kLineSelect, EFMSKey::kFunction, EFMSKey::kDigit, EFMSKey::kLetter }) {
            const std::vector<int32_t> part = fmsIndicesOf(kind);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }();
    return order;
}

// A failed allocation returns null instead of throwing.
CStreamableObject* createFMSGauge() { return new (std::nothrow) CUniversalFMSGauge; }

} // namespace

CUniversalFMSGauge::CUniversalFMSGauge() : mAreas(fmsAreaTags()) { }

CUniversalFMSGauge::~CUniversalFMSGauge() = default;

int CUniversalFMSGauge::ReadTag(STag tag, CStream& stream)
{
    // The areas are asked first, so a tag in the key table never reaches the base class.
    if (mAreas.ReadArea(tag, stream)) return kTagHandled;
    return CBitmapGauge::ReadTag(tag, stream);
}

int CUniversalFMSGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The base class finishes first, so that the areas are placed at the position it leaves in mX
    // and mY.
    mAreas.SetOffset(mX, mY);
    return result;
}

void CUniversalFMSGauge::RequestData()
{
    CGauge::RequestData();
    CEventHandler* receiver = mRequest.GetReceiver();
    if (!receiver) return;
    // A receiver of another type gives null and unbinds the unit, while a missing receiver leaves
    // the binding as it was.
    CFMSys* unit = dynamic_cast<CFMSys*>(receiver);
    const bool isNew = unit != mUnit;
    mUnit = unit;
    if (!mUnit) return;
    const CClickArea& screen = mAreas.At(0);
    const int32_t width = screen.Right() - screen.Left();
    const int32_t height = screen.Bottom() - screen.Top();
    if (width < 1 || height < 1) return;
    // Sizing clears the picture: only a new unit or a new size is sized, so
    // that the page the unit drew reaches the screen.
    if (isNew || mUnit->GetDisplayWidth() != width || mUnit->GetDisplayHeight() != height)
        mUnit->SetDisplaySize(width, height);
}

void CUniversalFMSGauge::DrawNeedles()
{
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    if (mUnit && mUnit->IsActive()) mUnit->Blit(x0 + mAreas.At(0).Left(), y0 + mAreas.At(0).Top());
    for (size_t i = 1; i < mAreas.Count(); ++i) mAreas.At(i).Draw(x0, y0, 0);
}

int CUniversalFMSGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    if (!mUnit) return 0;
    // The loop goes on after a hit, since each break leaves only the switch; overlapping keys are
    // sent in press order.
    for (const int32_t index : fmsPressOrder()) {
        if (!mAreas.IsHit(index, x, y)) continue;
        const SFMSKey& key = fmsKeys()[index];
        switch (key.kind) {
        case EFMSKey::kLineSelect: mUnit->PressLineSelectKey(key.code); break;
        case EFMSKey::kFunction: mUnit->PressFunctionKey(key.code); break;
        case EFMSKey::kDigit: mUnit->EnterDigit(key.code); break;
        case EFMSKey::kLetter: mUnit->EnterLetter(key.code); break;
        case EFMSKey::kScreen: break;
        }
    }
    return 0;
}

int CUniversalFMSGauge::MouseOver(int32_t x, int32_t y)
{
    // Starts at 1: over the screen the cursor is left to CGauge, whereas the help search below
    // includes the screen.
    static const std::vector<int32_t> order = CFaceAreas::Range(1, kAreaCount - 1);
    if (CClickArea* area = mAreas.FirstHit(order, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CUniversalFMSGauge::ShowHelp(int32_t x, int32_t y)
{
    static const std::vector<int32_t> order = CFaceAreas::Range(0, kAreaCount - 1);
    if (!mAreas.ShowHelp(*this, order, x, y)) CGauge::ShowHelp(x, y);
}

void CUniversalFMSGauge::CollectArtFiles(StringList& files)
{
    static const std::vector<int32_t> order = CFaceAreas::Range(0, kAreaCount - 1);
    CBitmapGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles(order, files);
}

void installFMSGauge() { setTypeCreator('gage', 'ufms', &createFMSGauge); }
