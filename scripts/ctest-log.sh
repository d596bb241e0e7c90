# Sourced by scripts/test.sh: what a suite's ctest logs say about its
# failures. $1 of each is ctest's own output (the summary) or its
# LastTest.log (each test's output), as named.

# The tests that failed, by the summary.
failed_tests() { # ctest output
  sed -n '/^The following tests FAILED:/,$p' "$1" | sed -n -E 's/^[[:space:]]*[0-9]+ - (.+) \([^()]*\)$/\1/p'
}
# Those whose process ended by a signal. Under Wine a fault of the program
# itself ends its process with an exit code; a signal means Wine, or the
# emulator, died under it.
signal_deaths() { # ctest output
  sed -n '/^The following tests FAILED:/,$p' "$1" |
    sed -n -E 's/^[[:space:]]*[0-9]+ - (.+) \((SEGFAULT|ILLEGAL|INTERRUPT|NUMERICAL|OTHER_FAULT|BUS_ERROR|Exception|Subprocess aborted|Subprocess killed|Child aborted)\)$/\1/p'
}
# Those whose program printed nothing at all: Wine ended it before it started
# (a test program's first words are gtest's, before any test code runs).
unstarted() { # LastTest.log
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
       /^Output:$/ { getline; getline; if ($0 == "<end of output>") print name }' "$1"
}
# Those whose output holds a failed check: whatever then ended their process,
# the program failed.
failed_checks() { # LastTest.log
  # (The programs' lines end in CR LF.)
  awk '{ sub(/\r$/, "") }
       /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
       /: Failure$/ || /^\[  FAILED  \]/ { if (name != "" && !(name in seen)) { seen[name] = 1; print name } }' "$1"
}

# Of the failed tests, those that say nothing of the program: Wine or the
# emulator died under them, or Wine ended them before they printed a word,
# and their output holds no failed check. A line each, sorted.
blameless_failures() { # ctest output, LastTest.log
  local failures=() checked=()
  mapfile -t failures < <(failed_tests "$1")
  [ ${#failures[@]} -gt 0 ] || return 0
  [ -f "$2" ] && mapfile -t checked < <(failed_checks "$2")
  { signal_deaths "$1"
    if [ -f "$2" ]; then unstarted "$2" | grep -Fx -f <(printf '%s\n' "${failures[@]}") || true; fi
  } | grep -Fxv -f <(printf '%s\n' "${checked[@]}" "") | sed '/^$/d' | sort -u || true
}
