#!/usr/bin/env bash
# Where the start-up's work goes, in instructions, which repeat from run to run where times on a
# shared machine do not. The widget and the bare Qt window (bench/bare_window.cpp) each run under
# callgrind until its 480 x 246 window is mapped and the program has gone idle (the first frame
# painted, the widget's fade-in done); then each prints the instructions it executed until then
# by the kind of code that executed them, and the widget its start-up steps.
#   bench/startup_profile.sh [BUILD_DIR]     (default: build/native; use a Release build)
# Needs valgrind; the widget runs off the network, configured as in bench/startup_setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/startup_setup.sh

# Until the process has used no processor time for a second.
wait_idle() { # pid
    local before now
    before=$(cpu_ticks "$1")
    for _ in $(seq 120); do
        sleep 1
        now=$(cpu_ticks "$1")
        [ "$now" = "$before" ] && return
        before=$now
    done
}

# Runs one program under callgrind and leaves its profile, up to the first frame, in $2.
profile() { # program profile
    local out pid
    out=$("$probe" 480 246 valgrind --tool=callgrind --callgrind-out-file="$2.run" "$1")
    pid=${out#* }
    started+=("$pid")
    wait_idle "$pid"
    callgrind_control -d "$pid" >/dev/null
    for _ in $(seq 100); do [ -s "$2.run.1" ] && break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    mv "$2.run.1" "$2"
}

# Instructions by the library (or the program) whose code executed them, in groups.
by_kind() { # profile
    callgrind_annotate --threshold=100 "$1" 2>/dev/null | awk '
        /PROGRAM TOTALS/ { next }
        /^ *[0-9,]+ / {
            ir = $1; gsub(",", "", ir)
            object = ""
            if (match($0, /\[[^]]*\]$/)) object = substr($0, RSTART + 1, RLENGTH - 2)
            if (object == "" && $0 ~ /\.\/elf\//) object = "ld-linux"
            if (object == "") object = "libc"
            n = split(object, part, "/"); lib = part[n]
            if (lib ~ /^ld-linux/) kind = "loading and linking the libraries"
            else if (lib ~ /^lib(fontconfig|expat|freetype|harfbuzz|png|z\.|bz2|brotli)/) kind = "fonts: fontconfig, expat, FreeType, HarfBuzz"
            else if (lib ~ /^libQt6/) kind = "Qt"
            else if (lib ~ /^lib(c|m|stdc\+\+|gcc_s)[.-]/ || lib == "libc") kind = "C and C++ run-time libraries"
            else if (lib ~ /^lib(X|xcb|xkb)/) kind = "X client libraries"
            else if (lib ~ /^(de_ridero|bare_window)/) kind = "the program itself"
            else kind = "other libraries"
            total[kind] += ir; all += ir
        }
        END {
            for (k in total) printf "  %-46s %12d %5.1f %%\n", k, total[k], 100 * total[k] / all
            printf "~ %-46s %12d\n", "all", all
        }' | sort -k1,1 | sed 's/^~/ /'
}

# The widget's start-up steps: what main calls, with what they call in turn.
steps() { # profile
    callgrind_annotate --tree=calling --inclusive=yes "$1" 2>/dev/null | awk '
        /\*  \?\?\?:main / { inside = 1; next }
        inside && /^ *$/ { inside = 0 }
        inside && / >   / {
            ir = $1; gsub(",", "", ir)
            if (ir + 0 < 100000 || $0 ~ /dl-trampoline/) next
            name = $0; sub(/^.*>   \?\?\?:/, "", name); sub(/ \[.*$/, "", name)
            sub(/\(.*\)/, "", name)
            calls = $0; sub(/^.*\(/, "(", calls); sub(/\).*$/, ")", calls)
            printf "  %-46s %12d %s\n", name, ir, calls
        }'
}

# Parts of those steps, each with everything it calls: the rows, the selectable value labels'
# text documents, the font database and each font it matches, text layout, painting.
parts() { # profile
    callgrind_annotate --inclusive=yes "$1" 2>/dev/null | awk '
        BEGIN {
            want["KeyValueRow::KeyValueRow(QString const&, int)"] = 1
            want["QLabel::setTextInteractionFlags(QFlags<Qt::TextInteractionFlag>)"] = 1
            want["QFontconfigDatabase::populateFontDatabase()"] = 1
            want["QFontDatabasePrivate::load(QFontPrivate const*, int)"] = 1
            want["QTextLine::layout_helper(int)"] = 1
            want["QLayout::activate()"] = 1
            want["QWidgetRepaintManager::paintAndFlush()"] = 1
            want["QSystemTrayIcon::show()"] = 1
            want["TrayPopup::TrayPopup()"] = 1
            want["TitleBar::TitleBar(QWidget*, QString const&, bool, bool, bool, bool, bool)"] = 1
        }
        /^ *[0-9,]+ / {
            name = $0; sub(/^[^?]*\?\?\?:/, "", name); sub(/ \[[^]]*\]$/, "", name)
            if (!(name in want) || (name in done)) next
            done[name] = 1
            ir = $1; gsub(",", "", ir)
            short = name; sub(/\(.*$/, "", short)
            printf "  %-46s %12d\n", short, ir
        }'
}

echo "profiling the bare window and the widget to their first frame..." >&2
profile "$bare_bin" "$work/bare.cg"
profile "$widget" "$work/widget.cg"

echo "instructions to the first frame, bare window, by kind of code"
by_kind "$work/bare.cg"
echo "instructions to the first frame, widget, by kind of code"
by_kind "$work/widget.cg"
echo "the widget's start-up steps, each with what it calls (instructions, calls)"
steps "$work/widget.cg"
echo "parts of them (instructions, each with what it calls; the parts overlap)"
parts "$work/widget.cg"
