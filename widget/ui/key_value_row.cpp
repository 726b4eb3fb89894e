#include "key_value_row.h"

#include <QHBoxLayout>
#include <QLabel>

KeyValueRow::KeyValueRow(const QString& key, int key_width)
    : QFrame(nullptr)
    , k(new QLabel(key))
    , v(new QLabel(QStringLiteral("\u2014"))) {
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
