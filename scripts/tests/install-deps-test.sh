#!/bin/bash
# scripts/install-deps.sh installs only the missing packages: root directly,
# any other account through one sudo (one password prompt), and with nothing
# missing it asks for nothing. Stand-ins on a PATH of their own play dpkg-query
# (the packages named in MISSING are not installed), id, sudo and apt-get, and
# write down each call of the last two.
set -u
install_deps="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
bin="$scratch/bin"
mkdir "$bin"
ln -s "$(command -v sh)" "$bin/sh"
cat >"$bin/dpkg-query" <<'FAKE'
#!/bin/sh
for package in $MISSING; do [ "$package" = "$3" ] && exit 1; done
echo "install ok installed"
FAKE
cat >"$bin/id" <<'FAKE'
#!/bin/sh
echo "$FAKE_UID"
FAKE
cat >"$bin/sudo" <<'FAKE'
#!/bin/sh
echo called >>"$CALLS/sudo"
[ "$1" = "--" ] && shift
exec "$@"
FAKE
cat >"$bin/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$CALLS/apt-get"
FAKE
chmod +x "$bin"/*

failed=0
# uid | missing packages | sudo on PATH | exit status | sudo calls | last apt-get call
while IFS='|' read -r uid missing has_sudo status sudo_calls last_apt; do
  calls="$scratch/calls-$uid-${missing// /-}-$has_sudo"
  mkdir "$calls"
  [[ $has_sudo == yes ]] || mv "$bin/sudo" "$scratch/sudo.aside"
  PATH="$bin" FAKE_UID="$uid" MISSING="$missing" CALLS="$calls" /bin/bash "$install_deps" >"$calls/output" 2>&1
  got_status=$?
  [[ $has_sudo == yes ]] || mv "$scratch/sudo.aside" "$bin/sudo"
  got_sudo=$(cat "$calls/sudo" 2>/dev/null | wc -l)
  got_apt=$(tail -n 1 "$calls/apt-get" 2>/dev/null)
  case="uid $uid, missing '$missing', sudo: $has_sudo"
  [[ $got_status == "$status" ]] || { echo "$case: exit status $got_status, wanted $status"; failed=1; }
  [[ $got_sudo == "$sudo_calls" ]] || { echo "$case: sudo called $got_sudo times, wanted $sudo_calls"; failed=1; }
  [[ $got_apt == "$last_apt" ]] || { echo "$case: apt-get's last call '$got_apt', wanted '$last_apt'"; failed=1; }
done <<'CASES'
1000||yes|0|0|
1000|xauth openbox|yes|0|1|install -y -qq --no-install-recommends xauth openbox
0|xauth|yes|0|0|install -y -qq --no-install-recommends xauth
1000|xauth|no|1|0|
CASES
exit "$failed"
