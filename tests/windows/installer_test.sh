#!/usr/bin/env bash
# The Windows installer as a player meets it, made by CPack from a built Windows tree and run
# under Wine in a throw-away prefix on a private Xvfb display:
# - on the build machine: the installer is a 64-bit program whose version block names the
#   product; a tree configured with a test-only setting is refused, by the installer and the
#   Debian package alike; with a code-signing certificate configured (a throw-away one made
#   here) the installer, its uninstaller and the installed launcher carry signatures that
#   osslsigncode verifies against that certificate;
# - a silent install puts the program folder's files, the Start-menu shortcut with its icon and
#   the uninstall entry where they belong, marks the installed launcher as installed by this
#   installer, and the installed launcher, run once with the stand-in engine in place of the
#   loader, answers its own page's bundle_type with "nsis"; with no runtime and no network, the
#   install says in one line that the WebView2 Runtime could not be fetched;
# - a second install over the first (the signed installer) keeps the player's profile and finds
#   a runtime that the registry records;
# - a silent uninstall leaves nothing of the install behind but the profile; with
#   /REMOVEPROFILE the profile goes too.
# Prints one line per check and ends with "N passed, M failed".
#
# usage: installer_test.sh BUILD_DIR   (a configured and built Windows tree; the test builds the
#                                       packaging tool, packages and reconfigures it, and leaves
#                                       it configured as it found it)
set -euo pipefail
# The refusal is what is tested here: no test build's leave to package applies.
unset QUILLMAR_PACKAGE_TEST_BUILD
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
out=$root/build/windows-installer
rm -rf "$out"
mkdir -p "$out"

source "$root/tests/windows/checks.sh"

# --- Refusal of test-only settings: CPack stops before it stages anything. Configuring is
# enough; the trees are scratch ones.
refused() {  # PRESET GENERATOR SETTINGS... -> the refusal line, or what cpack did instead
  local preset=$1 generator=$2 tree=$out/refuse-$1
  shift 2
  local defs=()
  for setting in QUILLMAR_EXTRA_STARTUP_SCRIPT QUILLMAR_TRUSTED_CERT; do
    if [[ " $* " == *" $setting "* ]]; then defs+=("-D$setting=$root/README.md"); else defs+=("-D$setting="); fi
  done
  cmake --preset "$preset" -B "$tree" "${defs[@]}" >"$tree.log" 2>&1 || { echo "configure failed"; return; }
  if (cd "$tree" && cpack -G "$generator" -B "$tree/package" >>"$tree.log" 2>&1); then
    echo "packaged"
  else
    # CMake wraps the message: read it as one line.
    tr -s ' \n' '  ' <"$tree.log" | grep -E -o 'refusing to package [a-z -]*: [A-Z_]+(, [A-Z_]+)*' | head -n 1
  fi
}
while read -r preset generator settings; do
  check "$generator refuses a tree with ${settings// / and }" "$(refused "$preset" "$generator" $settings)" \
    "refusing to package a build configured with test-only settings: ${settings// /, }"
done <<'CASES'
windows-release NSIS QUILLMAR_EXTRA_STARTUP_SCRIPT
windows-release NSIS QUILLMAR_TRUSTED_CERT
release DEB QUILLMAR_EXTRA_STARTUP_SCRIPT QUILLMAR_TRUSTED_CERT
CASES
check "nothing staged for a refused tree" "$(find "$out"/refuse-* -name quillmar.exe -path '*_CPack_Packages*' | head -n 1)" ""
rm -rf "$out"/refuse-*

# --- The installers: one as configured, one signed with a throw-away certificate.
cmake --build "$build" --target quillmar quillmar_marker_tool standin_engine >/dev/null
standin_dll=$build/tests/windows/standin_engine/dll/WebView2Loader.dll
(cd "$build" && cpack -G NSIS -B "$out/plain" >"$out/plain.log")
plain=$out/plain/quillmar-0.1.0-win64.exe
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/sign.key" -out "$out/sign.pem" -days 2 \
  -subj "/CN=Quillmar test signing" -addext extendedKeyUsage=codeSigning 2>/dev/null
restore() { cmake "$build" -DQUILLMAR_SIGNING_CERT= -DQUILLMAR_SIGNING_KEY= >/dev/null; }
trap restore EXIT
cmake "$build" -DQUILLMAR_SIGNING_CERT="$out/sign.pem" -DQUILLMAR_SIGNING_KEY="$out/sign.key" >/dev/null
(cd "$build" && cpack -G NSIS -B "$out/signed" >"$out/signed.log")
restore
trap - EXIT
signed=$out/signed/quillmar-0.1.0-win64.exe

