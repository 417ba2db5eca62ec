#!/usr/bin/env bash
# Takes the README's picture of a game in play again: builds the optimised
# program as `make run` does, starts it on a private Xvfb with a scratch user
# folder and no sound, plays into a Panic game with xdotool and saves the
# window as a PNG.
#   scripts/take-screenshot.sh [--display :N] [picture.png]
# The picture defaults to docs/game-in-play.png. Xvfb takes a free display
# number of its own unless --display names one (where displays are shared
# out between the users of a machine, say).
# A developer's tool, not part of `make test`: besides the project's packages
# it needs Debian's xdotool and imagemagick, which the install list leaves out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
display=""
if [[ ${1:-} == --display ]]; then
  display=${2:?take-screenshot: --display needs a display, such as :42}
  shift 2
fi
picture="$(realpath -m "${1:-$root/docs/game-in-play.png}")"

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "take-screenshot: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2
    exit 1
  fi
done

make -C "$root" build

scratch="$(mktemp -d)"
xvfb_pid=""
game_pid=""
# Ends only the two processes this script started, then drops the scratch folder.
finish() {
  if [[ -n "$game_pid" ]]; then kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap finish EXIT

# A display of its own: Xvfb takes the named number, or picks a free one, and
# writes it to the file once it is ready.
Xvfb ${display:+"$display"} -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
  sleep 0.1
done
if [[ ! -s "$scratch/display" ]]; then
  echo "take-screenshot: Xvfb did not start on ${display:-a free display}:" >&2
  tail -n 5 "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"

# -dev prints every line of the log, so the script can wait for each screen
# by the line that says the program entered it.
mkdir "$scratch/user"
(cd "$root/build/release/run" &&
  VYRE_USER_DIR="$scratch/user" ALSOFT_DRIVERS=null exec ../game/main/novaliths -dev) >"$scratch/log" 2>&1 &
game_pid=$!

# Waits up to a minute for the program to enter a state, then for its fade in.
await() {
  for _ in $(seq 600); do
    if grep -q "FSM|Enter|'$1'" "$scratch/log"; then
      sleep 1.5
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "take-screenshot: the program never reached $1; the end of its log:" >&2
  tail -n 20 "$scratch/log" >&2
  exit 1
}

await FrontEnd.MainMenu
window="$(xdotool search --name '^Novaliths$' | head -n 1)"
# With no window manager the window takes the keys only once given the focus.
xdotool windowfocus --sync "$window"
xdotool key Return # Start Game
await FrontEnd.NewProfile
xdotool type --delay 80 ADA
xdotool key Return
await FrontEnd.StartMenu
xdotool key Down Return # Panic Mode
await Game.Instructions # a profile's first game shows how to play
xdotool key Return
await Game.PanicGame
sleep 2
# Drop a few gems, turning the disc between them, so groups break.
for _ in 1 2 3 4 5 6; do
  xdotool key z
  sleep 0.6
  xdotool key Up
  sleep 0.4
done
# A score's pop-up rises off the top edge within a second and a half; the
# picture waits for the last one rather than cut it there.
sleep 3

import -window "$window" "$scratch/shot.png"
mkdir -p "$(dirname "$picture")"
convert "$scratch/shot.png" -strip "$picture"
echo "Saved $picture ($(stat -c %s "$picture") bytes)"
