#pragma once
// A message's description as EventMessageReader writes it, and the same with
// the datum the message carries ("INT,1"): the form for descriptions whose
// message is sent as it was read, such as a checklist item's, which would
// otherwise read back without the value it sets.
#include "foundation/streams/streamable_object.h"

class CStream;
class EventMessage;

// The items of the description (id, group, type, system, action, user
// fields); with `withDatum` the type carries the datum of a char, int, real
// or string message.
void writeMessageDescription(CStream& stream, const EventMessage& message, bool withDatum);

// Writes a message's description with its datum as a nested object; read it
// back with EventMessageReader.
class EventMessageDatumWriter : public CStreamableObject {
public:
    explicit EventMessageDatumWriter(const EventMessage& message) : mMessage(message) { }
    void WriteTags(CStream& stream) override
    {
        CStreamableObject::WriteTags(stream);
        writeMessageDescription(stream, mMessage, true);
    }

private:
    const EventMessage& mMessage;
};
