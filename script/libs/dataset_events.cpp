/*
 * Turns events of data sets, fields and data sources into runs of bound script code. Each function
 * wraps a lambda for one event signature; when the event fires, the lambda calls Run, which
 * publishes the event's arguments as host names, executes the code and removes the names again.
 * Arguments the script may change are set as variables and copied back after a successful run.
 */
#include "script/libs/dataset_events.h"

#include "rtl/data/data_types.h"
#include "rtl/data/field.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"
#include "script/libs/event_bindings.h"

namespace tarvel {

std::any FieldGetTextEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TFieldGetTextEvent>(binding, [](TEventResponseObj& b, TField*, std::string& text, bool display) {
    b.Run(
        [&](TWebScript& s) {
          s.SetHostVariable("Text", TValue(text));
          s.SetHostConstant("DisplayText", TValue(display));
        },
        [&](TWebScript& s) {
          // Run skips this step when the script fails, so the caller's text then stays as it was.
          if (const TDataItem* item = s.FindHostItem("Text")) text = ValueToText(item->Value);
        },
        {"Text", "DisplayText"});
  });
}

std::any FieldSetTextEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TFieldSetTextEvent>(binding, [](TEventResponseObj& b, TField*, const std::string& text) {
    b.Run([&](TWebScript& s) { s.SetHostConstant("Text", TValue(text)); }, NoReadBack, {"Text"});
  });
}

std::any DataSetNotifyEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TDataSetNotifyEvent>(binding, [](TEventResponseObj& b, TDataSet*) {
    // The set is the sender too, so both names carry a handle to the same object.
    b.Run([&](TWebScript& s) { s.SetHostConstant("DataSet", TValue(b.SenderHandle())); }, NoReadBack, {"DataSet"});
  });
}

std::any FilterRecordEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TFilterRecordEvent>(binding, [](TEventResponseObj& b, TDataSet*, bool& accept) {
    // Starts from the caller's answer, so code that never assigns Accept leaves it unchanged.
    b.Run([&](TWebScript& s) { s.SetHostVariable("Accept", TValue(accept)); },
          [&](TWebScript& s) {
            if (const TDataItem* item = s.FindHostItem("Accept")) accept = ValueToBoolean(item->Value);
          },
          {"Accept"});
  });
}

std::any DataChangeEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TDataChangeEvent>(binding, [](TEventResponseObj& b, TObject*, TField* field) {
    b.Run(
        [&](TWebScript& s) {
          const int32_t handle = TObjectBridge::Instance().HandOut(field, b.EventScript.get());
          s.SetHostConstant("Field", TValue(handle));
        },
        NoReadBack, {"Field"});
  });
}

}  // namespace tarvel
