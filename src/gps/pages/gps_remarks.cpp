/*
 * Keeps remark lines by identifier and moves them between the entry fields, the list and a tagged
 * stream. Saving overwrites the entry Find returns or appends a new one, and loading fills the
 * fields from that same lookup. Reading looks one line ahead and seeks back when the line is not
 * its own, so the enclosing reader still meets its tags.
 */
#include "gps/pages/gps_remarks.h"

#include <strings.h>

#include <cstring>

#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "gps/fields/gps_page_field.h"
#include "gps/radio/gps_check.h"

namespace {

// The next line when it is a value, not a tag line; a tag line (the end of
// the remark's block, or the next item) is left for the object's reader.
bool readRemarkValueLine(CStream& stream, std::string& out)
{
    // Taken before the line is read, so that a tag line can be handed back whole.
    const int32_t at = stream.GetPosition();
    if (stream.AtEnd() || !stream.ReadNextLine()) return false;
    const char* line = stream.GetLineBuffer();
    if (CStream::IsTagLine(line)) {
        stream.Seek(at);
        return false;
    }
    out = line;
    return true;
}

// A remark block starts at the stream's position.
bool remarkBlockFollowsAt(CStream& stream)
{
    const int32_t at = stream.GetPosition();
    const bool block = !stream.AtEnd() && stream.ReadNextLine() && std::strncmp(stream.GetLineBuffer(), "<bgno>", 6) == 0;
    // Goes back whether or not a block was found: ReadObject must meet the opening line itself,
    // and the page's reader must meet whatever follows the last remark.
    stream.Seek(at);
    return block;
}

} // namespace

CRemarkData::CRemarkData(std::string ident, const std::array<std::string, kLineCount>& text)
    : identifier(std::move(ident))
    , lines(text)
{
}

int CRemarkData::ReadTag(STag tag, CStream& stream)
{
    if (tag != STag('data')) return CStreamableObject::ReadTag(tag, stream);
    VRKStr ident;
    stream.ReadString(ident);
    identifier = ident.getText();
    int32_t count = 0;
    stream.ReadInt(count);
    // An object read a second time must not keep old lines when the new block holds fewer.
    for (std::string& line : lines) line.clear();
    std::string line;
    // With a count of 5 all five lines are consumed but only the first three are stored, which
    // leaves the stream at the block's end.
    for (int32_t i = 0; i < count && readRemarkValueLine(stream, line); ++i) {
        if (i < kLineCount) lines[static_cast<size_t>(i)] = line;
    }
    return kTagHandled;
}

void CRemarkData::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('data', "-- List Item --");
    stream.WriteString(VRKStr(identifier.c_str()));
    int32_t count = 0;
    // Empty lines are not written, so later ones move up when read back: "A", "", "B" is written
    // with a count of 2 and returns as "A", "B", "".
    for (const std::string& line : lines) count += line.empty() ? 0 : 1;
    stream.WriteInt(count);
    for (const std::string& line : lines) {
        if (!line.empty()) stream.WriteString(VRKStr(line.c_str()));
    }
}

CRemarkData* CRemarkDataList::GetAt(int32_t index) const
{
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)].get() : nullptr;
}

CRemarkData* CRemarkDataList::Find(const std::string& ident) const
{
    for (const auto& item : items) {
        // The first match wins. Append does not look for duplicates, so of two equal identifiers
        // the one added earlier is found.
        if (strcasecmp(item->identifier.c_str(), ident.c_str()) == 0) return item.get();
    }
    return nullptr;
}

void CRemarkDataList::Load(const std::string& ident,
                           std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount>& fields) const
{
    const CRemarkData* remark = Find(ident);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (remark) fields[i].SetText(remark->lines[i]);
        else fields[i].ClearText();
    }
}

void CRemarkDataList::Save(const std::string& ident,
                           const std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount>& fields)
{
    bool blank = true;
    for (const auto& field : fields) blank = blank && field.IsBlank();
    // Tested before the identifier, so a page with nothing typed and no identifier leaves without
    // a report.
    if (blank) return;
    if (ident.empty()) {
        GPS_REPORT("strlen(lastValidIdentifier) > 0");
        return;
    }
    std::array<std::string, CRemarkData::kLineCount> text;
    for (size_t i = 0; i < fields.size(); ++i) text[i] = fields[i].GetTrimmedText();
    // The match ignores case, and an existing entry keeps its own spelling of the identifier.
    if (CRemarkData* remark = Find(ident)) {
        remark->lines = text;
        return;
    }
    Append(std::make_unique<CRemarkData>(ident, text));
}

void CRemarkDataList::Write(CStream& stream, const char* comment) const
{
    stream.WriteTag('bk89', comment);
    stream.WriteInt(GetCount());
    for (const auto& item : items) item->WriteObject(stream);
}

void CRemarkDataList::Read(CStream& stream)
{
    int32_t promised = 0;
    stream.ReadInt(promised);
    // The blocks decide, not the count: a count too high would take the
    // page's own end for a remark's, one too low would leave remarks to be
    // read as the page's items.
    while (remarkBlockFollowsAt(stream)) {
        auto remark = std::make_unique<CRemarkData>();
        remark->ReadObject(stream, false);
        Append(std::move(remark));
    }
}
