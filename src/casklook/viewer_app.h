#pragma once
// The casklook program around its window: the registration check at start,
// the archive of the command line, the window until it closes.
namespace casklook {

// casklook [archive]: 0 when the window closes, 1 after a fatal error.
int casklookMain(int argc, char** argv);

}  // namespace casklook
