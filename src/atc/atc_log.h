#pragma once
// The ATC event log: while the setting useATCLog ([SIM] in zav.ini) is on,
// every event of the frequency space and the ATC sites appends one line to
// "atclog.txt" in the current folder. The file is opened and closed for each
// line, so the log is complete whenever the program stops.

// Appends one line made from a printf format of the program's own (texts of
// messages and names are passed as arguments, never as the format); nothing
// while the setting is off. The entry is one line whether or not the format
// ends in a line feed: line breaks within it become blanks.
void writeATCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
