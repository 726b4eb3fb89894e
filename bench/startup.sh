#!/usr/bin/env bash
# Start-up time to the first shown frame, resident memory 2 s after that frame and processor time
# while idle: the widget side by side with a bare Qt window (bench/bare_window.cpp), on one Xvfb
# display, and the ratios between them; then where each program's resident memory lies.
#   bench/startup.sh [BUILD_DIR] [IDLE_SECONDS]     (defaults: build/native, 60)
# The build needs -DORVANE_BUILD_BENCH=ON (scripts/test configures it so).
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${2:-60}
runs=7
. bench/startup_setup.sh

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# Where the widget's resident memory lies, in KiB, against the bare window's: the memory each
# mapping holds, grouped by what it is. A file both programs map counts as shared.
rss_breakdown() { # widget_pid bare_pid
    awk '
        FNR == 1 { file++ }
        /^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "") ? "[anon]" : $6; next }
        /^Rss:/ { rss[file, name] += $2; seen[file, name] = 1; names[name] = 1 }
        END {
            for (n in names) {
                if (n ~ /^\/usr\/share\/fonts\// || n ~ /fontconfig/) group = "fonts and font caches"
                else if (n ~ /^\[(heap|anon|stack)/) group = "heap, stacks and other private memory"
                else if (n ~ /\.so/ && !((2, n) in seen)) group = "libraries only the widget loads"
                else if (n ~ /\.so/) group = "libraries both load"
                else group = "program files, X shared memory and the rest"
                w[group] += rss[1, n]; b[group] += rss[2, n]
            }
            for (g in w) printf "  %-44s %9d %9d\n", g, b[g], w[g]
        }' "/proc/$1/smaps" "/proc/$2/smaps" | sort -k1,1
}

first_frame_ms() { # program...
    local out pid
    out=$("$probe" 480 246 "$@")
    pid=${out#* }
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "${out% *}"
}

echo "first frame (median of $runs runs)..." >&2
bare_ms=$(for _ in $(seq $runs); do first_frame_ms "$bare_bin"; done | median)
widget_ms=$(for _ in $(seq $runs); do
    write_config
    first_frame_ms "$widget"
done | median)

echo "memory 2 s after the window shows, idle processor time over ${idle}s..." >&2
write_config
out=$("$probe" 480 246 "$bare_bin")
bare_pid=${out#* }
started+=("$bare_pid")
out=$("$probe" 480 246 "$widget")
widget_pid=${out#* }
started+=("$widget_pid")
sleep 2
bare_rss=$(rss_kb $bare_pid)
widget_rss=$(rss_kb $widget_pid)
breakdown=$(rss_breakdown $widget_pid $bare_pid)
bare_t0=$(cpu_ticks $bare_pid)
widget_t0=$(cpu_ticks $widget_pid)
sleep "$idle"
hz=$(getconf CLK_TCK)
bare_cpu=$(( ($(cpu_ticks $bare_pid) - bare_t0) * 1000 / hz ))
widget_cpu=$(( ($(cpu_ticks $widget_pid) - widget_t0) * 1000 / hz ))
kill $bare_pid $widget_pid 2>/dev/null || true

awk -v bm="$bare_ms" -v wm="$widget_ms" -v br="$bare_rss" -v wr="$widget_rss" \
    -v bc="$bare_cpu" -v wc="$widget_cpu" -v idle="$idle" 'BEGIN {
    printf "%-32s %12s %12s %8s\n", "measure", "bare window", "widget", "ratio"
    printf "%-32s %12.1f %12.1f %8.2f\n", "start to first frame (ms)", bm, wm, wm / bm
    printf "%-32s %12d %12d %8.2f\n", "resident memory (KiB)", br, wr, wr / br
    printf "%-32s %12d %12d %8s\n", "processor time idle " idle " s (ms)", bc, wc, "-"
}'
echo "resident memory by kind (KiB)               bare window    widget"
echo "$breakdown"
