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
