// Loads the built TRVTags library and serves templates through its
// exported entry point with real request and response records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core_contract/entry_points.h"
#include "framework/core_contract/records.h"
#include "rtl/format_settings.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {

struct TServed {
  int32_t Status;
  std::string Body;
};

class TagsLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSavedSettings = FormatSettings();
    TFormatSettings s = EnglishFormatSettings();
    s.ShortDateFormat = "yyyy-mm-dd";
    s.DateSeparator = '-';
    s.LongTimeFormat = "hh:nn:ss";
    SetFormatSettings(s);
    Load();
    Server.OnLog = [this](const std::string& Text, int32_t Level) {
      Log.push_back(Text + "@" + std::to_string(Level));
    };
  }
  void TearDown() override {
    Library.Unload();
    SetFormatSettings(FSavedSettings);
  }

  // A fresh copy of the library: no module instance, no variables.
  void Load() {
    Library.Unload();
    Library = DynLib(std::string(std::getenv("TARVEL_BUILD_DIR")) + "/lib/tarvel/TRVTags.so");
    KxExtensionProc = Library.Function<TKxExtensionProc>("KxExtensionProc");
  }

  // The loaded file is Template, as the core engine would hand it over.
  TServed Serve(const std::string& Template) {
    TIdHTTPRequestInfo request;
    request.Document = "/page.tpl";
    request.Server = &Server;
    TIdHTTPResponseInfo response;
    response.ContentType = "text/html";
    response.SetContentText(Template);
    KxExtensionProc(nullptr, &request, &response);
    EXPECT_EQ(response.ContentLength, static_cast<int32_t>(response.ContentText.size()));
    EXPECT_EQ(response.ContentType, "text/html");
    return {response.ResponseNo, response.ContentText};
  }

  // The page made from Template, without the line break every page gets.
  std::string Page(const std::string& Template) {
    TServed r = Serve(Template);
    EXPECT_EQ(r.Status, 200) << Template << ": " << (Log.empty() ? "" : Log.back());
    if (r.Body.size() < 2 || r.Body.substr(r.Body.size() - 2) != "\r\n") {
      ADD_FAILURE() << "page does not end with CR LF: " << r.Body;
      return r.Body;
    }
    return r.Body.substr(0, r.Body.size() - 2);
  }

  DynLib Library;
  TKxExtensionProc KxExtensionProc = nullptr;
  TIdHTTPServer Server;
  std::vector<std::string> Log;

private:
  TFormatSettings FSavedSettings;
};

}  // namespace tarvel
