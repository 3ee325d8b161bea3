/*
 * Carries unread items through a load and save: ReadTag empties the list of the stream's kind at
 * the begin line, ReadUnknownTag appends to it, and WriteTags puts it out after the dependent's
 * items.
 */
#include "systems/network/placeholder_subsystem.h"

#include "foundation/streams/tagged_stream.h"

CPlaceholderSubsystem::CPlaceholderSubsystem(STag signature)
    : CDependent(signature)
{
}

std::vector<SRawItem>& CPlaceholderSubsystem::KeptItemsOf(STag streamKind)
{
    for (SKeptItems& kept : mKept) {
        if (kept.streamKind == streamKind) return kept.items;
    }
    // The reference points into mKept, and adding another kind may move the lists, so callers use
    // it at once and do not store it.
    mKept.push_back({streamKind, {}});
    return mKept.back().items;
}

const std::vector<SRawItem>& CPlaceholderSubsystem::GetKeptItems(STag streamKind) const
{
    // One shared empty list serves kinds never read.
    static const std::vector<SRawItem> kNone;
    for (const SKeptItems& kept : mKept) {
        if (kept.streamKind == streamKind) return kept.items;
    }
    return kNone;
}

int CPlaceholderSubsystem::ReadTag(STag tag, CStream& stream)
{
    // The items of a nested object are kept with it, so a begin line here
    // is this object's own.
    if (tag == 'bgno') KeptItemsOf(stream.GetStreamTag()).clear();
    return CDependent::ReadTag(tag, stream);
}

int CPlaceholderSubsystem::ReadUnknownTag(STag tag, CStream& stream)
{
    // Begin and end lines frame the object; kept as items they would be written back inside it.
    if (tag == 'bgno' || tag == 'endo') return CDependent::ReadUnknownTag(tag, stream);
    KeptItemsOf(stream.GetStreamTag()).push_back(readRawItem(tag, stream));
    return kTagHandled;
}

void CPlaceholderSubsystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    for (const SRawItem& item : GetKeptItems(stream.GetStreamTag())) writeRawItem(stream, item);
}

CSubsystem* CPlaceholderSubsystem::Clone()
{
    auto* copy = new CPlaceholderSubsystem(id);
    *copy = *this;
    copy->mKept = mKept;
    return copy;
}
