// Script text through tokenizer, compiler and a bounded run (built-in
// functions only, so nothing touches files): the first byte chooses plain
// or page mode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/engine/control_flow.h"
#include "script/engine/web_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  tarvel::TWebScript engine;
  engine.SetMode(Data[0] & 1 ? tarvel::tmHtmlASP : tarvel::tmNormal);
  engine.SetText(std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1));
  engine.SetTimeout(1);
  engine.SetMaxMemory(uint64_t{16} << 20);
  engine.Compile();
  if (!engine.Msgs().HasErrors()) {
    try {
      engine.Execute();
    } catch (const tarvel::EForward&) {
      // "forward" hands its text to the host: an ordinary outcome.
    } catch (const tarvel::Exception&) {
      // break or continue outside a loop: passed to the host as specified.
    }
  }
  return 0;
}
