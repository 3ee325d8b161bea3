#pragma once
// The date and time the console tools were built, as their usage texts show
// them ("Dec 14 2026", "01:50:00").
namespace tools {

const char* toolBuildDate();
const char* toolBuildTime();

}  // namespace tools
