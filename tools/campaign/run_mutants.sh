#!/usr/bin/env bash
# The campaign's mutation self-test: builds every faulty variant of the
# library listed in tools/campaign/mutants.txt and requires the quick campaign
# (the functions each entry names) to report each one as differing.  A mutant
# of a file under src/array is a variant of libvesk-array.so, run through the
# campaign's array part against the unmodified libvesk.so; any other is a
# variant of libvesk.so, run through the scalar part.  An entry's "parts"
# names the parts itself: a mutant of a core that both libraries compile
# (parts scalar,array) is built into each, and must be caught by the scalar
# part in its libvesk.so and by the array part in its libvesk-array.so.
#
# Usage: tools/campaign/run_mutants.sh [BUILD_DIR] [NAME...]
#   BUILD_DIR  a configured and built tree with vesk_campaign (default
#              build/release); the variants are built with its compiler and
#              build type in BUILD_DIR/mutants
#   NAME       only these mutants
# MUTANTS_LIST=FILE reads another list; BUILD_ONLY=1 builds the variants
# (BUILD_DIR/mutants/NAME.so) without running the campaign.  CAMPAIGN_ARGS
# adds options to every campaign run (e.g. "--scale 0.25").
#
# Each entry's text must occur exactly once in its file; otherwise the
# self-test fails before building anything, so that a change of the source
# cannot silently disarm a mutant (adapt the entry instead).  The unmodified
# copy is run through the same campaign first and must pass.
# Exit 0: every mutant caught; 1: some mutant missed, or a pattern is stale;
# 2: the run could not be made.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd) || exit 2
shift $(($# > 0 ? 1 : 0))
only=("$@")
list=${MUTANTS_LIST:-$root/tools/campaign/mutants.txt}
campaign=$build/tools/campaign/vesk_campaign
[[ -x $campaign ]] || { echo "run_mutants: no $campaign (build the tree first)"; exit 2; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
work=$build/mutants
start=$SECONDS

# --- parse the list into parallel arrays ------------------------------------
names=() abouts=() files=() fns=() levels=() parts=() finds=() replaces=()
state=none name="" about="" file="" fn="" level="" part="" find="" replace=""
while IFS= read -r line || [[ -n $line ]]; do
  case $state in
    find)
      if [[ $line == replace ]]; then state=replace; else find+=$line$'\n'; fi
      continue ;;
    replace)
      if [[ $line == end ]]; then
        # without the last line's newline: a one-line text may be part of a line
        if [[ -z $part ]]; then if [[ $file == src/array/* ]]; then part=array; else part=scalar; fi; fi
        names+=("$name") abouts+=("$about") files+=("$file") fns+=("$fn") levels+=("$level") parts+=("$part")
        finds+=("${find%$'\n'}") replaces+=("${replace%$'\n'}")
        state=none name="" about="" file="" fn="" level="" part="" find="" replace=""
      else replace+=$line$'\n'; fi
      continue ;;
  esac
  case $line in
    '#'* | '') ;;
    'mutant '*) name=${line#mutant } ;;
    'about '*) about=${line#about } ;;
    'file '*) file=${line#file } ;;
    'functions '*) fn=${line#functions } ;;
    'levels '*) level=${line#levels } ;;
    'parts '*)
      part=${line#parts }
      [[ $part =~ ^(scalar|array|scalar,array)$ ]] ||
        { echo "run_mutants: $list: entry $name: parts is scalar, array or scalar,array, not $part"; exit 2; }
      ;;
    find) state=find ;;
    *) echo "run_mutants: $list: cannot read the line: $line"; exit 2 ;;
  esac
done <"$list"
[[ $state == none ]] || { echo "run_mutants: $list: entry $name is not closed by end"; exit 2; }

selected=()
for i in "${!names[@]}"; do
  if ((${#only[@]} == 0)); then selected+=("$i"); continue; fi
  for o in "${only[@]}"; do [[ ${names[$i]} == "$o" ]] && selected+=("$i"); done
done
((${#selected[@]})) || { echo "run_mutants: no mutant selected"; exit 2; }

# --- every pattern must match exactly once ----------------------------------
stale=0
for i in "${selected[@]}"; do
  src=$root/${files[$i]}
  if [[ ! -r $src ]]; then echo "STALE ${names[$i]}: no file ${files[$i]}"; stale=1; continue; fi
  IFS= read -r -d '' text <"$src"
  pattern=${finds[$i]}
  if [[ $text != *"$pattern"* ]]; then
    echo "STALE ${names[$i]}: its text does not occur in ${files[$i]}:"; printf '%s\n' "$pattern"; stale=1
  elif rest=${text#*"$pattern"}; [[ $rest == *"$pattern"* ]]; then
    echo "STALE ${names[$i]}: its text occurs more than once in ${files[$i]}"; stale=1
  fi
done
((stale == 0)) || { echo "run_mutants: adapt the entries above in $list"; exit 1; }

# --- a copy of the library's sources, configured like BUILD_DIR ---------------
rm -rf "$work"
mkdir -p "$work/src"
cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/include" "$root/src" "$work/src/"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
  -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" \
  -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS)" -DCMAKE_C_FLAGS="$(cache CMAKE_C_FLAGS)" \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF -DVESK_BUILD_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 2; }
# The library the campaign's part p runs, and its target.
lib_of() {
  if [[ $1 == array ]]; then ls "$work/build/src/array/"libvesk-array.so.*.*.* | head -1
  else ls "$work/build/src/"libvesk.so.*.*.* | head -1; fi
}
target_of() { if [[ $1 == array ]]; then echo vesk_array; else echo vesk; fi; }
build_lib() { cmake --build "$work/build" -j "${JOBS:-2}" --target "$@" >>"$work/build.log" 2>&1; }

# The campaign on one library: prints its differing ranges, returns its status.
#   run_campaign LIB ARRAY_LIB PARTS FUNCTIONS LOG [OPTION...]
run_campaign() {
  local lib=$1 array_lib=$2 parts=$3 functions=$4 log=$5
  shift 5
  # shellcheck disable=SC2086 # CAMPAIGN_ARGS: options, split on blanks
  "$campaign" --lib "$lib" --array-lib "$array_lib" --parts "$parts" --functions "$functions" --show 3 \
    "$@" ${CAMPAIGN_ARGS:-} >"$log" 2>&1
}
# The functions of the selected mutants run through one part (array, scalar).
functions_of() {
  for i in "${selected[@]}"; do
    if [[ ,${parts[$i]}, == *,$1,* ]]; then echo "${fns[$i]}"; fi
  done | tr ',' '\n' | sort -u | paste -sd, -
}

build_lib vesk vesk_array || { tail -20 "$work/build.log"; exit 2; }
cp "$(lib_of scalar)" "$work/unmodified.so"
cp "$(lib_of array)" "$work/unmodified-array.so"
for part in scalar array; do
  part_functions=$(functions_of $part)
  [[ -n $part_functions && -z ${BUILD_ONLY:-} ]] || continue
  if ! run_campaign "$work/unmodified.so" "$work/unmodified-array.so" $part "$part_functions" "$work/unmodified-$part.log"; then
    echo "run_mutants: the unmodified copy does not pass the campaign's $part part:"
    tail -20 "$work/unmodified-$part.log"; exit 2
  fi
  echo "unmodified copy, $part part: $(grep -E '^PASS' "$work/unmodified-$part.log") ($part_functions)"
done

# --- each mutant: apply, build, restore, run -----------------------------------
# A mutant run through both parts has a row for each (NAME/scalar, NAME/array)
# and is caught only when both catch it.
missed=0
printf '%-26s %-8s %10s  %s\n' mutant result differ "ranges with differences"
for i in "${selected[@]}"; do
  n=${names[$i]} f=$work/src/${files[$i]}
  IFS= read -r -d '' text <"$root/${files[$i]}"
  before=${text%%"${finds[$i]}"*}
  after=${text#*"${finds[$i]}"}
  printf '%s%s%s' "$before" "${replaces[$i]}" "$after" >"$f"
  IFS=, read -r -a mutant_parts <<<"${parts[$i]}"
  for part in "${mutant_parts[@]}"; do
    if ! build_lib "$(target_of "$part")"; then
      echo "run_mutants: mutant $n does not build:"; tail -20 "$work/build.log"; exit 2
    fi
    if [[ $part == array ]]; then cp "$(lib_of array)" "$work/$n-array.so"; else cp "$(lib_of scalar)" "$work/$n.so"; fi
  done
  printf '%s' "$text" >"$f"
  if [[ -n ${BUILD_ONLY:-} ]]; then echo "built $n (${parts[$i]})"; continue; fi
  row=$n caught_all=1
  for part in "${mutant_parts[@]}"; do
    ((${#mutant_parts[@]} > 1)) && row=$n/$part
    if [[ $part == array ]]; then
      log=$work/$n-array.log
      run_campaign "$work/unmodified.so" "$work/$n-array.so" array "${fns[$i]}" "$log" \
        ${levels[$i]:+--array-levels "${levels[$i]}"}
    else
      log=$work/$n.log
      run_campaign "$work/$n.so" "$work/unmodified-array.so" scalar "${fns[$i]}" "$log"
    fi
    status=$?
    differ=$(sed -n 's/^FAIL: \([0-9]*\) differing.*/\1/p' "$log")
    ranges=$(awk '$NF ~ /^[0-9]+$/ && $(NF-1) ~ /^[0-9]+$/ && $(NF-1) > 0 && $2 != "(all)" {
                    r = $2; for (k = 3; k <= NF - 3; k++) r = r " " $k; printf "%s%s: %s", sep, $1, r; sep = "; " }' \
             "$log")
    if ((status == 1)) && [[ -n $differ ]]; then
      printf '%-26s %-8s %10s  %s\n' "$row" caught "$differ" "$ranges"
    elif ((status == 0)); then
      printf '%-26s %-8s %10s  %s\n' "$row" MISSED 0 "(${abouts[$i]})"
      caught_all=0
    else
      echo "run_mutants: the campaign could not run on mutant $n ($part part):"; tail -20 "$log"; exit 2
    fi
  done
  ((caught_all)) || missed=$((missed + 1))
done
if [[ -n ${BUILD_ONLY:-} ]]; then echo "built ${#selected[@]} variants ($((SECONDS - start)) s)"; exit 0; fi
echo "mutation self-test: $((${#selected[@]} - missed)) of ${#selected[@]} mutants caught ($((SECONDS - start)) s)"
((missed == 0))
