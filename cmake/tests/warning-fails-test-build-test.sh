#!/bin/bash
# A compiler warning fails the sanitizer build that `make test` makes, and
# only warns in the release build of `make run`. A copy of the Makefile, the
# top CMakeLists.txt and cmake/ holds one library, whose one source warns;
# the Makefile's own configure steps make each tree (its package install
# stands aside: the packages are there, the tests run) and it is built.
#   cmake/tests/warning-fails-test-build-test.sh SOURCE_DIR
set -u
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/novaliths"
mkdir -p "$copy/cmake" "$copy/scripts" "$copy/platform"
cp "$source_dir/Makefile" "$source_dir/CMakeLists.txt" "$copy/"
cp "$source_dir/cmake/Vyre.cmake" "$copy/cmake/"
cp "$source_dir/scripts/as-owner.sh" "$copy/scripts/"
: >"$copy/scripts/install-deps.sh"
echo 'vyre_library(NAME vyre_warns)' >"$copy/platform/CMakeLists.txt"
printf 'int Warns() {\n  int unused = 0;\n  return 0;\n}\n' >"$copy/platform/Warns.cpp"

failed=0
# the tree | exit status of its build | what the compiler says
while IFS='|' read -r tree status said; do
  output=$(make -s -C "$copy" "$tree/build.ninja" 2>&1 && cmake --build "$copy/$tree" 2>&1)
  got_status=$?
  [[ $got_status == "$status" ]] || { echo "$tree: exit status $got_status, wanted $status"; failed=1; }
  [[ $output == *"$said"* ]] || { echo "$tree: wanted '$said' in what it printed:"; echo "$output" | tail -n 8; failed=1; }
done <<'CASES'
build/asan|1|[-Werror=unused-variable]
build/release|0|warning: unused variable
CASES
exit "$failed"
