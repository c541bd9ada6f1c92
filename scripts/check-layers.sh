#!/usr/bin/env bash
# Fails when a file of src/ includes a folder above its own, or a neighbour
# on its own layer, in the order docs/layers.txt gives; also when a folder of
# src/ is missing from that order. Prints each such include.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
order=$root/docs/layers.txt
src=${1:-$root/src}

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

while IFS=: read -r file lineno include; do
  from=${file#"$src"/}
  from=${from%%/*}
  to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$include")
  [[ $to == "$from" || -z ${rank[$to]:-} || -z ${rank[$from]:-} ]] && continue
  if ((rank[$to] >= rank[$from])); then
    echo "layers: ${file#"$root"/}:$lineno: $from includes $to, which is not below it" >&2
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$src" || true)

if ((status == 0)); then
  echo "layers: every include of src/ points down"
fi
exit $status
