#pragma once

#include <QFrame>

class QLabel;

// One labelled line: a fixed-width key on the left, a mouse-selectable value on the right.
class KeyValueRow : public QFrame {
public:
    explicit KeyValueRow(const QString& key, int key_width = 90);

    QLabel* k;
    QLabel* v;
};
