#include "platform/win32/single_instance.h"

#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

constexpr wchar_t kListenerClass[] = L"QuillmarInstance";

UINT activate_message() {
  static const UINT message = RegisterWindowMessageW(L"QuillmarActivateInstance");
  return message;
}

// Kernel object names may not hold a backslash.
std::wstring object_name(const std::string& app_id) {
  std::wstring name = widen(app_id);
  for (wchar_t& c : name) c = c == L'\\' ? L'_' : c;
  return name;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (listener_) DestroyWindow(listener_);
  if (mutex_) CloseHandle(mutex_);
}

LRESULT CALLBACK SingleInstance::window_proc(HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == activate_message()) {
    if (self->on_activate_) self->on_activate_();
    return 1;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

Result<bool> SingleInstance::claim(const std::string& app_id, std::function<void()> on_activate) {
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kListenerClass;
    return RegisterClassExW(&wc);
  }();
  if (!registered) return make_error("failed to register the application instance");
  const std::wstring name = object_name(app_id);

  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (!mutex) {
    return make_error("failed to register the application instance: " +
                      system_message(GetLastError()));
  }
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    mutex_ = mutex;
    on_activate_ = std::move(on_activate);
    listener_ = CreateWindowExW(0, kListenerClass, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (listener_) SetWindowLongPtrW(listener_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
  }
  CloseHandle(mutex);
  // The instance may still be starting and not listen yet: then it shows itself anyway.
  if (HWND other = FindWindowExW(HWND_MESSAGE, nullptr, kListenerClass, name.c_str())) {
    DWORD pid = 0;
    GetWindowThreadProcessId(other, &pid);
    // The foreground belongs to this process (the user just started it): hand it on, so that
    // the instance may bring its window to the front.
    if (pid) AllowSetForegroundWindow(pid);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(other, activate_message(), 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  }
  return false;
}

}  // namespace quillmar::platform::win32
