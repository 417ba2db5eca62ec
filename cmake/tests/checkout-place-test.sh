#!/bin/bash
# A checkout builds wherever it stands: below a folder named tests or bench
# (a clone in ~/tests/novaliths), or on a path that holds a space, every
# library, program and module is made of the same objects as at a plain
# place, and on the path with a space the build runs (a compile, a link,
# and a command of the build's own writing into its run folder: the kit
# and the engine's default data it makes).
# Views of the source tree, links to it, stand at each place and are
# configured; cmake keeps the path as it was given, so the place is the
# view's and nothing is written in the sources.
#   cmake/tests/checkout-place-test.sh SOURCE_DIR
set -u
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Configures a view at $1 in the build folder $1-build, and prints the
# objects of each target that is linked, as the build lays them out (their
# paths are the build folder's own, the same at every place); fails, with
# cmake's first complaints, where it cannot configure.
objects() {
  local view="$1" build="$1-build"
  mkdir -p "$(dirname "$view")"
  ln -s "$source_dir" "$view"
  if ! cmake -S "$view" -B "$build" -G Ninja -DVYRE_BENCHMARKS=ON >"$scratch/cmake.log" 2>&1; then
    sed -n '/^CMake Error/,$p' "$scratch/cmake.log" | head -n 12
    return 1
  fi
  if ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$view" "$build/CMakeCache.txt"; then
    echo "cmake configured $(grep '^CMAKE_HOME_DIRECTORY:' "$build/CMakeCache.txt"), not the view at $view"
    return 1
  fi
  grep -E '^build [^:]+: [A-Z_]+_LINKER__' "$build/build.ninja" | sed 's/ |.*//' | LC_ALL=C sort
}

if ! plain=$(objects "$scratch/plain/novaliths"); then
  echo "a checkout at a plain place does not configure:"
  echo "$plain"
  exit 1
fi

failed=0
for place in "tests/novaliths" "bench/novaliths" "with a space/novaliths"; do
  if ! got=$(objects "$scratch/$place"); then
    echo "a checkout at $place does not configure:"
    echo "$got"
    failed=1
  elif [[ $got != "$plain" ]]; then
    echo "a checkout at $place builds other objects than one at a plain place:"
    diff <(echo "$plain") <(echo "$got")
    failed=1
  fi
done

build="$scratch/with a space/novaliths-build"
if [[ -f $build/build.ninja ]]; then
  if ! cmake --build "$build" -j 2 --target vyre_default_data >"$scratch/build.log" 2>&1 ||
    [[ ! -f $build/run/.default-data ]]; then
    echo "a checkout on a path with a space does not build:"
    tail -n 20 "$scratch/build.log"
    failed=1
  fi
fi
exit "$failed"
