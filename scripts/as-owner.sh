#!/usr/bin/env bash
# Runs a step that writes in build/ (cmake, ninja, ctest, rm) as the account
# that owns the checkout. Root in a player's checkout (`sudo make run`) so
# builds as the player, and the player's own make run, make test and make
# clean go on working; every other run, CI's as root in its own checkout
# included, goes as it is. A checkout whose owner has no account (a folder
# mounted into a container) builds as root, as before.
#   scripts/as-owner.sh COMMAND [WORDS...]
# First it checks that the account can write everything already in build/,
# and names the command that mends it where not (a root run of an older
# version left it root's), rather than leave that to ninja's error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

owner=$(stat -c %u "$root")
as_owner=()
if [[ $(id -u) -eq 0 && $owner -ne 0 ]] && name=$(getent passwd "$owner" | cut -d: -f1) && [[ -n $name ]]; then
  # runuser sets HOME, USER and LOGNAME to the owner's and keeps the rest.
  as_owner=(runuser -u "$name" --)
fi
account=${name:-$(id -un)}

# Root may write anything, so only another account's build is looked at.
if [[ -d $build && ($(id -u) -ne 0 || ${#as_owner[@]} -gt 0) ]]; then
  # A link is never written through by the build: only what is no link counts.
  blocked=$("${as_owner[@]}" find "$build" ! -type l ! -writable -print -quit 2>/dev/null || true)
  if [[ -n $blocked ]]; then
    # Root at a shell of its own needs no sudo; under sudo the player does.
    sudo="sudo "
    [[ $(id -u) -eq 0 && -z ${SUDO_USER:-} ]] && sudo=""
    echo "$account cannot write in $build: $blocked belongs to $(stat -c %U "$blocked")," \
      "left by an earlier run as another account. Mend it with" >&2
    echo "    ${sudo}chown -R $account: $build       (or start afresh: ${sudo}make clean)" >&2
    exit 1
  fi
fi

exec "${as_owner[@]}" "$@"
