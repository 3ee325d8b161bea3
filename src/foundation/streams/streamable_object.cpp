#include "foundation/streams/streamable_object.h"

#include "foundation/streams/tagged_stream.h"

CStreamableObject::~CStreamableObject() = default;

int CStreamableObject::ReadObject(CStream& stream, bool callHooks)
{
    if (callHooks) {
        BeginRead();
    }
    // The first tag is normally this object's own begin line; nested objects
    // consume their own begin and end lines, so the 2 that ends the loop is
    // this object's end tag. A stream that runs out raises.
    while (stream.ReadNextTag(*this) != kTagEndOfObject) { }
    if (callHooks) {
        return EndRead();
    }
    return kTagEndOfObject;
}

int CStreamableObject::WriteObject(CStream& stream, const char* beginComment, const char* endComment)
{
    stream.WriteTag('bgno', beginComment ? beginComment : "========== BEGIN OBJECT ==========");
    stream.Indent();
    WriteTags(stream);
    stream.Unindent();
    return stream.WriteTag('endo', endComment ? endComment : "========== END OBJECT ==========");
}

int CStreamableObject::EndRead()
{
    return 0;
}

void CStreamableObject::BeginRead() { }

int CStreamableObject::ReadTag(STag tag, CStream&)
{
    if (tag == 'bgno') {
        return kTagHandled;
    }
    if (tag == 'endo') {
        return kTagEndOfObject;
    }
    return kTagNotHandled;
}

void CStreamableObject::WriteTags(CStream&) { }
