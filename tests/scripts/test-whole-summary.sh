#!/usr/bin/env bash
# scripts/test-whole run on stand-in test executables: wrappers that run
# whole_run_stand_in with a filter, so each stand-in passes, skips some of
# its cases, fails or crashes with GoogleTest's own output. For each case
# of the table: the summary line the script ends with, its exit status and
# what it shows of the runs that failed.
#   test-whole-summary.sh <scripts/test-whole> <whole_run_stand_in>
set -uo pipefail
script=$1
stand_in=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# check <title> <exit status> <summary line> [<text the output shows> ...] -- <name>=<filter> ... [<argument> ...]
# Arguments (those starting with --) go to scripts/test-whole, which passes
# them to every executable after the wrapper's own filter.
check() {
  local title=$1 expected_status=$2 expected_summary=$3
  shift 3
  local shown=()
  while [[ $1 != -- ]]; do
    shown+=("$1")
    shift
  done
  shift
  cases=$((cases + 1))
  local build=$work/case$cases
  mkdir -p "$build/tests"
  local spec name arguments=()
  for spec in "$@"; do
    if [[ $spec == --* ]]; then
      arguments+=("$spec")
      continue
    fi
    name=${spec%%=*}
    printf '#!/bin/sh\nexec "%s" --gtest_filter="%s" "$@"\n' "$stand_in" "${spec#*=}" >"$build/$name"
    chmod +x "$build/$name"
    printf 'offscreen\t%s\n' "$build/$name" >>"$build/tests/whole-runs.txt"
  done
  local output status
  output=$(VOX_JOBS=2 "$script" "$build" "${arguments[@]}" 2>&1)
  status=$?
  local problems=()
  [[ $status == "$expected_status" ]] || problems+=("exit status $status, expected $expected_status")
  local summary
  summary=$(tail -n 1 <<<"$output")
  [[ $summary == "$expected_summary" ]] || problems+=("summary \"$summary\", expected \"$expected_summary\"")
  local text
  for text in "${shown[@]}"; do
    grep -qF -- "$text" <<<"$output" || problems+=("the output does not show \"$text\"")
  done
  if ((${#problems[@]})); then
    failures=$((failures + 1))
    echo "FAILED: $title"
    printf '  %s\n' "${problems[@]}"
    echo "  output of scripts/test-whole:"
    sed 's/^/    /' <<<"$output"
  else
    echo "ok: $title"
  fi
}

check "none skipped" 0 "Whole runs: all 2 test executables passed, 0 test cases skipped" \
  -- first='Passes.*' second='Passes.First'
# GoogleTest says "1 test", not "1 tests", when one case skipped.
check "one skipped" 0 "Whole runs: all 2 test executables passed, 1 test case skipped" \
  -- first='Passes.*' second='Passes.First:Skips.First'
check "several skipped, in more than one executable" 0 \
  "Whole runs: all 3 test executables passed, 4 test cases skipped" \
  -- first='Skips.*' second='Passes.*' third='Passes.Second:Skips.Second'
check "one failing, its skip counted too" 1 \
  "Whole runs: 1 of 3 test executables failed: second; 2 test cases skipped" \
  "===== second, run whole: failed (exit status 1) =====" "stand-in failure" \
  -- first='Passes.*:Skips.First' second='Fails.First:Skips.Third' third='Passes.Second'
check "one crashing" 1 "Whole runs: 1 of 2 test executables failed: second; 1 test case skipped" \
  "===== second, run whole: failed (exit status 134) =====" \
  -- first='Skips.Second' second='Passes.First:Crashes.First'
# The process a run leaves behind is named, ended, and fails the run.
check "one leaving a process running" 1 "Whole runs: 1 of 2 test executables failed: second; 0 test cases skipped" \
  "===== second, run whole: failed (exit status 1) =====" "left 1 process(es) running" "sleep 600" \
  -- first='Passes.*' second='LeavesAProcess.First'
# The executables' own filters would fail one and crash the other; the
# filter given to the script, the last one GoogleTest reads, picks cases
# that pass and skip instead.
check "arguments passed to every executable" 0 "Whole runs: all 2 test executables passed, 2 test cases skipped" \
  -- first='Fails.First' second='Crashes.First' --gtest_filter='Passes.*:Skips.First'

echo "$((cases - failures)) of $cases cases as expected"
((failures == 0))
