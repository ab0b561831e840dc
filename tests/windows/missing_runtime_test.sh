#!/usr/bin/env bash
# The real quillmar.exe, with Microsoft's WebView2Loader.dll beside it, under Wine, where no
# WebView2 Runtime is installed: the missing-runtime task dialog shows (its title and text read
# back from its window by dialog_probe.exe, a screenshot kept as
# build/windows-exe/missing-runtime.png), its link opens in the default browser while the dialog
# stays, a key press dismisses it, the process ends with 101, standard error holds exactly the
# fatal line, and no profile folder was made, because the runtime is looked for before anything
# else. Runs on a private Xvfb display with openbox in a throw-away Wine prefix under
# build/windows-exe. Ends with "N passed, M failed".
#
# usage: missing_runtime_test.sh PATH/TO/quillmar.exe PATH/TO/dialog_probe.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
probe=$(realpath "$2")
out=$root/build/windows-exe
mkdir -p "$out"
source "$root/tests/windows/checks.sh"

run() {
  set -uo pipefail
  begin_run
  rm -f "$out/missing-runtime.png" "$record"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s"\n' "$record" >"$out/record-link.sh"
  chmod +x "$out/record-link.sh"
  wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$out/record-link.sh" /f >/dev/null 2>&1

  link='https://developer.microsoft.com/en-us/microsoft-edge/webview2/'
  check "the loader is beside the program" "$(test -f "$(dirname "$exe")/WebView2Loader.dll" && echo yes)" yes

  wine "$exe" 2>"$out/stderr.txt" &
  launcher=$!
  # Wine's console writes line ends as CR LF.
  wine "$probe" Error 120000 2>&1 | tr -d '\r' >"$out/dialog.txt"
  check "the dialog shows" "$?" 0
  import -window root "$out/missing-runtime.png" || true
  cat "$out/dialog.txt"

  check "its window: a dialog titled Error" "$(grep '^window' "$out/dialog.txt")" \
    "$(printf 'window\t#32770\tError')"
  # The text as the dialog was given it, the link in the task dialog's anchor markup.
  text="Could not find the WebView2 Runtime.\\n\\nMake sure it is installed or download it from <A href=\"$link\">$link</A>\\n\\nYou may have it installed on another user account, but it is not available for this one."
  check "its text, with the link" "$(grep -c -F "$(printf '\t%s' "$text")" "$out/dialog.txt")" 1
  check "its one button: OK" "$(grep -c "$(printf '^control\tButton\t')" "$out/dialog.txt")" 1
  check "the button says OK" "$(grep "$(printf '^control\tButton\t')" "$out/dialog.txt" | cut -f3)" OK

  # The link, reached with Tab and followed with Return, goes to the default browser (Wine hands
  # it to the program its WineBrowser key names: a recorder here); the dialog stays.
  id=$(xdotool search --onlyvisible --name '^Error$' | head -n 1)
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Tab Return
  for _ in $(seq 300); do
    [ -s "$record" ] && break
    sleep 0.1
  done
  check "the link opens in the default browser" "$(cat "$record" 2>/dev/null)" "$link"
  check "the dialog stays open" "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" 1

  # A key press dismisses it: Return on its button, which Tab moves the focus to from the link;
  # pressed again should a busy machine lose it (up to a minute). Esc, which closes it on
  # Windows, does nothing in Wine's task dialog (no Cancel button to press).
  for _ in $(seq 30); do
    kill -0 "$launcher" 2>/dev/null || break
    id=$(xdotool search --onlyvisible --name '^Error$' | head -n 1)
    if [ -n "$id" ]; then
      xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
      xdotool key --clearmodifiers Tab Return
    fi
    for _ in $(seq 20); do
      kill -0 "$launcher" 2>/dev/null || break
      sleep 0.1
    done
  done
  if kill -0 "$launcher" 2>/dev/null; then
    kill "$launcher"
    check "Return on the button ends the program" running ended
  fi
  wait "$launcher"
  check "exit status" "$?" 101
  # Exactly one line, ended as a Windows program's text stream ends lines (CR LF).
  check "standard error" "$(od -An -c "$out/stderr.txt")" "$(printf '%s\r\n' \
    "Failed to setup app: runtime error: Could not find the webview runtime, make sure it is installed" |
    od -An -c)"
  check "no profile folder anywhere in the prefix" \
    "$(find "$WINEPREFIX/drive_c" -name com.quillmar.launcher | head -n 1)" ""
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
export -f run
record=$out/opened-link.txt
export exe probe out record
"$root/tests/windows/wine_session.sh" "$out/wineprefix" bash -c run
