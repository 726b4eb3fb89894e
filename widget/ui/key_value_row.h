#pragma once

#include <QFrame>
#include <QLabel>

// A row's value: as much of its text as the row's width allows, cut with "…" when it does not
// fit, with the text's start in its tooltip (see tooltip_text.h). Its width never grows with the
// text beyond what the row gives it, so no value from a service can widen the window. setText and
// text take and give the whole text; the label shows it on one line.
class ValueLabel : public QLabel {
public:
    explicit ValueLabel(const QString& text);

    void setText(const QString& text);
    QString text() const { return _full; }
    // The text as it is drawn: the whole text, or its start and "…".
    QString shown_text() const { return QLabel::text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _show_fitting();

    QString _full;
    QString _line; // the whole text on one line, cut to what any row could show
};

// One labelled line: a fixed-width key on the left, a mouse-selectable value on the right.
class KeyValueRow : public QFrame {
public:
    explicit KeyValueRow(const QString& key, int key_width = 90);

    QLabel* k;
    ValueLabel* v;
};
