#!/usr/bin/env bash
# Lists the tests a ctest run skipped, each with its reason, from the JUnit
# report ctest wrote (ctest --output-junit): ctest names them "(Skipped)" but
# never shows their output, where the reason is. `make test` runs it after
# the tests. A GoogleTest's reason is what its GTEST_SKIP() said (the lines
# between gtest's "file:line: Skipped" and "[  SKIPPED ]"), another test's
# (a script's, status 77) all it printed. Prints nothing when no test was
# skipped, or when there is no report (ctest stopped before writing one).
#   scripts/skipped-tests.sh REPORT.xml
set -euo pipefail
report="$1"
[[ -f $report ]] || exit 0

# ctest writes each <testcase> on lines of its own, a skipped one with
# <skipped message="SKIP_..."/> (a test not run for another reason, such
# as a missing executable, fails the run and shows its output already), and
# the output between <system-out> and </system-out>, XML-escaped.
awk '
function attribute(line, key) {
  if (!match(line, key "=\"[^\"]*\"")) return ""
  return unescape(substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3))
}
function unescape(text) {
  gsub(/&lt;/, "<", text)
  gsub(/&gt;/, ">", text)
  gsub(/&quot;/, "\"", text)
  gsub(/&apos;/, "\047", text)
  gsub(/&amp;/, "\\&", text)
  return text
}
function tell(    i, from, last) {
  from = 1
  for (i = 1; i <= count; i++) {
    if (output[i] ~ /:[0-9]+: Skipped$/) { from = i + 1; break }
  }
  last = from - 1
  for (i = from; i <= count && output[i] !~ /^\[  SKIPPED \]/; i++) last = i
  while (last >= from && output[last] ~ /^[ \t]*$/) last--
  while (from <= last && output[from] ~ /^[ \t]*$/) from++
  if (!told++) print "Why the skipped tests did not run:"
  if (from > last) { printf "\t%s: (no reason given)\n", name; return }
  printf "\t%s: %s\n", name, output[from]
  # gtest parts a skip inside SCOPED_TRACE from its trace with a blank line.
  for (i = from + 1; i <= last; i++) if (output[i] !~ /^[ \t]*$/) printf "\t    %s\n", output[i]
}
# gtest_discover_tests names a value-parameterised test with its value
# after it ("Rows/Suite.Test/Root  # GetParam() = Root"): the listing leaves
# that out, so that a line holds the name of the test and its reason alone.
/<testcase / {
  name = attribute($0, "name")
  sub(/ +# GetParam\(\) = .*$/, "", name)
  skipped = 0; count = 0; inside = 0
}
/<skipped message="SKIP_/ { skipped = 1 }
!inside && /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
inside {
  line = $0
  if (sub(/<\/system-out>.*/, "", line)) inside = 0
  output[++count] = unescape(line)
  next
}
/<\/testcase>/ && skipped { tell() }
' "$report"
