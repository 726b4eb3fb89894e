// A cut row's tooltip lines for a value of four mebibytes, in the shapes a service's text can
// take: words, one long word, markup, characters of several code units, many short lines.
#include "theme.h"
#include "tooltip_text.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>

using namespace ui;

namespace {

constexpr int MEBIBYTES4 = 4 * 1024 * 1024;

// Fonts can be measured only once a GUI application exists; no display is needed for that.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_tooltip_text";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

QString family_of_sixty() {
    const QString person[] = {QStringLiteral("\U0001F468"), QStringLiteral("\U0001F469"),
                              QStringLiteral("\U0001F467"), QStringLiteral("\U0001F466")};
    QString family = person[0];
    for (int i = 1; i < 60; ++i)
        family += QChar(0x200D) + person[i % 4];
    return family;
}

QString text_of(int shape) {
    switch (shape) {
    case 0:
        return QStringLiteral("Thunderstorm with hail ").repeated(MEBIBYTES4 / 23);
    case 1:
        return QString(MEBIBYTES4, QLatin1Char('Z'));
    case 2:
        return QStringLiteral("<b>bold</b> & <i>\"x\"").repeated(MEBIBYTES4 / 20);
    case 3:
        return QStringLiteral("\U0001F319").repeated(MEBIBYTES4 / 2);
    case 4:
        return QStringLiteral("a\u0301").repeated(MEBIBYTES4 / 2);
    case 5:
        return QStringLiteral("\U0001F1E9\U0001F1EA").repeated(MEBIBYTES4 / 4);
    case 6:
        return family_of_sixty().repeated(MEBIBYTES4 / 180);
    default:
        return QStringLiteral("a\tb\r\n\x1b[0m\n").repeated(MEBIBYTES4 / 10);
    }
}

const char* const SHAPE_NAMES[] = {
    "words",
    "one word",
    "markup",
    "crescent moons (surrogate pairs)",
    "accented letters",
    "flags",
    "families of sixty",
    "short lines and control characters",
};

void BM_TooltipText(benchmark::State& state) {
    application();
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(SHAPE_NAMES[shape]);
    const QString text = text_of(shape);
    const QFont font = row_value_font();
    for (auto _ : state) {
        QString lines = tooltip_text(text, font, MAX_TOOLTIP_WIDTH);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_TooltipText)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

} // namespace
