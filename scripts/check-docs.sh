#!/usr/bin/env bash
# Checks the README and docs/: every relative link leads to a file that
# exists (and, with a #part, to a heading of that file), and no paragraph or
# list item runs past 10 lines. Lists each fault with its file and line, and
# exits non-zero when there is one.
#   scripts/check-docs.sh [source folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

max_lines=10
faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

# The anchors of a Markdown file's headings, as GitHub makes them: lower
# case, without punctuation or code marks, spaces turned into hyphens.
anchors() {
  sed -n 's/^#\{1,6\} \+//p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

files=(README.md docs/*.md)
for file in "${files[@]}"; do
  folder="$(dirname "$file")"
  # Every "](target)" of a link or picture, with its line number.
  while IFS=: read -r line target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    path="${target%%#*}"
    part=""
    [[ "$target" == *"#"* ]] && part="${target#*#}"
    linked="$file"
    [[ -n "$path" ]] && linked="$folder/$path"
    if [[ ! -e "$linked" ]]; then
      fault "$file:$line: $target leads to no file"
    elif [[ -n "$part" ]] && ! anchors "$linked" | grep -qxF "$part"; then
      fault "$file:$line: $target names no heading of $linked"
    fi
  done < <(grep -no '](\([^)]*\))' "$file" | sed 's/](\(.*\))$/\1/')

  # Paragraphs and list items: runs of text lines outside code blocks and
  # tables; a heading, a table row, a blank line or a new item ends one.
  long="$(awk -v file="$file" -v most="$max_lines" '
    function finish() { if (count > most) printf "%s:%d: a paragraph of %d lines\n", file, start, count; count = 0 }
    /^```/ { finish(); fenced = !fenced; next }
    fenced || /^    / || /^$/ || /^#/ || /^\|/ || /^!\[/ { finish(); next }
    /^ *([-*]|[0-9]+\.) / { finish() }
    { if (count == 0) start = NR; count++ }
    END { finish() }
  ' "$file")"
  if [[ -n "$long" ]]; then
    echo "$long" >&2
    faults=$((faults + $(wc -l <<<"$long")))
  fi
done

if [[ $faults -gt 0 ]]; then
  echo "check-docs: $faults fault(s) in the README and docs/" >&2
  exit 1
fi
echo "check-docs: the links and paragraphs of ${#files[@]} files are in order"
