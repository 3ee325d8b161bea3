#pragma once
// CStreamableObject: the base of every object that reads and writes itself as
// a tagged stream. An object is written as "<bgno>", its fields one level
// deeper, and "<endo>"; it is read by handing every tag line to ReadTag until
// the end tag arrives.
//
// Each class answers its own tags in ReadTag and hands every other tag to its
// base class's ReadTag (so "bgno" and "endo" always reach this one); its
// WriteTags first calls the base class's WriteTags, then writes its own fields.

#include "foundation/streams/tag.h"

class CStream;

// Answers of ReadTag (and of CStream::ReadNextTag).
constexpr int kTagNotHandled = 0; // the stream skips the item's value
constexpr int kTagHandled = 1;
constexpr int kTagEndOfObject = 2;

class CStreamableObject {
public:
    virtual ~CStreamableObject();

    // Reads tags until this object's end tag. With callHooks, BeginRead runs
    // first and EndRead's answer is returned; otherwise 2.
    virtual int ReadObject(CStream& stream, bool callHooks);
    // Writes the framed object; a null comment takes the default.
    virtual int WriteObject(
        CStream& stream, const char* beginComment = nullptr, const char* endComment = nullptr);
    virtual int EndRead();
    virtual void BeginRead();
    // 1 for "bgno", 2 for "endo", 0 for every other tag.
    virtual int ReadTag(STag tag, CStream& stream);
    virtual void WriteTags(CStream& stream);
};
