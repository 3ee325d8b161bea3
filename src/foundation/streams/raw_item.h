#pragma once
// An item of a tagged stream that no object read, kept as its bytes so that
// writing the object again puts it back unchanged: the tag line, then the
// value and any nested object exactly as they were.
#include <cstdint>
#include <string>

#include "foundation/streams/tag.h"

class CStream;

struct SRawItem {
    STag tag;
    // The form it was read in: it is written back only into a stream of the same form.
    bool text = false;
    // What followed the tag on its line, without the blank.
    std::string comment;
    bool hasComment = false;
    // The lines after the tag line, each with its own indentation; text
    // lines end in a line feed alone.
    std::string body;
};

// Called from ReadTag with the item's tag line just read: passes over the
// value and the nested object that follows it, as an unread item is passed
// over, and returns their bytes. The stream is left at the next tag line.
SRawItem readRawItem(STag tag, CStream& stream);

// Writes the item at the stream's place: the tag line at the current depth,
// the body with its own indentation. Nothing when the forms differ.
void writeRawItem(CStream& stream, const SRawItem& item);

// Writes lines that carry their own indentation, whatever the stream's depth.
void writeIndentedLines(CStream& stream, const std::string& lines);
