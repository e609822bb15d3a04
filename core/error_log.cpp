/*
 * Builds each line whole in memory, then hands it over in one WriteLogLine call.
 */
#include "core/error_log.h"

#include <ctime>

#include "core/log_file.h"
#include "framework/core_contract/records.h"

namespace tarvel {

namespace {

std::string LocalTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  // Fills a local struct, since localtime shares one between threads.
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace

TErrorLog::~TErrorLog() { Close(); }

void TErrorLog::Open(const std::string& FileName, int32_t Level) {
  // If OpenLogFile raises, FLevel keeps its old value too.
  FFd.Point(FileName == "-" ? 2 : OpenLogFile(FileName));
  FLevel = Level;
}

void TErrorLog::Close() { FFd.Close(); }

void TErrorLog::Write(const std::string& Text, int32_t Level) {
  // Smaller is graver: with FLevel 4, a 6 is dropped.
  if (Level > FLevel) return;
  std::string line = LocalTimestamp();
  line += LogLevelLabel(Level);
  line += Text;
  line += '\n';
  WriteLogLine(FFd.Fd(), line);
}

}  // namespace tarvel
