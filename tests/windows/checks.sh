# Sourced by the Windows test scripts: check NAME GOT WANT prints one line per check and counts
# it in passed or failed; the scripts end with "$passed passed, $failed failed". Exported, so a
# script's part that runs in a Wine session (bash -c) has it too.
passed=0
failed=0
check() {
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  got:  %q\n  want: %q\n' "$1" "$2" "$3"
  fi
}
export -f check

# The start of a run in a Wine session: the counts from zero, and no profile folder left by an
# earlier run anywhere in the prefix (the launcher must make its own, and nothing old may pass
# for this run's).
begin_run() {
  passed=0
  failed=0
  find "$WINEPREFIX/drive_c/users" -name com.quillmar.launcher -prune -exec rm -rf {} + || true
}
export -f begin_run
