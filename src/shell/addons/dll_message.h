#pragma once
// The flat form of an engine message as an add-on's receiveMessage gets it.
#include "shell/addons/dll_contract.h"

class CStream;
class EventMessage;

// ID, GROUP, data type, result, the value by its data type (one byte for
// 'char', four for 'int ', eight for 'real', a pointer for 'cptr', 'iptr',
// 'rptr' and 'void', nothing for any other) and the eight user fields.
// Sender and receiver stay 0: an add-on gets no engine handler through a
// received message. Every byte not written is 0.
void flattenMessage(const EventMessage& message, SDLLMessage& flat);

// The value of the message by its data type, with the widths above; the
// value field is cleared first.
void copyMessageValue(const EventMessage& message, SDLLMessage& flat);

// The add-on's view of a stream a wrapper reads or writes.
SDLLFile dllFileForStream(CStream& stream, bool reading);
