// Test tool: waits until a visible top-level window with the given title shows (another
// process's, such as the launcher's missing-runtime dialog), then prints what the system holds
// of it and its controls, one line each, UTF-8:
//   window <TAB> class <TAB> text
//   control <TAB> class <TAB> text        (for every descendant, in the system's order)
//   control <TAB> Button <TAB> text <TAB> checked|unchecked   (a check box)
// Line breaks inside a text are written as \n. Exits 0 when the window showed in time, 1 when
// not. The text is asked of each window with WM_GETTEXT, which another process's controls
// answer (GetWindowText would give only their captions).
//
// usage: dialog_probe TITLE [TIMEOUT_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring text_of(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
    return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    return {};
  text.resize(copied);
  return text;
}

std::wstring class_of(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::string escaped(const std::wstring& text) {
  std::string out;
  for (char c : utf8(text)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK find_window(HWND hwnd, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  if (IsWindowVisible(hwnd) && text_of(hwnd) == search->title) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// "checked" or "unchecked" for a check box, nothing for any other control.
const char* check_state(HWND hwnd) {
  const auto type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  if (class_of(hwnd) != L"Button" || (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX)) return "";
  DWORD_PTR state = 0;
  SendMessageTimeoutW(hwnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED ? "\tchecked" : "\tunchecked";
}

BOOL CALLBACK print_control(HWND hwnd, LPARAM) {
  std::printf("control\t%s\t%s%s\n", escaped(class_of(hwnd)).c_str(),
              escaped(text_of(hwnd)).c_str(), check_state(hwnd));
  return TRUE;
}

std::wstring widen(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialog_probe TITLE [TIMEOUT_MS]\n");
    return 2;
  }
  Search search{widen(argv[1])};
  const ULONGLONG timeout = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 60000;
  const ULONGLONG deadline = GetTickCount64() + timeout;
  // Waits for the condition itself; the pause only keeps the wait from spinning.
  for (;;) {
    EnumWindows(find_window, reinterpret_cast<LPARAM>(&search));
    if (search.found) break;
    if (GetTickCount64() > deadline) {
      std::fprintf(stderr, "dialog_probe: no window titled %s within %llu ms\n", argv[1], timeout);
      return 1;
    }
    Sleep(50);
  }
  std::printf("window\t%s\t%s\n", escaped(class_of(search.found)).c_str(),
              escaped(text_of(search.found)).c_str());
  EnumChildWindows(search.found, print_control, 0);
  std::fflush(stdout);
  return 0;
}
