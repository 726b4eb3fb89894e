# Sourced by the start-up benchmarks: the programs from BUILD_DIR, a work folder removed at exit
# with every program left running (add their pids to `started`), a virtual display unless one
# is set, and the widget in a folder of its own with a configuration that keeps it off the
# network: no stored position, automatic location off and no IP fallback, the longest refresh
# interval. `write_config` puts that configuration back before each start.
build=${1:-build/native}

widget_bin=$(ls "$build"/widget/de_ridero_rezuziz_adizov_Win_x64_v* | head -n 1)
bare_bin="$build/bench/bare_window"
probe="$build/bench/first_frame"
for f in "$widget_bin" "$bare_bin" "$probe"; do
    [ -x "$f" ] || { echo "missing $f: build with -DORVANE_BUILD_BENCH=ON" >&2; exit 1; }
done

work=$(mktemp -d)
started=()
cleanup() {
    [ ${#started[@]} -eq 0 ] || kill "${started[@]}" 2>/dev/null || true
    jobs -p | xargs -r kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$work/display" \
        >/dev/null 2>&1 &
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

mkdir -p "$work/widget"
cp "$widget_bin" "$work/widget/"
widget="$work/widget/$(basename "$widget_bin")"
write_config() {
    echo '{"latitude": "", "longitude": "", "refresh_minutes": 60, "auto_location": false,
 "allow_ip_fallback": false, "window_x": 100, "window_y": 100}' \
        >"$work/widget/de_ridero_rezuziz_adizov_config.json"
}
write_config

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
