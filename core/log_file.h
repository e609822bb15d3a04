// The file end of both logs: a descriptor opened for appending, and whole
// lines written to it in one call each, so lines from many threads never
// interleave.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// Opens FileName for appending, creating its folder when that is missing.
// Raises Exception "Cannot open log file <name>: <reason>".
int OpenLogFile(const std::string& FileName);
// Writes Line (which carries its own line end) with as few calls as the
// system allows; failures are dropped, since a log has nowhere to report them.
void WriteLogLine(int Fd, std::string_view Line);
// A relative file name taken below Root (which ends with "/").
std::string BelowRoot(const std::string& Root, const std::string& FileName);

}  // namespace tarvel
