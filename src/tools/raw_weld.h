#pragma once
// rawweld: joins every RAW frame whose name starts with a prefix, in byte
// order of the names, into one RAW file.
namespace tools {

int rawweldMain(int argc, char** argv);

}  // namespace tools