verified() {  # FILE -> "ok" when its signature verifies against the throw-away certificate
  if osslsigncode verify -CAfile "$out/sign.pem" -in "$1" >"$out/verify.log" 2>&1; then
    echo ok
  else
    echo "not verified: $(grep -m1 -i -E 'fail|error|no signature' "$out/verify.log")"
  fi
}
check "the signed installer's signature verifies" "$(verified "$signed")" ok
check "the unsigned installer has no signature" "$(verified "$plain" | cut -c1-12)" "not verified"

version_block() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, pefile
pe = pefile.PE(sys.argv[1])
strings = {}
for info in pe.FileInfo[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
print(hex(pe.FILE_HEADER.Machine), strings.get("ProductName"), strings.get("ProductVersion"),
      strings.get("CompanyName"))
PY
}
check "the installer: 64-bit, its version block names the product" "$(version_block "$plain")" \
  "0x8664 Quillmar 0.1.0 Quillmar developers"

# --- Under Wine.
run() {
  set -uo pipefail
  passed=0
  failed=0
  win() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
  local_win=$(win '%LOCALAPPDATA%')
  local_unix=$(winepath -u "$local_win" 2>/dev/null)
  local_unix=${local_unix%/}
  programs_unix=$(winepath -u "$(win '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
  dir_win="$local_win\\Programs\\Quillmar"
  dir=$local_unix/Programs/Quillmar
  profile=$local_unix/com.quillmar.launcher
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar'
  runtime_key='HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
  value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
  files() { (cd "$dir" 2>/dev/null && ls | sort | tr '\n' ' '); }
  installed_files='LICENSE.txt Uninstall.exe WebView2Loader-LICENSE.txt WebView2Loader.dll install.log quillmar.exe '
  # The uninstaller copies itself away and returns at once; the copy does the work and removes
  # the uninstall entry last.
  uninstalled() {
    for _ in $(seq 600); do
      wine reg query "$key" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    return 1
  }

  wine "$plain" /S
  check "silent install ends with 0" "$?" 0
  check "the program folder's files" "$(files)" "$installed_files"
  check "the installed launcher is marked as installed by this installer" \
    "$(grep -c -a -o '__SHELL_BUNDLE_TYPE_VAR_NSS' "$dir/quillmar.exe")" 1
  check "the built launcher itself is left unmarked" \
    "$(grep -c -a -o '__SHELL_BUNDLE_TYPE_VAR_UNK' "$build_exe")" 1
  check "the loader is the build's" "$(cmp -s "$dir/WebView2Loader.dll" "$(dirname "$build_exe")/WebView2Loader.dll" && echo same)" same
  # The installed launcher itself answers which installer put it there. Wine has no WebView2
  # engine: for this one run the stand-in takes the installed loader's place, and its page goes
  # to the launcher's own pages (the only ones that may ask) and asks; the loader is put back.
  cp "$dir/WebView2Loader.dll" "$out/installed-loader.dll"
  cp "$standin_dll" "$dir/WebView2Loader.dll"
  check "the installed launcher runs with the stand-in engine and ends with 0" \
    "$(play_with_standin "$dir/quillmar.exe" "$out/bundle-type.log" "$out/bundle-type-stderr.txt" \
      QUILLMAR_STANDIN_PLAY=bundle-type)" 0
  cat "$out/bundle-type.log"
  check "the installed launcher's bundle_type" \
    "$(grep -m1 '^bundle_type ' "$out/bundle-type.log" | cut -d' ' -f2-)" '"nsis"'
  check "the stand-in's verdicts" "$(grep -c '^standin finished: [0-9]* passed, 0 failed$' "$out/bundle-type.log")" 1
  cp "$out/installed-loader.dll" "$dir/WebView2Loader.dll"
  check "no runtime and no network: one line says so" "$(tr -d '\r' <"$dir/install.log")" \
    "The WebView2 Runtime is not installed and could not be downloaded from Microsoft; Quillmar will ask for it when it starts."
  # The shortcut: its target and an icon location (link flags 0x2 and 0x40), the launcher's icon.
  shortcut=$programs_unix/Quillmar.lnk
  check "the Start-menu shortcut" "$(/usr/bin/python3 - "$shortcut" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
text = data.decode("utf-16-le", "ignore") + data.decode("latin-1")
print(bool(flags & 0x2), bool(flags & 0x40), "Quillmar\\quillmar.exe" in text)
PY
)" "True True True"
  for entry in "DisplayName=Quillmar" "DisplayVersion=0.1.0" "Publisher=Quillmar developers" \
    "DisplayIcon=$dir_win\\quillmar.exe,0" "UninstallString=\"$dir_win\\Uninstall.exe\"" \
    "QuietUninstallString=\"$dir_win\\Uninstall.exe\" /S"; do
    check "uninstall entry: ${entry%%=*}" "$(value "${entry%%=*}")" "${entry#*=}"
  done
  size_kib=$(du -sk --apparent-size "$dir" | cut -f1)
  size=$(($(value EstimatedSize)))
  check "uninstall entry: EstimatedSize is the folder's size in KiB" \
    "$((size > 0 && size * 10 >= size_kib * 9 && size * 10 <= size_kib * 11))" 1

  # An upgrade with the signed installer, the player's profile in place and a runtime recorded.
  mkdir -p "$profile/EBWebView/Default"
  echo "saved game" >"$profile/EBWebView/Default/save.txt"
  wine reg add "$runtime_key" /v pv /d 144.0.3719.77 /f >/dev/null 2>&1
  wine "$signed" /S
  check "the upgrade ends with 0" "$?" 0
  check "after the upgrade: the same files" "$(files)" "$installed_files"
  check "after the upgrade: the profile is kept" "$(cat "$profile/EBWebView/Default/save.txt")" "saved game"
  check "a recorded runtime is found, nothing fetched" "$(tr -d '\r' <"$dir/install.log")" \
    "WebView2 Runtime 144.0.3719.77 is installed."
  check "after the upgrade: the launcher is marked" \
    "$(grep -c -a -o '__SHELL_BUNDLE_TYPE_VAR_NSS' "$dir/quillmar.exe")" 1
  for file in quillmar.exe Uninstall.exe; do
    check "signed $file verifies" "$(verified "$dir/$file")" ok
  done

  wine "$dir/Uninstall.exe" /S
  uninstalled
  check "silent uninstall: program folder, shortcut and entry are gone" \
    "$([ -e "$dir" ] || [ -e "$shortcut" ] || wine reg query "$key" >/dev/null 2>&1 || echo gone)" gone
  check "silent uninstall keeps the profile" "$(cat "$profile/EBWebView/Default/save.txt" 2>/dev/null)" "saved game"
  check "nothing else left in the local programs folder" "$(ls -A "$local_unix/Programs" 2>/dev/null)" ""

  wine "$plain" /S
  wine "$dir/Uninstall.exe" /S /REMOVEPROFILE
  uninstalled
  check "uninstall with /REMOVEPROFILE: the profile goes too" \
    "$([ -e "$dir" ] || [ -e "$profile" ] || echo gone)" gone

  # The uninstaller as a player meets it: its confirmation page, then the page with the box that
  # removes the game data, ticked with its Alt key. Each key is pressed again only when the page
  # it was for is still there (a busy machine may lose a key to a window not yet ready).
  wine "$plain" /S
  mkdir -p "$profile"
  echo "saved game" >"$profile/save.txt"
  wine "$dir/Uninstall.exe"
  title='Quillmar Uninstall'
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title" | head -n 1)
  page() { wine "$probe" "$title" 5000 2>/dev/null | tr -d '\r'; }
  press_until() {  # KEY TEXT: presses KEY until the uninstaller's controls show TEXT
    for _ in $(seq 10); do
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
      xdotool key --clearmodifiers "$1"
      for _ in $(seq 15); do
        page | grep -qF "$2" && return 0
        sleep 0.2
      done
    done
    return 1
  }
  box='&Also remove my game data'
  press_until Return "$box"$'\t'unchecked
  check "after the confirmation, the game data page, its box not ticked" "$?" 0
  press_until alt+a "$box"$'\t'checked
  check "Alt+A ticks the box" "$?" 0
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return
  uninstalled
  check "the uninstaller's own pages with the box ticked remove program and profile" \
    "$([ -e "$dir" ] || [ -e "$profile" ] || wine reg query "$key" >/dev/null 2>&1 || echo gone)" gone
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
build_exe=$build/quillmar.exe
probe=$build/tests/windows/dialog_probe.exe
export -f run verified
export plain signed out build_exe probe standin_dll
status=0
"$root/tests/windows/wine_session.sh" "$out/wineprefix" bash -c run | tee "$out/wine.txt" || status=$?
wine_passed=$(tail -n 1 "$out/wine.txt" | awk '/passed,/ { print $1 }')
wine_failed=$(tail -n 1 "$out/wine.txt" | awk '/passed,/ { print $3 }')
passed=$((passed + ${wine_passed:-0}))
failed=$((failed + ${wine_failed:-1}))
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
