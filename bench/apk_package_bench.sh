#!/bin/sh
# Reads the package name of one large APK (150 MB, manifest stored last) as a whole process,
# side by side with `aapt dump badging`: wall time (hyperfine) and peak memory (GNU time).
#
#   bench/apk_package_bench.sh <build folder configured with -DZENTROVA_BUILD_BENCH=ON>
set -eu
build=${1:?usage: apk_package_bench.sh <build folder>}
cmake --build "$build" --target apk_package_name make_agent_apk

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
apk="$work/large.apk"
"$build/tools/apk_builder/make_agent_apk" "$apk" --filler-bytes 157286400
ls -l "$apk"

ours="$build/bench/apk_package_name $apk"
theirs="aapt dump badging $apk"
$ours
$theirs 2>/dev/null | head -1

hyperfine --warmup 3 --runs 30 --export-markdown "$work/times.md" "$ours" "$theirs"
cat "$work/times.md"

for command in "$ours" "$theirs"; do
    rss=$(/usr/bin/time -v $command 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "max RSS ${rss} kB: $command"
done
