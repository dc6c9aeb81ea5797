#!/bin/sh
# Fails when a fake adb of this build still runs once the tests that use it have ended. Such a
# process would live on for as long as its answer waits, an hour for a hang. One whose test has
# just ended may still be on its way out: it is given the tests' deadline, 30 s, to go.
#
#     no_fake_adb_left.sh PROGRAM         a copy of the built PROGRAM, compared byte for byte
#     no_fake_adb_left.sh --wine PREFIX   an adb.exe that runs in the Wine prefix PREFIX
set -u

# The /proc folders of the processes that may be one, found at once; then whether the process
# (its /proc folder) is a fake adb of this build.
if [ "$1" = --wine ]; then
    prefix=$2
    candidates() { grep -lsai 'adb\.exe' /proc/[0-9]*/cmdline | sed 's|/cmdline$||'; }
    is_fake_adb() {
        tr '\0' '\n' 2>/dev/null <"$1/cmdline" | head -n 1 | grep -qi '[\\/]adb\.exe$' &&
            tr '\0' '\n' 2>/dev/null <"$1/environ" | grep -qxF "WINEPREFIX=$prefix"
    }
else
    program=$1
    size=$(($(wc -c <"$program")))
    candidates() { find -L /proc/[0-9]*/exe -maxdepth 0 -size "${size}c" 2>/dev/null | sed 's|/exe$||'; }
    is_fake_adb() { cmp -s "$1/exe" "$program" 2>/dev/null; }
fi

# The ids of the fake adb processes running now.
running() {
    for process in $(candidates); do
        if is_fake_adb "$process"; then echo "${process#/proc/}"; fi
    done
}

deadline=$(($(date +%s) + 30))
while left=$(running) && [ -n "$left" ]; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
        echo "fake adb processes still running after their tests:"
        for pid in $left; do
            printf '%s %s\n' "$pid" "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
        done
        exit 1
    fi
    sleep 1
done
echo "no fake adb left running"
