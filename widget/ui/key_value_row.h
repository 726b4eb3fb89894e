#pragma once

#include <QFrame>
#include <QLabel>

namespace ui {

// A row's value: as much of its whole text as the row's width allows, cut with "…" when it does
// not fit, with the text's start in its tooltip (see tooltip_text.h). Its width never grows with
// the text beyond what the row gives it, so no value from a service can widen the window.
// set_full_text takes the whole text, which the label shows on one line; text() is what is drawn.
// A text given to QLabel::setText is shown as it is and becomes the whole text at the next fit
// (a resize, a font or style change).
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(const QString& text);

    void set_full_text(const QString& text);
    QString full_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _fit();
    void _show_fitting();
    // Whether the label still draws what _show_fitting gave it.
    bool _fitted() const { return text() == _shown; }

    QString _full;
    QString _line;  // the whole text on one line, cut to what any row could show
    QString _shown; // what _show_fitting last gave QLabel::setText
};

// One labelled line: a fixed-width key on the left, a mouse-selectable value on the right.
class KeyValueRow : public QFrame {
    Q_OBJECT
public:
    explicit KeyValueRow(const QString& key, int key_width = 90);

    // Shows text as the row's value (see ValueLabel).
    void set_value(const QString& text) { v->set_full_text(text); }

    QLabel* key_label() const { return k; }
    ValueLabel* value_label() const { return v; }

private:
    QLabel* k;
    ValueLabel* v;
};

} // namespace ui
