#!/usr/bin/env bash
# The real quillmar.exe against the stand-in engine: a copy of the program with the stand-in's
# WebView2Loader.dll beside it (in place of Microsoft's) in a throw-away folder, under Wine on a
# private Xvfb display with openbox. The stand-in records every call the launcher makes of the
# engine and plays a page against it (tests/windows/README.md); this script waits for its final
# line, then checks what it recorded, each of its verdicts, and that the program ends with 0 once
# the stand-in has closed the window. Ends with "N passed, M failed".
#
# usage: standin_engine_test.sh PATH/TO/quillmar.exe PATH/TO/standin/WebView2Loader.dll
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
dll=$(realpath "$2")
out=$root/build/windows-standin
app=$out/app
mkdir -p "$out"
rm -rf "$app"
mkdir -p "$app"
cp "$exe" "$app/quillmar.exe"
cp "$dll" "$app/WebView2Loader.dll"
source "$root/tests/windows/checks.sh"

run() {
  set -uo pipefail
  begin_run
  # The whole play takes seconds; a busy machine may take minutes.
  check "the program ends with 0 after the stand-in closed its window" \
    "$(play_with_standin "$app/quillmar.exe" "$log" "$out/stderr.txt")" 0
  tr -d '\r' <"$out/stderr.txt" >"$out/stderr.log"
  echo "--- the stand-in's record ($log)"
  cat "$log"
  echo "--- standard error"
  cat "$out/stderr.log"
  echo "---"

  # The value recorded after a name (which may hold spaces).
  line() {
    local found
    found=$(grep -m1 -F "$1 " "$log")
    printf '%s' "${found#"$1 "}"
  }
  check "the loader is asked for no browser folder" "$(line browser-folder)" "(none)"
  # The profile under the player's local application data, made by the launcher.
  folder=$(line user-data-folder)
  check "the user-data folder is the profile under LocalAppData" \
    "$(printf '%s' "$folder" | grep -c -E '^C:\\users\\[^\\]+\\AppData\\Local\\com\.quillmar\.launcher(\\|$)')" 1
  check "the browser arguments" "$(line 'option additional-browser-arguments')" \
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required"
  check "the language is the user's" "$(line 'option language')" "en-US"
  check "single sign-on is off" "$(line 'option allow-single-sign-on')" 0
  check "the target version is the SDK's" \
    "$(line 'option target-compatible-browser-version' | grep -c -E '^[0-9]+(\.[0-9]+){3}$')" 1
  check "the controller's parent is a child window" "$(line create-controller)" "parent-is-child=1"
  check "files dropped on the page never load in it" "$(line allow-external-drop)" 0
  check "the settings, in order" "$(grep '^setting ' "$log" | cut -d' ' -f2- | paste -sd' ')" \
    "IsStatusBarEnabled 0 AreDevToolsEnabled 0 IsZoomControlEnabled 0 IsPinchZoomEnabled 0 IsSwipeNavigationEnabled 0 IsScriptEnabled 1 IsGeneralAutofillEnabled 1 IsNonClientRegionSupportEnabled 1"
  check "the filters: both schemes and the hosts under them, every resource context" \
    "$(grep '^filter ' "$log" | cut -d' ' -f2- | paste -sd' ')" \
    "http://shell.localhost/* context=0 http://*.shell.localhost/* context=0 http://ipc.localhost/* context=0 http://*.ipc.localhost/* context=0"
  # The page's frozen `ipc` global first, the relay to the engine's channel next, then the core's
  # scripts in the order it assembled them, the transport's (with the key) among them; every one
  # added before the first navigation.
  check "start-up scripts before the first navigation" \
    "$(grep -E '^(startup-script|navigate) ' "$log" | head -n 1 | cut -d' ' -f1)" startup-script
  check "the second start-up script is the message relay" \
    "$(grep '^startup-script 2 ' "$log" | grep -c 'first-line=;(function () {')" 1
  check "the first scripts, in the order the core assembles them" \
    "$(grep '^startup-script ' "$log" | head -n 4 | sed 's/.*first-line=//' | cut -c1-30 | paste -sd'|')" \
    "// Installed by the web view i|;(function () {|// First start-up script of ev|// Second start-up script: the"
  check "the start-up scripts are numbered in order" \
    "$(grep '^startup-script ' "$log" | cut -d' ' -f2 | paste -sd' ')" \
    "$(seq -s' ' 1 "$(grep -c '^startup-script ' "$log")")"
  check "the first navigation opens the game page" \
    "$(grep -m1 '^navigate ' "$log" | cut -d' ' -f2-)" "https://play.quillmar.com/QUILLMAR.html?mp=1"
  check "a crashed page is loaded again, counted against the cap" \
    "$(grep -c 'crashed; loading the page again (1 of 3 within 120 s)' "$out/stderr.log")" 1
  check "past the cap the error page is shown instead" \
    "$(grep -c 'crashed again, 4 times within 120 s; showing the error page' "$out/stderr.log")" 1
  check "the player's Retry is reported" \
    "$(grep -c 'trying https://play.quillmar.com/QUILLMAR.html?mp=1 again, as the player asked' "$out/stderr.log")" 1
  check "the failed load is reported" \
    "$(grep -c 'could not be loaded (web error status 13); showing the error page' "$out/stderr.log")" 1

  check "refused downloads are told, by origin only and why" \
    "$(grep 'download refused' "$out/stderr.log" | tr -d '\r' | paste -sd'|')" \
    "quillmar: download refused (not started by the player): from https://play.quillmar.com|quillmar: download refused (started in a child frame): from https://ads.example|quillmar: download refused (not started by the player): from https://play.quillmar.com"

  # The engine's browser process ends: the launcher makes a new web view in the same window.
  exit_log=$out/browser-exit.log
  check "after the browser process ended, the program still ends with 0" \
    "$(play_with_standin "$app/quillmar.exe" "$exit_log" "$out/browser-exit-stderr.txt" \
      QUILLMAR_STANDIN_PLAY=browser-exit)" 0
  echo "--- the browser process's end ($exit_log)"
  cat "$exit_log"
  check "a second environment, on the same profile" \
    "$(grep '^user-data-folder ' "$exit_log" | sort -u | wc -l) $(grep -c '^create-environment' "$exit_log")" "1 2"
  check "the dead web view's controller is closed before the new environment is made" \
    "$(awk '/^step the browser process exits/ { on = 1 } on && /^create-environment/ { exit }
            on && /^controller-close/ { n++ } END { print n + 0 }' "$exit_log")" 1
  check "the reload is counted against the cap" \
    "$(grep -c 'crashed; loading the page again (1 of 3 within 120 s)' "$out/browser-exit-stderr.txt")" 1
  check "the new web view's stand-in finished" \
    "$(grep -c '^standin finished: [0-9]* passed, 0 failed$' "$exit_log")" 1
  while IFS= read -r verdict; do
    check "stand-in after the browser's end: ${verdict#* }" "${verdict%% *}" pass
  done < <(grep -E '^(pass|fail) ' "$exit_log")

  # A local page's window menu: its shortcut pressed in the web view reaches the item.
  menu_log=$out/menu-shortcut.log
  check "with a window menu, the program still ends with 0" \
    "$(play_with_standin "$app/quillmar.exe" "$menu_log" "$out/menu-shortcut-stderr.txt" \
      QUILLMAR_STANDIN_PLAY=menu-shortcut)" 0
  echo "--- a window menu's shortcut ($menu_log)"
  sed -n '/^step /,$p' "$menu_log"
  check "the menu's stand-in finished" \
    "$(grep -c '^standin finished: [0-9]* passed, 0 failed$' "$menu_log")" 1
  while IFS= read -r verdict; do
    check "stand-in with a window menu: ${verdict#* }" "${verdict%% *}" pass
  done < <(grep -E '^(pass|fail) ' "$menu_log")

  # Each verdict of the page the stand-in played.
  while IFS= read -r verdict; do
    check "stand-in: ${verdict#* }" "${verdict%% *}" pass
  done < <(grep -E '^(pass|fail) ' "$log")
  check "the stand-in's final line" "$(grep -c '^standin finished: [0-9]* passed, 0 failed$' "$log")" 1
  check "the stand-in gave up waiting for nothing" "$(grep -c '^gave up waiting' "$log")" 0
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
export -f run
log=$out/standin.log
export app out log
"$root/tests/windows/wine_session.sh" "$out/wineprefix" bash -c run
