#pragma once
// A position item of a stream as world objects write it: latitude and
// longitude texts (degrees, minutes, seconds to a ten-thousandth and the
// hemisphere letter) and the altitude in feet. readPositionItem
// (world_object.h) reads it back.
#include "foundation/geodesy/position.h"

class CStream;

void writePositionItem(CStream& stream, const SPosition& position);
