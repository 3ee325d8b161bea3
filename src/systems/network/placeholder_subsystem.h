#pragma once
// The stand-in for a subsystem type whose class is not built yet: a plain
// dependent with the type's signature, so a vehicle file that names the
// type loads, its wires resolve and its load counts. It loses nothing: every
// item that the dependent does not read is kept as the stream gave it, per
// stream kind, and written back unchanged after the dependent's own items
// into a stream of the same kind and form.
#include <string>
#include <vector>

#include "foundation/streams/raw_item.h"
#include "systems/network/dependent.h"

class CPlaceholderSubsystem : public CDependent {
public:
    explicit CPlaceholderSubsystem(STag signature);

    // An object read again replaces what was kept from its stream kind.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;

    // The items kept from the last object read from a stream of the kind.
    const std::vector<SRawItem>& GetKeptItems(STag streamKind) const;

protected:
    int ReadUnknownTag(STag tag, CStream& stream) override;

private:
    struct SKeptItems {
        STag streamKind;
        std::vector<SRawItem> items;
    };
    std::vector<SRawItem>& KeptItemsOf(STag streamKind);

    std::vector<SKeptItems> mKept;
};
