#pragma once
// Writing a whole file so that a reader never sees it half written: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// target. A failure leaves the old file as it was. A path that is a symbolic
// link replaces the file the link points to (the temporary file goes beside
// that file) and keeps the link.
#include <string>
#include <string_view>

namespace platform {

// Replaces (or creates) the file at a host path with `bytes`. False when the
// folder does not exist or a write fails; the temporary file is removed then.
bool replaceFileContents(const std::string& hostPath, std::string_view bytes);

}  // namespace platform
