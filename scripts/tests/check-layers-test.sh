#!/bin/bash
# scripts/check-layers.sh counts the recorded tables (.inc) apart from the
# C++ files, so that its count of C++ files is the format check's (which
# leaves the tables out as data), and names each include that runs up a
# layer, a table's included, with its file and line. A small checkout of
# the two checks' own stands in: the platform's code and a table it
# includes, the foundation above it, the physics library's table.
set -u
source_dir="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p scripts platform engine/foundation physics/math
cp "$source_dir/scripts/check-layers.sh" "$source_dir/scripts/check-format.sh" scripts/
cp "$source_dir/.clang-format" .
printf '#pragma once\n' >platform/Files.h
printf '#include "platform/Files.h"\n\n#include "platform/KeyNames.inc"\n' >platform/Files.cpp
printf '"Escape",\n' >platform/KeyNames.inc
printf '#pragma once\n\n#include "platform/Files.h"\n' >engine/foundation/Log.h
printf '#include "engine/foundation/Log.h"\n' >engine/foundation/Log.cpp
printf '#pragma once\n\n#include "Sines.inc"\n' >physics/math/dgMath.h
printf '0.0f,\n' >physics/math/Sines.inc
# The format check lists the files git tracks.
git init -q . && git add -A

failed=0
layers=$(bash scripts/check-layers.sh 2>&1)
status=$?
wanted="check-layers: the includes of 5 C++ files and 2 recorded tables (.inc) keep to the layers"
[[ $status == 0 && $layers == "$wanted" ]] || { echo "a tree in order: status $status, printed: $layers"; failed=1; }
format=$(bash scripts/check-format.sh 2>&1)
wanted="check-format: the 5 C++ files are formatted"
[[ $format == "$wanted" ]] || { echo "the format check of the tree printed: $format"; failed=1; }

# file that includes the foundation | the layer check's complaint
while IFS='|' read -r file complaint; do
  cp "$file" "$scratch/kept"
  echo '#include "engine/foundation/Log.h"' >>"$file"
  layers=$(bash scripts/check-layers.sh 2>&1)
  status=$?
  cp "$scratch/kept" "$file"
  [[ $status == 1 && $layers == *"$complaint"* ]] || {
    echo "the platform's $file including the foundation: status $status, printed: $layers"
    failed=1
  }
done <<'CASES'
platform/Files.cpp|platform/Files.cpp:4: #include "engine/foundation/Log.h": engine/foundation stands above platform
platform/KeyNames.inc|platform/KeyNames.inc:2: #include "engine/foundation/Log.h": engine/foundation stands above platform
CASES
exit "$failed"
