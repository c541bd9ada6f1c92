#!/usr/bin/env bash
# Fails when a file includes a folder above its own, or a neighbour on its
# own layer, in the order docs/layers.txt gives; also when a folder of src/
# is missing from that order. The files are those of src/ (their layer is
# their folder) and of the folders beside it that the order names above the
# program, bench/ and tools/ (their layer is that folder; their own
# subfolders are their rooms). Those reach src/ only through a layer's
# headers: an include of a source file, or of a path around the layer
# folders, fails too. Prints each such include.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
order=$root/docs/layers.txt
src=${1:-$root/src}
above=(bench tools)

declare -A rank
layer=0
while IFS= read -r line; do
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  layer=$((layer + 1))
  for folder in ${line%%:*}; do
    rank[$folder]=$layer
  done
done <"$order"

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${rank[$folder]:-} ]]; then
    echo "layers: src/$folder is not in docs/layers.txt" >&2
    status=1
  fi
done
for folder in "${above[@]}"; do
  if [[ -z ${rank[$folder]:-} ]]; then
    echo "layers: $folder/ is not in docs/layers.txt" >&2
    status=1
  fi
done

includes='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'
# file:line:include, with the layer of the file in front: "layer file:line:include".
list() {
  grep -rnE "$includes[^/\"]+/" "$src" | while IFS= read -r hit; do
    from=${hit#"$src"/}
    echo "${from%%/*} $hit"
  done
  for folder in "${above[@]}"; do
    [[ -d $root/$folder ]] || continue
    grep -rnE "$includes[^\"]*/" --include='*.h' --include='*.cpp' "$root/$folder" | while IFS= read -r hit; do
      echo "$folder $hit"
    done
  done
}

while read -r from hit; do
  IFS=: read -r file lineno include <<<"$hit"
  where="${file#"$root"/}:$lineno"
  path=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$include")
  if [[ $path == *..* || $path == src/* || $path != *.h ]]; then
    echo "layers: $where: $from includes $path, not a layer's header" >&2
    status=1
    continue
  fi
  to=${path%%/*}
  [[ $to == "$from" || -z ${rank[$to]:-} || -z ${rank[$from]:-} ]] && continue
  if ((rank[$to] >= rank[$from])); then
    echo "layers: $where: $from includes $to, which is not below it" >&2
    status=1
  fi
done < <(list || true)

if ((status == 0)); then
  echo "layers: every include of src/, bench/ and tools/ points down"
fi
exit $status
