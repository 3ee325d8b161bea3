#pragma once
// Remark lines the waypoint pages keep per identifier: up to three lines of
// the pilot's own text for an airport or a user waypoint. The airport page
// writes its list into situation files as one object: the count under
// 'bk89', then one object block per remark holding 'data' with the
// identifier, the number of lines and the lines.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CStream;
class CGPSAlphaNumSpaceHyphenField;

class CRemarkData : public CStreamableObject {
public:
    static constexpr int kLineCount = 3;

    CRemarkData() = default;
    CRemarkData(std::string ident, const std::array<std::string, kLineCount>& text);

    // 'data': the identifier, the number of lines and the lines. A count
    // above three reads three lines and passes over the rest; a negative
    // count reads none. A tag line where a line should be ends the lines.
    int ReadTag(STag tag, CStream& stream) override;
    // 'data' with the identifier, the number of non-empty lines and those
    // lines.
    void WriteTags(CStream& stream) override;

    std::string identifier;
    std::array<std::string, kLineCount> lines;
};

// The owned remarks in the order they were added.
class CRemarkDataList {
public:
    int32_t GetCount() const { return static_cast<int32_t>(items.size()); }
    CRemarkData* GetAt(int32_t index) const;
    // The remark of an identifier, ignoring case; null when none.
    CRemarkData* Find(const std::string& ident) const;
    void Append(std::unique_ptr<CRemarkData> remark) { items.push_back(std::move(remark)); }
    void Clear() { items.clear(); }

    // Shows the identifier's lines in the fields, or clears them.
    void Load(const std::string& ident, std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount>& fields) const;
    // Keeps the fields' lines for the identifier: nothing when all three are
    // blank (an entry keeps its old lines), else the entry's lines or a new
    // entry.
    void Save(const std::string& ident, const std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount>& fields);

    // 'bk89' with its comment, the count and each remark as an object.
    void Write(CStream& stream, const char* comment) const;
    // After 'bk89': the count, then every remark block that follows, however
    // many the count promised.
    void Read(CStream& stream);

private:
    std::vector<std::unique_ptr<CRemarkData>> items;
};
