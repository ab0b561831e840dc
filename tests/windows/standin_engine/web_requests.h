// The response object the launcher makes through the environment, and reading answers back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/windows/standin_engine/com_base.h"
#include "tests/windows/standin_engine/webview2_stubs.h"

namespace standin {

struct Response final : Com<StubICoreWebView2WebResourceResponse> {
  Response(ComPtr<IStream> content, int status, std::wstring reason, std::wstring headers);
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status_code) override {
    *status_code = status;
    return S_OK;
  }
  ComPtr<IStream> content;
  int status;
  std::wstring reason;
  std::wstring headers;
};

// "Name: value" lines joined by CR LF, as the launcher hands them to the engine.
std::vector<std::pair<std::string, std::string>> parse_header_text(const std::string& text);
std::string read_all(IStream* stream);

}  // namespace standin
