#!/usr/bin/env bash
# Starts the program in its run folder, handing it the remaining words as its
# command line. The program reads its game data relative to its working
# directory, so the run folder holds the generated data; the player's own
# files go to the user folder (~/.local/share/Novaliths).
set -euo pipefail
build_dir=$1
# The build made the run folder as the checkout's owner; none is made here,
# where under sudo it would be root's.
run_dir="$build_dir/run"

# A build without the program (a partial checkout) has nothing to start.
if [[ -x "$build_dir/game/main/novaliths" ]]; then
  if [[ ! -d $run_dir ]]; then
    echo "The run folder $run_dir is missing: the build makes it with the game's data (make build)." >&2
    exit 1
  fi
  cd "$run_dir" && exec ../game/main/novaliths "${@:2}"
fi
echo "Built the libraries in $build_dir; the program itself is not built yet."
