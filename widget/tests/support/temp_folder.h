#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return _dir.filePath(name); }

    static QByteArray read(const QString& path);
    static void write(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir _dir;
};
