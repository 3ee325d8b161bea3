/*
 * Holds the default sink and the pointer to the sink in use, and forwards the application's calls
 * to that sink, treating a null pointer as a refusal.
 */
#include "foundation/objects/message_sink.h"

namespace {
CMessageSink gDefaultSink;
}  // namespace

CMessageSink* gMessageSink = &gDefaultSink;

CMessageSink& defaultMessageSink() { return gDefaultSink; }

CMessageSink::CMessageSink() = default;

CMessageSink::~CMessageSink()
{
    mActive = false;
    // The default sink cannot fall back to itself, so its own destruction leaves null, which the
    // functions below test for.
    if (gMessageSink == this) gMessageSink = this == &gDefaultSink ? nullptr : &gDefaultSink;
}

bool CMessageSink::open()
{
    mActive = true;
    return true;
}

void CMessageSink::close() { mActive = false; }

bool CMessageSink::accept(uintptr_t, uint32_t) { return false; }

bool offerToMessageSink(uintptr_t value) { return gMessageSink && gMessageSink->accept(value, 0); }

bool openMessageSink() { return gMessageSink && gMessageSink->open(); }

void closeMessageSink()
{
    if (gMessageSink && gMessageSink->isActive()) gMessageSink->close();
}
