#!/bin/bash
# Checks every call between the build's own libraries and programs against
# the libraries each declares (target_link_libraries), from the link graph
# the build writes (cmake/LinkRules.cmake), one line a target:
#
#   TARGET<TAB>FILES<TAB>LIBRARIES<TAB>LINKED
#
# FILES (;-separated) are the archive or the objects that hold the target's
# own code, LIBRARIES (;-separated) what it declares it links, LINKED the
# program or shared library linked from them (empty for a static or object
# library). A symbol a target leaves undefined must be defined by itself, by
# a target it links (directly or through what that links), or by a system
# library: by no target of the build, or, in a program, bound by the linker
# to a shared library (a library of the build may define a system library's
# function too, as the spooler's forwarders of CUPS's calls do). One that
# another target defines is a call across a line the build does not know:
# an error that names the symbol, the target that calls it and the one that
# defines it.
#
# Only strong definitions make a target the owner of a symbol (a weak one is
# a header's inline code, emitted wherever it is used), and only strong
# references are calls (a weak one binds to what the program happens to
# hold, and to nothing otherwise).
#
# Usage: check-links.sh GRAPH-FILE
set -euo pipefail
graph=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The symbols of each target: "TARGET SYMBOL KIND", KIND "def" for a strong
# definition, "weak" for a weak one, "ref" for a strong reference, "system"
# for one its program takes from a shared library.
while IFS= read -r line; do
    [[ -z $line ]] && continue
    # Cut by hand: read would join the tabs around an empty field.
    target=${line%%$'\t'*}
    line=${line#*$'\t'}
    files=${line%%$'\t'*}
    line=${line#*$'\t'}
    libraries=${line%%$'\t'*}
    linked=${line#*$'\t'}
    printf '%s\t%s\n' "$target" "$libraries" >>"$work/links"
    IFS=';' read -ra list <<<"$files"
    (( ${#list[@]} )) || continue
    for file in "${list[@]}" ${linked:+"$linked"}; do
        if [[ ! -e $file ]]; then
            echo "check-links: $target: $file is not built" >&2
            exit 2
        fi
    done
    if [[ -n $linked ]]; then
        nm -DP --undefined-only "$linked" | awk -v target="$target" '
            NF >= 2 { sub(/@.*/, "", $1); print target, $1, "system" }' >>"$work/symbols"
    fi
    nm -gP "${list[@]}" | awk -v target="$target" '
        NF >= 2 && length($2) == 1 {
            if ($2 == "U") kind = "ref"
            else if ($2 ~ /^[wv]$/) next
            else if ($2 ~ /^[WVu]$/) kind = "weak"
            else kind = "def"
            print target, $1, kind
        }' >>"$work/symbols"
done <"$graph"
touch "$work/links" "$work/symbols"

awk -F'\t' '
    # The graph: which targets each target declares.
    FILENAME == ARGV[1] {
        known[$1] = 1
        declared[$1] = $2
        next
    }
    { split($0, field, " ") }
    field[3] == "def" { owners[field[2]] = owners[field[2]] " " field[1] }
    field[3] == "system" { shared[field[1], field[2]] = 1; next }
    field[3] != "ref" { own[field[1], field[2]] = 1; next }
    { refs[++n] = field[1] SUBSEP field[2] }

    # Every target a target links, through what those link: its closure.
    function close_over(target,    list, count, i, library, other) {
        if (target in closed)
            return
        closed[target] = 1
        count = split(declared[target], list, ";")
        for (i = 1; i <= count; ++i) {
            library = list[i]
            if (!(library in known) || (target, library) in reach)
                continue
            reach[target, library] = 1
            close_over(library)
            for (other in known)
                if ((library, other) in reach)
                    reach[target, other] = 1
        }
    }

    END {
        status = 0
        for (i = 1; i <= n; ++i) {
            split(refs[i], pair, SUBSEP)
            target = pair[1]; symbol = pair[2]
            if ((target, symbol) in own || (target, symbol) in shared || !(symbol in owners))
                continue
            close_over(target)
            count = split(owners[symbol], list, " ")
            ok = 0
            for (j = 1; j <= count; ++j)
                if ((target, list[j]) in reach)
                    ok = 1
            if (ok || (target, symbol) in told)
                continue
            told[target, symbol] = 1
            links = ""
            for (other in known)
                if ((target, other) in reach)
                    links = links (links == "" ? "" : ", ") other
            printf "%s\t%s\t%s\t%s\n", target, symbol, substr(owners[symbol], 2), links == "" ? "none of the build" : links
            status = 1
        }
        exit status
    }' "$work/links" "$work/symbols" >"$work/errors" && exit 0

# The names as the code writes them, one error a line.
while IFS=$'\t' read -r target symbol owner links; do
    echo "$target calls $(c++filt "$symbol"), defined in $owner, which $target does not link" \
         "(it links: $links)" >&2
done < <(sort "$work/errors")
exit 1
