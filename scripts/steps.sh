# Shared by the scripts: run a named step with its output shown, and stop
# with that name and a non-zero status when it fails. Sourced, not run.

# The build folder for the scripts' arguments: build/, or build-sanitize/
# with --sanitize.
build_dir() {
  local arg
  for arg in "$@"; do
    [ "$arg" = "--sanitize" ] && { echo build-sanitize; return; }
  done
  echo build
}

# step NAME COMMAND...: runs COMMAND; on failure says which step failed.
step() {
  local name=$1 status=0
  shift
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "${0##*/}: $name failed (exit status $status)" >&2
    exit "$status"
  fi
}
