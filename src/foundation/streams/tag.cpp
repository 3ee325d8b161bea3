// STag is defined entirely in its header; this unit checks the layout the
// stream readers and writers rely on.
#include "foundation/streams/tag.h"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<STag>, "tags are copied bytewise");
static_assert(STag(0x62676E6Fu).getText()[0] == 'b');
