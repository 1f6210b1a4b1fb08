#!/bin/bash
# Checks every include of the system's own folders against the rules the
# build writes (platform/CMakeLists.txt, CMakeLists.txt), one line a folder:
#
#   FOLDER ALLOWED-FOLDERS HEADERS
#
# ALLOWED-FOLDERS (comma-separated, "-" for none) are the folders whose
# headers FOLDER may include besides its own; HEADERS (comma-separated shell
# patterns, "-" for none) are the system headers it may include besides the
# C and C++ standard ones. A header of another folder, or a system header
# the folder does not declare (Qt, CUPS, fontconfig, HarfBuzz, zlib, POSIX),
# is an error that names the file, the line and the rule. A library's
# Testing.h (its entries for the tests and the fuzzer) is included by no
# folder checked here, its own neither.
#
# Usage: check-includes.sh SOURCE-DIR RULES-FILE
set -u
source_dir=$1
rules=$2
status=0

# The C and C++ standard headers, without an extension (<string>, <cstdio>).
is_standard() {
    [[ $1 != */* && $1 != *.* && $1 != Q* ]]
}

matches_any() {
    local header=$1 patterns=$2 pattern
    [[ $patterns == - ]] && return 1
    IFS=, read -ra list <<<"$patterns"
    for pattern in "${list[@]}"; do
        # shellcheck disable=SC2053
        [[ $header == $pattern ]] && return 0
    done
    return 1
}

while read -r folder allowed headers; do
    [[ -z $folder ]] && continue
    for file in "$source_dir/$folder"/*.h "$source_dir/$folder"/*.cpp; do
        [[ -e $file ]] || continue
        rel=${file#"$source_dir"/}
        while IFS=: read -r line text; do
            if [[ $text =~ \#include\ \<([^>]+)\> ]]; then
                header=${BASH_REMATCH[1]}
                is_standard "$header" && continue
                matches_any "$header" "$headers" && continue
                echo "$rel:$line: <$header>: $folder may include no such system header (allowed: $headers)" >&2
                status=1
            elif [[ $text =~ \#include\ \"([^\"]+)\" ]]; then
                target=$(realpath -m "$(dirname "$file")/${BASH_REMATCH[1]}")
                target_folder=$(dirname "${target#"$source_dir"/}")
                if [[ $(basename "$target") == Testing.h ]]; then
                    echo "$rel:$line: \"${BASH_REMATCH[1]}\": the product includes no test entries" >&2
                    status=1
                    continue
                fi
                [[ $target_folder == "$folder" ]] && continue
                matches_any "$target_folder" "$allowed" && continue
                echo "$rel:$line: \"${BASH_REMATCH[1]}\": $folder may not use $target_folder (allowed: $allowed)" >&2
                status=1
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
    done
done <"$rules"
exit $status
