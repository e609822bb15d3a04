// The handlers that run script code bound to the events of data sets,
// fields and data sources. A field's notify events use the base set's
// notify handler.
#pragma once

#include <any>

namespace tarvel {

class TEventResponseObj;

// "Sender"; variable "Text" (read back as the text shown); constant
// "DisplayText".
std::any FieldGetTextEventHandler(TEventResponseObj* binding);
// "Sender", "Text".
std::any FieldSetTextEventHandler(TEventResponseObj* binding);
// "DataSet".
std::any DataSetNotifyEventHandler(TEventResponseObj* binding);
// "Sender"; variable "Accept" (read back as the filter's answer).
std::any FilterRecordEventHandler(TEventResponseObj* binding);
// "Sender", "Field" (the changed field's handle, 0 for a change of the
// whole record).
std::any DataChangeEventHandler(TEventResponseObj* binding);

}  // namespace tarvel
