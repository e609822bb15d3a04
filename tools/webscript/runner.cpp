#include "tools/webscript/runner.h"

#include <filesystem>
#include <memory>

#include "script/engine/control_flow.h"
#include "script/engine/tree_printer.h"
#include "script/engine/web_script.h"
#include "script/libs/object_libraries.h"
#include "script/libs/standard_libs.h"

namespace tarvel::webscript {

namespace {

void PrintMessages(const TMsgs& msgs, std::ostream& err) {
  for (int i = 0; i < msgs.Count(); ++i) err << msgs.Items(i).FormattedText() << '\n';
}

// Inside a catch handler: the text for what left Compile or Execute as an
// exception rather than as a message (a forwarded message, an escape
// outside any loop, a failure the engine does not turn into a message).
std::string EscapeText(TMsgs& msgs) {
  try {
    throw;
  } catch (const EForward& x) {
    return "Forwarded: " + TScriptMsg(&msgs, x.Message, x.Pos).FormattedText();
  } catch (const EBreak&) {
    return "Error: \"break\" outside a loop";
  } catch (const EContinue&) {
    return "Error: \"continue\" outside a loop";
  } catch (const EExit&) {
    return "Error: \"exit\" while compiling";
  } catch (const std::exception& x) {
    return std::string("Error: ") + x.what();
  }
}

void Configure(TWebScript& engine, const TOptions& o, std::string_view text) {
  engine.SetText(text);
  engine.SetMode(o.Mode);
  engine.SetIncludePath(o.IncludePath.value_or(DefaultIncludePath(o.File)));
  if (o.PluginPath) engine.SetPluginPath(*o.PluginPath);
  engine.SetTimeout(o.Timeout);
  engine.SetMaxMemory(o.MaxMemory);
  engine.FastFormEnabled = !o.TreeOnly;
  if (!o.NoLibs) AttachStandardLibs(&engine, engine);  // the engine owns and frees them
}

bool CompileScript(TWebScript& engine, std::ostream& err) {
  try {
    engine.Compile();
  } catch (...) {
    std::string escape = EscapeText(engine.Msgs());
    PrintMessages(engine.Msgs(), err);
    err << escape << '\n';
    return false;
  }
  if (!engine.Msgs().HasErrors()) return true;
  PrintMessages(engine.Msgs(), err);
  return false;
}

TExitStatus RunCompiled(TWebScript& engine, std::ostream& out, std::ostream& err) {
  TExitStatus status = esRunFailed;
  std::string escape;
  try {
    status = engine.Execute() ? esSuccess : esRunFailed;
  } catch (...) {
    escape = EscapeText(engine.Msgs());
  }
  out << engine.GetOutput(0);
  out.flush();
  PrintMessages(engine.Msgs(), err);
  if (!escape.empty()) err << escape << '\n';
  return status;
}

}  // namespace

std::string DefaultIncludePath(const std::string& file) {
  std::filesystem::path folder = file == "-" ? std::filesystem::path() : std::filesystem::path(file).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

namespace {

// What --objects adds: the object libraries and Page, in a container of
// their own that goes before the engine does.
class TObjectHost {
public:
  explicit TObjectHost(TWebScript& engine) { Libraries_.Attach(engine); }

private:
  struct TOwner {
    TComponent* Component = Create<TComponent>(nullptr);
    ~TOwner() { Free(Component); }
  } Owner_;
  TObjectLibraries Libraries_{Owner_.Component};
};

}  // namespace

TExitStatus RunScript(const TOptions& options, std::string_view text, std::ostream& out, std::ostream& err) {
  TWebScript engine;
  Configure(engine, options, text);
  std::unique_ptr<TObjectHost> objects = options.Objects ? std::make_unique<TObjectHost>(engine) : nullptr;
  if (!CompileScript(engine, err)) return esCompileErrors;
  if (!options.DumpTree) return RunCompiled(engine, out, err);
  out << PrintTree(*engine.RootExpr()) << '\n';
  PrintMessages(engine.Msgs(), err);
  return esSuccess;
}

}  // namespace tarvel::webscript
