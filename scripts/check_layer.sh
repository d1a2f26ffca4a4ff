#!/usr/bin/env bash
# Run by the build for each layer (CMakeLists.txt declares the graph): every
# include in a layer's files that names a folder of src/ must name the
# layer's own folder or one the layer uses. Each include that breaks the
# rule is named with the rule it breaks, and the build stops there. On
# success the stamp file is touched, so the check runs again only when a
# file of the layer or the graph changes.
#
# check_layer.sh LAYER "USES..." STAMP FILE...
# (run from the source folder, the files named relative to it)
set -uo pipefail
layer=$1 uses=" $1 $2 " stamp=$3
shift 3

status=0
# One line per include: the file, then the path it includes (either quoting).
while read -r file included; do
  # A path relative to the file would step around the rule.
  if [[ $included == *../* ]]; then
    echo "$file includes $included: an include names a folder of src/, never a path up from the file" >&2
    status=1
    continue
  fi
  folder=${included%%/*}
  [[ $included == */* && -d src/$folder ]] || continue
  if [[ $uses != *" $folder "* ]]; then
    echo "$file includes $included: $layer may not use $folder" >&2
    status=1
  fi
done < <(grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$@" |
         sed -E 's/^([^:]*):[^"<]*["<]([^">]*)[">].*/\1 \2/')

[ "$status" -eq 0 ] && touch "$stamp"
exit "$status"
