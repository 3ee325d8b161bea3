#pragma once
// A C stream that closes itself when its owner goes: what the readers and
// writers that work through fopen hold their files in, so that every early
// return and exception closes the file.
#include <cstdio>
#include <memory>

namespace platform {

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, SFileCloser>;

}  // namespace platform
