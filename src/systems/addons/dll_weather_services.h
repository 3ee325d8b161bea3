#pragma once
// The add-on services on the weather: a report text, and the current
// weather as one flat record both ways.
void installDLLWeatherServices();
