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

# Runs EXE (a launcher with the stand-in engine beside it) in the Wine session with the stand-in
# recording to LOG and its standard error in STDERR, until the stand-in has written its final
# line (up to 5 minutes on a busy machine) and the program has ended (up to a minute more);
# prints the exit status, or "running" when the program had to be ended. Further arguments
# are VAR=VALUE settings for that run.
play_with_standin() {
  local exe=$1 log=$2 stderr=$3 launcher status
  shift 3
  rm -f "$log"
  env "$@" QUILLMAR_STANDIN_LOG="$(winepath -w "$log" 2>/dev/null)" LANG=en_US.UTF-8 \
    wine "$exe" >/dev/null 2>"$stderr" &
  launcher=$!
  for _ in $(seq 3000); do
    grep -q '^standin finished: ' "$log" 2>/dev/null && break
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.1
  done
  for _ in $(seq 600); do
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$launcher" 2>/dev/null; then
    kill "$launcher"
    wait "$launcher"
    echo running
    return
  fi
  wait "$launcher"
  status=$?
  echo "$status"
}
export -f play_with_standin
