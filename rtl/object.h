// Root classes of the runtime's object model.
#pragma once

#include <string>

namespace tarvel {

class TObject {
public:
  virtual ~TObject();
  // The class's name as scripts and log texts show it.
  virtual std::string ClassName() const { return "TObject"; }
};

// An object whose state can be copied from another of a compatible class.
class TPersistent : public TObject {
public:
  // Copies Source's state into this object; raises an Exception naming both
  // classes when they are not compatible.
  virtual void Assign(const TPersistent& Source);
  std::string ClassName() const override { return "TPersistent"; }
};

}  // namespace tarvel
