// The event types that host objects raise and scripts may bind code to,
// with the enumerations they carry.
#pragma once

#include <cstdint>
#include <functional>

#include "rtl/class_ref.h"

namespace tarvel {

class TObject;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// A set of TShiftStateElement ordinals, as a bit mask.
enum TShiftStateElement : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = uint32_t;

const TEnumType& MouseButtonType();
// The set type; its element type holds the names.
const TEnumType& ShiftStateType();

// The notify event type itself is declared with the components.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

}  // namespace tarvel
