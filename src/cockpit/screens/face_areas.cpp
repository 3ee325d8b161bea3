/*
 * Keeps a face's click areas in a fixed list with a parallel flag for each that says whether the
 * panel file described it. Reading an area sets its flag, and hit tests ignore areas whose flag is
 * still off, so reading must come before mouse handling. Searches walk a caller-given list of
 * indices, which lets a face decide which of two overlapping areas wins. The same code finds the
 * radio a face shows and recognises double presses.
 */
#include "cockpit/screens/face_areas.h"

#include "avionics/radio/radio.h"
#include "cockpit/gauges/gauge.h"
#include "platform/mouse_device.h"
#include "sim/situation.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

CFaceAreas::CFaceAreas(std::initializer_list<uint32_t> tags) : CFaceAreas(std::vector<uint32_t>(tags)) { }

CFaceAreas::CFaceAreas(const std::vector<uint32_t>& tags)
{
    mAreas.reserve(tags.size());
    for (const uint32_t tag : tags) mAreas.emplace_back(STag(tag));
    // The two vectors share their indices and keep this length for life, so pointers to areas stay
    // valid.
    mPresent.assign(mAreas.size(), false);
}

CClickArea* CFaceAreas::Find(STag tag)
{
    for (CClickArea& area : mAreas)
        if (area.GetTag() == tag) return &area;
    return nullptr;
}

// Compares addresses, not tags: a copy of an area gives -1.
int32_t CFaceAreas::IndexOf(const CClickArea* area) const
{
    for (size_t i = 0; i < mAreas.size(); ++i)
        if (&mAreas[i] == area) return static_cast<int32_t>(i);
    return -1;
}

bool CFaceAreas::ReadArea(STag tag, CStream& stream)
{
    CClickArea* area = Find(tag);
    // Nothing has been read from the stream yet, so the caller can offer the tag to its base
    // class.
    if (!area) return false;
    area->ReadObject(stream, true);
    mPresent[static_cast<size_t>(IndexOf(area))] = true;
    return true;
}

void CFaceAreas::SetOffset(int32_t x, int32_t y)
{
    for (CClickArea& area : mAreas) area.SetOffset(x, y);
}

CClickArea* CFaceAreas::FirstHit(std::initializer_list<int32_t> order, int32_t x, int32_t y)
{
    return FirstHit(std::vector<int32_t>(order), x, y);
}

CClickArea* CFaceAreas::FirstHit(const std::vector<int32_t>& order, int32_t x, int32_t y)
{
    for (const int32_t index : order)
        if (index >= 0 && static_cast<size_t>(index) < mAreas.size() && IsHit(index, x, y))
            return &mAreas[index];
    return nullptr;
}

bool CFaceAreas::ShowHelp(CGauge& gauge, const std::vector<int32_t>& order, int32_t x, int32_t y)
{
    for (const int32_t index : order) {
        if (index < 0 || static_cast<size_t>(index) >= mAreas.size() || !IsHit(index, x, y)) continue;
        VRKStr text;
        // An area without text does not end the search; one beneath it may still supply the help.
        if (!mAreas[index].GetHelpText(text) || text.getLength() == 0) continue;
        gauge.DrawHelpText(text.getText(), nullptr, nullptr, nullptr, -1);
        return true;
    }
    return false;
}

void CFaceAreas::CollectArtFiles(const std::vector<int32_t>& order, StringList& files)
{
    for (const int32_t index : order)
        if (index >= 0 && static_cast<size_t>(index) < mAreas.size()) mAreas[index].CollectArtFiles(files);
}

std::vector<int32_t> CFaceAreas::Range(int32_t first, int32_t last)
{
    std::vector<int32_t> indices;
    for (int32_t i = first; i <= last; ++i) indices.push_back(i);
    return indices;
}

std::vector<uint32_t> numberedAreaTags(int32_t count)
{
    std::vector<uint32_t> tags;
    // Two digits are built, so count must not exceed 99; n = 12 gives 'ca12'.
    for (int32_t n = 1; n <= count; ++n)
        tags.push_back(('c' << 24) | ('a' << 16) | (uint32_t('0' + n / 10) << 8) | uint32_t('0' + n % 10));
    return tags;
}

bool SPanelRadio::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'radi') return false;
    stream.ReadTagValue(type);
    stream.ReadInt(unit);
    return true;
}

CRadio* SPanelRadio::Find(CEventHandler* owner) const
{
    const auto* vehicle = dynamic_cast<CVehicle*>(owner);
    if (!vehicle) return nullptr;
    // The vehicle hands its radios out untyped; they are CRadio objects.
    return static_cast<CRadio*>(vehicle->FindRadio(static_cast<uint32_t>(unit), type.getCode(), 1));
}

bool CPressMemory::Note(CClickArea* area)
{
    const int32_t clock = gSituation ? gSituation->GetSituationClock() : 0;
    // The unsigned difference turns a clock that went back from 5000 to 4000 into 4294966296, far
    // beyond the double-click time.
    const bool twice = area == mLastArea &&
        static_cast<uint32_t>(clock) - static_cast<uint32_t>(mLastTime) <= platform::doubleClickTime();
    // Stored even after a double press, so a third quick press on the area returns true again.
    mLastArea = area;
    mLastTime = clock;
    return twice;
}
