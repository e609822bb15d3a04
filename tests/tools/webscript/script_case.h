// Compiles (and runs) one script text in a fresh engine and renders what
// came of it as text, so that a test compares it once:
//   tree      the compiled tree in the one-line notation of the tree printer
//   output    output 0 after the run
//   messages  every message's formatted text, one per line
#pragma once

#include <string>
#include <string_view>

#include "script/engine/msgs.h"
#include "script/engine/tree_printer.h"
#include "script/engine/web_script.h"

namespace tarvel::testing {

inline std::string MessageLines(const TMsgs& msgs) {
  std::string out;
  for (int i = 0; i < msgs.Count(); ++i) out += (i ? "\n" : "") + msgs.Items(i).FormattedText();
  return out;
}

struct TOutcome {
  std::string Tree;      // empty when compiling failed
  std::string Messages;  // the compilation's and the run's
  std::string Output;    // empty when nothing ran
  bool Result = false;   // what Execute answered; false when nothing ran
};

// Compiles in the engine given (so a test can prepare host items, include
// folders) and runs the tree when run is set and compiling succeeded.
inline TOutcome CompileAndRun(TWebScript& engine, std::string_view text, TTokenizerMode mode = tmNormal,
                              bool run = true) {
  TOutcome o;
  engine.SetText(text);
  engine.SetMode(mode);
  engine.Compile();
  if (!engine.Msgs().HasErrors() && engine.RootExpr()) {
    o.Tree = PrintTree(*engine.RootExpr());
    if (run) {
      o.Result = engine.Execute();
      o.Output = engine.GetOutput(0);
    }
  }
  o.Messages = MessageLines(engine.Msgs());
  return o;
}

inline TOutcome CompileAndRun(std::string_view text, TTokenizerMode mode = tmNormal, bool run = true) {
  TWebScript engine;
  return CompileAndRun(engine, text, mode, run);
}

}  // namespace tarvel::testing
