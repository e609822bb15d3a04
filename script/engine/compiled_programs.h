// Compiled programs kept for reuse. Compiling a page anew on every request
// costs more than running most pages, and the text rarely changes; so an
// engine may keep the trees of its last few texts and run one again, but
// only where nothing could tell it from a fresh compilation:
//
// - the same text, mode, module name, include and plugin folders;
// - the same include files (content, or size, time and file identity);
// - the same functions, host items and plugins: every change to them
//   through the engine forgets every kept program;
// - a compilation that ran nothing whose outcome could differ: constant
//   folding of operators whose result depends on their operands alone is
//   the only evaluation allowed (a "const" that calls a function or reads
//   a variable, or a plugin switch, makes the program one-off);
// - a compilation that left no message (a kept program restores an empty
//   list with the same module table);
// - every constant the compilation read or declared still has the value it
//   had, and the data item table holds exactly the items it left;
// - no OnDebug or OnVarChange handler (they would see the compilation).
//
// A program taken up again starts its run with its variables cleared, as
// a fresh compilation leaves them.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "script/engine/expr.h"
#include "script/engine/item_tables.h"
#include "script/engine/token.h"

namespace tarvel {

class TDataItem;

// An include file as a compilation read it. A file changed within the
// file system's time-stamp granularity of being read can keep its size and
// time, so for such a file the content is compared as well.
struct TIncludeStamp {
  std::string File;
  std::string Content;
  int64_t Size = -1;
  timespec Modified{};
  uint64_t Device = 0;
  uint64_t Inode = 0;
  timespec ReadAt{};

  // Reads the file's identity and times; false if it cannot be examined.
  bool Take(const std::string& file, std::string content);
  // Whether the file still holds what was read.
  bool Unchanged() const;
};

// What a compilation depended on beyond the engine's text and settings,
// noted by the compiler as it goes.
struct TCompileTrace {
  bool Reusable = true;
  std::vector<TIncludeStamp> Includes;

  void Reset() {
    Reusable = true;
    Includes.clear();
  }
  // The compilation ran or changed something a later one might not.
  void OneOff() { Reusable = false; }
};

// The inputs of a compilation that the engine itself holds.
struct TProgramKey {
  std::string Text;
  TTokenizerMode Mode = tmNormal;
  std::string ModuleName;
  std::string IncludePath;
  std::string PluginPath;

  friend bool operator==(const TProgramKey&, const TProgramKey&) = default;
};

// A compiled program, out of the engine or about to go back in.
struct TCompiledProgram {
  TProgramKey Key;
  std::vector<TIncludeStamp> Includes;
  // The data item table the tree's variable nodes point into, while the
  // program is out of the engine; the engine's own while it is in.
  TDataItemTable Items;
  std::unique_ptr<TFuncExpr> Root;  // freed before the items it points into
  // The items as the compilation left them, in table order.
  std::vector<const TDataItem*> ItemsAfterCompile;
  // Every constant in the table, with the value it had then.
  std::vector<std::pair<const TDataItem*, TValue>> Constants;
  std::vector<std::string> Modules;  // the message list's module table
  TSourcePos PosAfterCompile;
  bool Bridged = false;

  // Whether the item table (the engine's, while the program is in) holds
  // the items and constant values the compilation left.
  bool ItemsAsCompiled(const TDataItemTable& items) const;
};

// The programs an engine keeps, most recently used first. Kept programs
// point at the engine's functions and host items; the engine forgets them
// all before it changes either.
class TCompiledPrograms {
public:
  // How many programs are kept; 0 keeps none. Lowering it forgets the
  // least recently used.
  void SetCapacity(int capacity);
  int Capacity() const { return Capacity_; }
  int Count() const { return static_cast<int>(Kept_.size()); }

  // Takes the program compiled for key out of the store; null if none.
  std::unique_ptr<TCompiledProgram> Take(const TProgramKey& key);
  // Keeps program as the most recently used one (a program of the same key
  // is replaced).
  void Keep(std::unique_ptr<TCompiledProgram> program);
  void Forget() { Kept_.clear(); }

private:
  void Trim();

  int Capacity_ = 0;
  std::list<std::unique_ptr<TCompiledProgram>> Kept_;
};

}  // namespace tarvel
