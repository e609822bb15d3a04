#include "core/request_params.h"

#include <string_view>

#include "rtl/text.h"

namespace tarvel {

namespace {

constexpr size_t kPostBufferSize = 4096;

// The library hands a long value over in pieces; a piece at offset 0
// starts a new parameter, the others continue the last one.
MHD_Result TakeField(void* Target, MHD_ValueKind, const char* Key, const char*, const char*,
                     const char*, const char* Data, uint64_t Offset, size_t Size) {
  auto* params = static_cast<TStringList*>(Target);
  std::string piece(Data ? Data : "", Data ? Size : 0);
  if (Offset == 0 || params->Count() == 0)
    params->Add(std::string(Key ? Key : "") + "=" + piece);
  else
    params->Put(params->Count() - 1, params->Get(params->Count() - 1) + piece);
  return MHD_YES;
}

// By length, not as C strings: a value with an encoded NUL arrives whole,
// so a check of it sees every byte that later use would.
MHD_Result TakeArgument(void* Target, MHD_ValueKind, const char* Key, size_t KeySize, const char* Value,
                        size_t ValueSize) {
  std::string line(Key, KeySize);
  line.append("=").append(Value ? std::string_view(Value, ValueSize) : std::string_view());
  static_cast<TStrings*>(Target)->Add(line);
  return MHD_YES;
}

bool IsUrlEncoded(MHD_Connection* Connection) {
  const char* type = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND,
                                                 MHD_HTTP_HEADER_CONTENT_TYPE);
  std::string_view text = type ? type : "";
  return SameText(Trim(text.substr(0, text.find(';'))), MHD_HTTP_POST_ENCODING_FORM_URLENCODED);
}

}  // namespace

void StartBody(MHD_Connection* Connection, TRequestContext& Context) {
  if (Context.Method == "POST" && IsUrlEncoded(Connection))
    Context.Post = MHD_create_post_processor(Connection, kPostBufferSize, TakeField, &Context.BodyParams);
}

bool TakeBody(TRequestContext& Context, const char* Data, size_t Size, uint64_t Limit) {
  Context.BodyBytes += Size;
  if (Context.BodyBytes > Limit) return false;
  if (Context.Post) MHD_post_process(Context.Post, Data, Size);
  return true;
}

void CollectParams(MHD_Connection* Connection, TRequestContext& Context, TStrings& Params) {
  MHD_get_connection_values_n(Connection, MHD_GET_ARGUMENT_KIND, TakeArgument, &Params);
  if (Context.Post) {
    // Finishing the parser hands over the last, unterminated field.
    MHD_destroy_post_processor(Context.Post);
    Context.Post = nullptr;
  }
  Params.AddStrings(Context.BodyParams);
}

}  // namespace tarvel
