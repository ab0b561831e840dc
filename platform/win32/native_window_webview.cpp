// The Win32 window's web view: made in the host child, and what the core asks of it.
#include <cstdio>
#include <utility>

#include "platform/win32/native_window.h"  // IWYU pragma: associated
#include "platform/win32/webview2_host.h"

namespace quillmar::platform::win32 {
namespace {

constexpr const char* kNoWebView = "the web view is gone";

}  // namespace

Result<void> NativeWindow::create_webview(const WebViewSpec& desc) {
  if (!host_) return make_error("failed to create webview: the window is gone");
  auto made = WebViewHost::create(host_, loop_, desc, handlers_, [this] { on_page_close(); });
  if (!made) return made.error();
  webview_ = std::move(*made);
  webview_spec_ = desc;
  return {};
}

// A page closed its window: only the web view and its child window go; the window stays.
void NativeWindow::on_page_close() {
  if (!webview_) return;
  webview_.reset();
  if (host_) DestroyWindow(std::exchange(host_, nullptr));
  if (handlers_.on_webview_destroyed) handlers_.on_webview_destroyed();
}

std::string NativeWindow::webview_url() const {
  return webview_ ? webview_->url() : std::string();
}

Result<Rect> NativeWindow::webview_bounds() const {
  if (!webview_ || !host_) return make_error(kNoWebView);
  RECT r{};
  GetClientRect(host_, &r);
  return Rect{{0, 0}, {static_cast<uint32_t>(r.right), static_cast<uint32_t>(r.bottom)}};
}

Result<void> NativeWindow::evaluate_script(std::string script) {
  if (!webview_) return make_error(kNoWebView);
  return webview_->execute(script);
}

void NativeWindow::after_page_scripts(std::function<void(bool)> then) {
  if (!webview_) return then(false);
  webview_->after_page_scripts(std::move(then));
}

void NativeWindow::page_confirms(std::string expression, std::function<void(bool)> then) {
  if (!webview_) return then(false);
  webview_->page_confirms(expression, std::move(then));
}

void NativeWindow::load_url(const std::string& url) {
  if (!webview_) return;
  if (!webview_->engine_gone()) return webview_->navigate(url);
  // The engine's browser process ended: the web view and its environment are dead, and a load
  // means making them again, in the same child window and profile, at the address asked for.
  webview_.reset();
  WebViewSpec again = *webview_spec_;
  again.url = url;
  auto made = WebViewHost::create(host_, loop_, again, handlers_, [this] { on_page_close(); });
  if (!made) {
    std::fprintf(stderr, "quillmar: the web view could not be made again: %s\n",
                 made.error().message.c_str());
    if (handlers_.on_webview_destroyed) handlers_.on_webview_destroyed();
    return;
  }
  webview_ = std::move(*made);
}

}  // namespace quillmar::platform::win32
