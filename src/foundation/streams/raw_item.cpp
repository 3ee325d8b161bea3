#include "foundation/streams/raw_item.h"

#include <algorithm>

#include "foundation/streams/tagged_stream.h"

SRawItem readRawItem(STag tag, CStream& stream)
{
    SRawItem item;
    item.tag = tag;
    item.text = stream.IsText();
    // "<abcd>" or "<abcd> comment".
    const std::string line = stream.GetLineBuffer();
    item.hasComment = line.size() >= 7 && line[6] == ' ';
    if (item.hasComment) item.comment = line.substr(7);
    const int32_t begin = stream.GetPosition();
    stream.SkipValue();
    int32_t end = stream.GetPosition();
    if (end <= begin) return item;
    std::string bytes(static_cast<size_t>(end - begin), '\0');
    int32_t count = end - begin;
    stream.Seek(begin);
    stream.ReadBytes(bytes.data(), count);
    bytes.resize(static_cast<size_t>(count));
    stream.Seek(end);
    if (!stream.IsText()) {
        item.body = std::move(bytes);
        return item;
    }
    // A value with no object after it ends before the next tag line's
    // indentation: that belongs to the next item. The disk's carriage returns
    // go, as the writer puts them back.
    const size_t lastFeed = bytes.rfind('\n');
    bytes.resize(lastFeed == std::string::npos ? 0 : lastFeed + 1);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    item.body = std::move(bytes);
    return item;
}

void writeIndentedLines(CStream& stream, const std::string& lines)
{
    if (lines.empty()) return;
    const int32_t depth = stream.GetIndent();
    for (int32_t i = 0; i < depth; ++i) stream.Unindent();
    stream.WriteBytes(lines.data(), static_cast<int32_t>(lines.size()));
    if (stream.IsText() && lines.back() != '\n') stream.WriteBytes("\n", 1);
    for (int32_t i = 0; i < depth; ++i) stream.Indent();
}

void writeRawItem(CStream& stream, const SRawItem& item)
{
    if (item.text != stream.IsText()) return;
    stream.WriteTag(item.tag, item.hasComment ? item.comment.c_str() : nullptr);
    writeIndentedLines(stream, item.body);
}
