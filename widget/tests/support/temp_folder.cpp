/*
 * Wraps a temporary directory removed with the object, plus file helpers that give empty data, or
 * write nothing, when a file cannot be opened.
 */
#include "temp_folder.h"

#include <QFile>

TempFolder::TempFolder() {
    _dir.setAutoRemove(true);
}

QByteArray TempFolder::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TempFolder::write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
