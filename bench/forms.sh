#!/usr/bin/env bash
# Peak memory and time of a job with a large form: a 600-dpi colour A4 form
# (4960 x 7016, 24 bits: about 104 MB decoded) printed with `lumo /pt` into
# "Lumo PDF" and through the filter lumotopdf, and three sparse 1 GB files in
# the forms folder: one whose header announces a picture past the decoded
# bound (refused from its header), one with its small picture 1 GB into the
# file, one whose small picture's header announces 1 GB of image. The goal: peak <= 1.2 x the decoded size + 16 MB. Builds Release in
# build-bench, or in the build folder BUILD names (of this tree or another).
#   bash bench/forms.sh
source "$(dirname "$0")/preamble.sh"
bench_build lumo lumotopdf
LUMO="$PWD/$BUILD/lumo"
FILTER="$PWD/$BUILD/lumotopdf"

bench_workdir
mkdir -p "$work/forms"
export LUMO_FORMS_DIR="$work/forms"
python3 ../shared/bench/gen_report.py 3 > "$work/r3.txt"
python3 bench/make_form.py form "$work/forms/a4-600.bmp" 4960 7016
python3 bench/make_form.py sparse "$work/forms/sparse.bmp" 1024
python3 bench/make_form.py gap "$work/forms/gap.bmp" 1024
python3 bench/make_form.py long "$work/forms/long.bmp" 1024
decoded_mb=$(awk 'BEGIN { printf "%.1f", 4960 * 7016 * 3 / 1048576 }')
echo "form: 4960 x 7016 x 24 bits, $decoded_mb MiB decoded; goal: peak <= $(awk -v d="$decoded_mb" 'BEGIN { printf "%.0f", 1.2 * d + 16 }') MiB"

# "wall-seconds cpu-seconds peak-MiB exit-status" of one run.
measure() {
  local rc=0 s u sys kb
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/stdout" 2> "$work/stderr" || rc=$?
  read -r s u sys kb < <(tail -1 "$work/time")
  echo "$s $(awk -v u="$u" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') $rc"
}

row() { printf '%-11s | %-8s | %6s | %6s | %8s | %s\n' "$@"; }
row form program "wall s" "cpu s" "peak MiB" exit
for form in a4-600.bmp sparse.bmp gap.bmp long.bmp; do
  read -r s cpu mb rc < <(cd "$work" && rm -f r3.txt.pdf &&
    measure "$LUMO" /pt r3.txt "Lumo PDF" 1 P couriernew b n 1006 "forms/$form" 0 0 2100 2970)
  row "$form" "lumo /pt" "$s" "$cpu" "$mb" "$rc"
  read -r s cpu mb rc < <(measure "$FILTER" 1 bench bench 1 \
    "lumo-options=\"1 P couriernew b n 1006 $form 0 0 2100 2970\"" "$work/r3.txt")
  row "$form" "filter" "$s" "$cpu" "$mb" "$rc"
done
