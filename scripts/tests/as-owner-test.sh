#!/bin/bash
# scripts/as-owner.sh runs a step as the account that owns the checkout when
# root runs it there, and as it is otherwise (CI: root in its own checkout;
# a checkout whose owner has no account). A build folder holding what the
# account cannot write stops the step and names the command that mends it.
# Scratch checkouts owned by root, by nobody and by an unnamed uid stand in;
# making them takes root, so any other account skips (status 77, its reason
# printed for `make test`'s list of the skipped tests, scripts/skipped-tests.sh).
set -u
as_owner="$(realpath "$1")"
[[ $(id -u) -eq 0 ]] || { echo "needs root to make checkouts of other accounts'"; exit 77; }
getent passwd nobody >/dev/null || { echo "needs the account nobody to own a checkout"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
cd "$scratch"
unnamed_uid=4242
while getent passwd "$unnamed_uid" >/dev/null; do unnamed_uid=$((unnamed_uid + 1)); done

# A checkout of that owner, with a root-owned file in its build folder when asked.
checkout() {
  local folder="$scratch/$1"
  mkdir -p "$folder/scripts" "$folder/build"
  cp "$as_owner" "$folder/scripts/as-owner.sh"
  [[ $3 == leftover ]] && touch "$folder/build/.ninja_log"
  chown -R "$2" "$folder/scripts" "$folder/build" "$folder"
  [[ $3 == leftover ]] && chown root "$folder/build/.ninja_log"
  echo "$folder"
}

failed=0
# owner | build folder | runner | exit status | uid the step ran as, or a word of the complaint
while IFS='|' read -r owner build runner status expected; do
  folder=$(checkout "$owner-$build-$runner" "$owner" "$build")
  as_runner=()
  [[ $runner == root ]] || as_runner=(runuser -u "$runner" --)
  output=$("${as_runner[@]}" bash "$folder/scripts/as-owner.sh" id -u 2>&1)
  got_status=$?
  case="checkout of $owner, build $build, run by $runner"
  [[ $got_status == "$status" ]] || { echo "$case: exit status $got_status, wanted $status"; failed=1; }
  [[ $output == *"$expected"* ]] || { echo "$case: printed '$output', wanted '$expected' in it"; failed=1; }
done <<CASES
root|clean|root|0|0
nobody|clean|root|0|$(id -u nobody)
$unnamed_uid|clean|root|0|0
nobody|leftover|root|1|chown -R nobody: $scratch/nobody-leftover-root/build
nobody|leftover|nobody|1|sudo chown -R nobody: $scratch/nobody-leftover-nobody/build
CASES
exit "$failed"
