#include "key_value_row.h"

#include "constants.h"
#include "theme.h"
#include "tooltip_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>

namespace ui {

namespace {

// No row is wider than a screen, and no character is narrower than a pixel or so: the start of
// a text this long is all a row can ever show. Cutting here keeps a text of megabytes from
// costing seconds of layout.
constexpr qsizetype MAX_SHOWN_CHARACTERS = 4096;

// The text on one line, and no longer than a row can show; a character outside the BMP is
// never cut in half.
QString one_line(const QString& text) {
    QString line = text.left(MAX_SHOWN_CHARACTERS);
    if (line.size() < text.size() && !line.isEmpty() && line.back().isHighSurrogate())
        line.chop(1);
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

// Room the tooltip window takes around its text, and a little more, so that its lines never
// make it wider than the screen.
constexpr int TOOLTIP_FRAME = 32;

// The tooltip as the tooltip window takes it: plain lines, or the same lines escaped when the
// window would read them as markup, so that a service's text is never read as markup. The lines
// are measured in the font the style sheet draws every tooltip in.
QString tooltip_for(const QString& text, const QWidget& label) {
    const QScreen* screen = label.screen();
    const int screen_width =
        screen ? screen->availableGeometry().width() : MAX_TOOLTIP_WIDTH + TOOLTIP_FRAME;
    const int width = std::min(MAX_TOOLTIP_WIDTH, screen_width - TOOLTIP_FRAME);
    const QString lines = tooltip_text(text, row_value_font(), width);
    return Qt::mightBeRichText(lines) ? Qt::convertFromPlainText(lines, Qt::WhiteSpacePre) : lines;
}

} // namespace

ValueLabel::ValueLabel(const QString& text)
    : QLabel(nullptr) {
    // A service's text is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    set_full_text(text);
}

void ValueLabel::set_full_text(const QString& text) {
    _full = text;
    _line = one_line(text);
    _show_fitting();
    updateGeometry();
}

QString ValueLabel::full_text() const {
    return _fitted() ? _full : text();
}

void ValueLabel::_fit() {
    if (_fitted())
        _show_fitting();
    else
        set_full_text(text());
}

void ValueLabel::_show_fitting() {
    const QFontMetrics fm(font());
    const int room = contentsRect().width() - 2 * margin();
    const bool fits = _line.size() == _full.size() && fm.horizontalAdvance(_line) <= room;
    _shown = fits ? _line : fm.elidedText(_line, Qt::ElideRight, std::max(room, 0));
    setText(_shown);
    setToolTip(fits ? QString() : tooltip_for(_full, *this));
}

QSize ValueLabel::sizeHint() const {
    // Asks for the whole text's width; the row gives what it has.
    QSize s = QLabel::sizeHint();
    if (_fitted() && _shown != _line) {
        const QFontMetrics fm(font());
        s.rwidth() += fm.horizontalAdvance(_line) - fm.horizontalAdvance(_shown);
    }
    return s;
}

QSize ValueLabel::minimumSizeHint() const {
    QSize s = QLabel::minimumSizeHint();
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    s.setWidth(std::min(s.width(),
                        m.left() + m.right() + 2 * margin() + fm.horizontalAdvance(QChar(0x2026))));
    return s;
}

void ValueLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _fit();
}

void ValueLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _fit();
        updateGeometry();
    }
}

KeyValueRow::KeyValueRow(const QString& key, int key_width)
    : QFrame(nullptr)
    , k(new QLabel(key))
    , v(new ValueLabel(QString::fromUtf8(orvane::NO_VALUE))) {
    k->setObjectName(QStringLiteral("kvKey"));
    k->setFixedWidth(key_width);
    v->setObjectName(QStringLiteral("kvVal"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    lay->addWidget(k);
    lay->addStretch(1);
    lay->addWidget(v);
}

} // namespace ui
