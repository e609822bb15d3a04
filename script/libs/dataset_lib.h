// The data set library: data sets, data sources and fields for scripts.
//
//   Q := TODBCQuery.Create(Page);
//   Q.Database := 'shop'; Q.SQL := 'SELECT name FROM items WHERE kind = :kind';
//   SetParam(Q, 'kind', 'tool'); Q.Open;
//   while not Q.EOF do begin Send(Q.FieldByName('name').AsString); Q.Next; end;
//
// Besides the functions of every data set and field, it registers the two
// concrete data sets (TMemDataSet, with AddField; TODBCQuery, with SetParam
// and ExecSQL) so that scripts can create their own.
#pragma once

#include "script/libs/wrapper_manager.h"

namespace tarvel {

class TwsDataSetLib : public TClassWrapper {
public:
  using TClassWrapper::TClassWrapper;
  std::string ClassName() const override { return "TwsDataSetLib"; }
  void RegisterClasses() override;
};

}  // namespace tarvel
