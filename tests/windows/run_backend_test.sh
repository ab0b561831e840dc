#!/usr/bin/env bash
# Builds the Win32 backend test with Debian's MinGW-w64 (by hand, until the Windows CMake build
# exists) and runs it under Wine on a private Xvfb display with openbox, in a throw-away Wine
# prefix under build/. A recording link handler stands in for the desktop's browser: Wine hands
# https links to the programs named in its WineBrowser registry key.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/windows-backend
mkdir -p "$out"

CXX=${CXX:-x86_64-w64-mingw32-g++-posix}
sources=(
  platform/body_budget.cpp
  platform/geometry.cpp
  platform/http.cpp
  platform/window_requests.cpp
  platform/window_request_timer.cpp
  platform/win32/about_dialog.cpp
  platform/win32/dpi.cpp
  platform/win32/drop_target.cpp
  platform/win32/dropped_files.cpp
  platform/win32/keyboard_shortcuts.cpp
  platform/win32/known_folders.cpp
  platform/win32/menu_bitmap.cpp
  platform/win32/missing_runtime_dialog.cpp
  platform/win32/monitors.cpp
  platform/win32/native_window.cpp
  platform/win32/native_window_webview.cpp
  platform/win32/network_watch.cpp
  platform/win32/os_random.cpp
  platform/win32/profile_lock.cpp
  platform/win32/single_instance.cpp
  platform/win32/system_theme.cpp
  platform/win32/webview2_downloads.cpp
  platform/win32/webview2_host.cpp
  platform/win32/webview2_keys.cpp
  platform/win32/webview2_options.cpp
  platform/win32/webview2_requests.cpp
  platform/win32/webview2_scheme_bridge.cpp
  platform/win32/webview2_settings.cpp
  platform/win32/webview_runtime.cpp
  platform/win32/wide_text.cpp
  platform/win32/win32_desktop.cpp
  platform/win32/win32_event_loop.cpp
  platform/win32/win32_platform.cpp
  platform/win32/window_icon.cpp
  platform/win32/window_menus.cpp
  support/json_reader.cpp
  "$out/win32_scripts.cpp"
  tests/windows/win32_backend_test.cpp
)
# The scripts the backend runs in pages, compiled in as the CMake build does.
cmake "-DOUTPUT=$out/win32_scripts.cpp" -DNAMESPACE=quillmar::platform::win32::script \
  "-DENTRIES=unhandled_keys=$PWD/platform/win32/scripts/unhandled_keys.js;" \
  -P cmake/embed_files.cmake
# Header-only libraries as the Windows CMake build finds them (scripts/windows-deps links them).
deps_headers=${QUILLMAR_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmar/windows-deps}/headers
# The WebView2 SDK that scripts/setup restores (see cmake/FindWebView2.cmake).
wv2_pin=$(sed -n 's:.*<WebView2SdkVersion>\(.*\)</WebView2SdkVersion>.*:\1:p' packaging/windows/webview2-sdk.csproj)
wv2=${QUILLMAR_WEBVIEW2_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmar/nuget/microsoft.web.webview2/$wv2_pin}
wv2_target=$(sed -n 's:.*CORE_WEBVIEW_TARGET_PRODUCT_VERSION L"\([0-9.]*\)".*:\1:p' \
  "$wv2/build/native/include/WebView2EnvironmentOptions.h")
flags=(-std=c++20 -O1 -g0 -Wall -Wextra -Wpedantic -Werror -I.
       -isystem platform/win32/webview2_shims -isystem "$wv2/build/native/include"
       -isystem "$deps_headers"
       "-DQUILLMAR_WEBVIEW2_TARGET_VERSION=\"$wv2_target\""
       -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX)
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/${src//\//_}.o"
  mkdir -p "$out/obj"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find platform -name '*.h' -newer "$obj")" ]; then
    nice -n 10 ${CCACHE:-ccache} "$CXX" "${flags[@]}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
nice -n 10 "$CXX" -static -mwindows -o "$out/win32_backend_test.exe" "${objects[@]}" \
  -luser32 -lgdi32 -lshell32 -lole32 -lshcore -ldwmapi -lbcrypt -lcomctl32 -luuid -loleaut32 -ladvapi32 -lshlwapi -liphlpapi -lcomdlg32

# The recording link handler: writes the link it is given.
record="$PWD/$out/opened-link.txt"
handler="$PWD/$out/record-link.sh"
rm -f "$record"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s"\n' "$record" > "$handler"
chmod +x "$handler"

run() {
  wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$handler" /f >/dev/null 2>&1
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
    /v AppsUseLightTheme /f >/dev/null 2>&1 || true
  # Presses Alt+F4 on the test window when the test asks, as a player would.
  signal="$PWD/$out/close-signal.txt"
  rm -f "$signal"
  (
    for _ in $(seq 600); do
      if [ -f "$signal" ]; then
        # Wine keeps hidden helper windows too: the visible one is the test's. The window manager
        # activates it first (another window may have taken the focus last).
        # A busy machine may lose the key to the window that was active a moment ago: press it
        # again until the test says the request arrived (it removes the file).
        for _ in $(seq 20); do
          id=$(xdotool search --onlyvisible --name '^Quillmar test$' | head -n 1)
          xdotool windowactivate --sync "$id" >/dev/null 2>&1 || wmctrl -i -a "$id" || true
          xdotool key --clearmodifiers alt+F4
          sleep 0.5
          [ -f "$signal" ] || break
        done
        break
      fi
      sleep 0.1
    done
  ) &
  # Runs xdotool with the arguments the test writes (clicks on menu items, shortcuts), then
  # removes the request to say it is done.
  input="$PWD/$out/input-request.txt"
  rm -f "$input" "$input.new"
  (
    while :; do
      if [ -f "$input" ]; then
        xargs -a "$input" xdotool >/dev/null 2>&1 || true
        rm -f "$input"
      fi
      sleep 0.05
    done
  ) &
  input_helper=$!
  status=0
  QUILLMAR_TEST_LINK_RECORD="Z:${record//\//\\}" QUILLMAR_TEST_CLOSE_SIGNAL="Z:${signal//\//\\}" \
    QUILLMAR_TEST_INPUT="Z:${input//\//\\}" wine "$out/win32_backend_test.exe" || status=$?
  kill "$input_helper" 2>/dev/null || true
  return "$status"
}
export -f run
export out handler record
tests/windows/wine_session.sh "$out/wineprefix" bash -c run
