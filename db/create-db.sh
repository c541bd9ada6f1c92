#!/usr/bin/env bash
# Creates a development store database to run the terminal against:
#   db/create-db.sh FILE           tables, the terminal's journal and the demo store
#   db/create-db.sh --empty FILE   tables and the journal only
# FILE must not exist yet. Open it with the embedded engine (empty host in the
# connection settings) or through a Firebird server that can read it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=1
if [[ ${1:-} == --empty ]]; then
  demo=0
  shift
fi
[[ $# -eq 1 ]] || { echo "usage: $0 [--empty] FILE" >&2; exit 2; }
file=$(realpath -m "$1")
if [[ -e $file ]]; then
  echo "create-db: $file exists already" >&2
  exit 1
fi
isql=$(command -v isql-fb || echo /usr/bin/isql-fb)

script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "set names UTF8;"
  echo "create database '${file//\'/\'\'}' user 'SYSDBA' default character set UTF8;"
  cat "$here/schema.sql"
  cat "$here/journal.sql"
  if ((demo)); then cat "$here/demo.sql"; fi
} >"$script"
"$isql" -q -b -ch UTF8 -i "$script" </dev/null
echo "create-db: $file"
