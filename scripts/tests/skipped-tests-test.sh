#!/bin/bash
# scripts/skipped-tests.sh reads the JUnit report of a real ctest run:
# stand-in tests print what a GoogleTest prints when it passes, fails or
# skips (with a reason of one line, of two, or none, in characters XML
# escapes, or inside a SCOPED_TRACE, whose trace follows a blank line; a
# value-parameterised one under the name gtest_discover_tests gives it, with
# "  # GetParam() = ..." after the test's own), and what a script test
# skipping with status 77 prints, under the skip rules
# gtest_discover_tests and the scripts' tests set; beside them a disabled
# test and one whose program is missing, which ctest does not run either.
# Only the skipped tests are listed, each with its reason as the test gave it.
set -u
skipped_tests="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

cat >stand-in.sh <<'STAND_IN'
#!/bin/bash
# What a GoogleTest run of one test prints: its result line and, when
# skipped, GTEST_SKIP()'s words first.
gtest() {
  echo "Note: Google Test filter = $1"
  echo "[ RUN      ] $1"
  case "$2" in
    pass) echo "[       OK ] $1 (0 ms)" ;;
    fail) printf 'x.cpp:3: Failure\nExpected equality\n[  FAILED  ] %s (0 ms)\n' "$1" ;;
    skip) printf 'x.cpp:9: Skipped\n%s\n\n[  SKIPPED ] %s (0 ms)\n' "$3" "$1" ;;
  esac
}
case "$1" in
  passes) gtest Suite.Passes pass ;;
  fails) gtest Suite.Fails fail; exit 1 ;;
  one-line) gtest Suite.OneLine skip "needs root to give files to other accounts' & <x> \"y\"" ;;
  two-lines) gtest Suite.TwoLines skip "$(printf 'cannot be made here:\nno FUSE')" ;;
  traced) gtest Suite.Traced skip "$(printf 'cannot hide /proc\n\nGoogle Test trace:\nx.cpp:4: no /proc')" ;;
  no-reason) printf 'Note: Google Test filter = Suite.NoReason\nx.cpp:9: Skipped\n\n\n[  SKIPPED ] Suite.NoReason (0 ms)\n' ;;
  param) gtest Rows/Suite.Param/Root skip "needs root to work in a folder of another account's" ;;
  script) echo "needs root to make checkouts of other accounts'"; exit 77 ;;
  silent-script) exit 77 ;;
esac
STAND_IN

{
  for test in passes fails one-line two-lines traced no-reason script silent-script; do
    echo "add_test($test bash $scratch/stand-in.sh $test)"
  done
  echo "add_test([=[Rows/Suite.Param/Root  # GetParam() = Root]=] bash $scratch/stand-in.sh param)"
  echo 'set_tests_properties(passes fails one-line two-lines traced no-reason [=[Rows/Suite.Param/Root  # GetParam() = Root]=]'
  echo '  PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")'
  echo 'set_tests_properties(script silent-script PROPERTIES SKIP_RETURN_CODE 77)'
  echo "add_test(disabled bash $scratch/stand-in.sh passes)"
  echo 'set_tests_properties(disabled PROPERTIES DISABLED TRUE)'
  echo "add_test(missing $scratch/no-such-program)"
} >CTestTestfile.cmake
ctest --test-dir "$scratch" --output-junit "$scratch/report.xml" >/dev/null 2>&1

failed=0
expected=$(printf '%s\n' \
  "Why the skipped tests did not run:" \
  $'\tone-line: needs root to give files to other accounts\' & <x> "y"' \
  $'\ttwo-lines: cannot be made here:' \
  $'\t    no FUSE' \
  $'\ttraced: cannot hide /proc' \
  $'\t    Google Test trace:' \
  $'\t    x.cpp:4: no /proc' \
  $'\tno-reason: (no reason given)' \
  $'\tscript: needs root to make checkouts of other accounts\'' \
  $'\tsilent-script: (no reason given)' \
  $'\tRows/Suite.Param/Root: needs root to work in a folder of another account\'s')
got=$(bash "$skipped_tests" "$scratch/report.xml")
if [[ $got != "$expected" ]]; then
  echo "the listing of a run with skips:"
  diff <(echo "$expected") <(echo "$got")
  failed=1
fi

# A run that skipped nothing, and one whose report is missing (ctest stopped
# before writing it), print nothing.
ctest --test-dir "$scratch" -R '^(passes|fails)$' --output-junit "$scratch/none.xml" >/dev/null 2>&1
for report in "$scratch/none.xml" "$scratch/missing.xml"; do
  got=$(bash "$skipped_tests" "$report")
  status=$?
  [[ -z $got && $status -eq 0 ]] || { echo "$report: status $status, printed: $got"; failed=1; }
done
exit "$failed"
