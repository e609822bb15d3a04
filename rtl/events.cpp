/*
 * Describes the mouse button and shift state enumerations at run time, each built once on first
 * call.
 */
#include "rtl/events.h"

namespace tarvel {

const TEnumType& MouseButtonType() {
  static const TEnumType type{"TMouseButton", {"mbLeft", "mbRight", "mbMiddle"}, {0, 1, 2}};
  return type;
}

const TEnumType& ShiftStateType() {
  // Static because the set type below is given its address.
  static const TEnumType element{"TShiftStateElement",
                                 {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"},
                                 {0, 1, 2, 3, 4, 5, 6}};
  static const TEnumType type{"TShiftState", element.Names, element.Ordinals, &element};
  return type;
}

}  // namespace tarvel
