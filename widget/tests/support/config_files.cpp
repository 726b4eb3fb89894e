/*
 * Test helpers that write a configuration file of the defaults with given members laid over them,
 * read a file back as JSON, and load files from the tests' data folder, with the platform's line
 * ends for configuration files.
 */
#include "config_files.h"

#include "config.h"
#include "platform.h"

QString write_config(const TempFolder& dir, const orvane::Json& members) {
    const QString path = dir.file(QStringLiteral("cfg.json"));
    orvane::Json cfg = orvane::default_config();
    // Each top-level member replaces the default's value under that key as a whole.
    for (const auto& [k, v] : members.items())
        cfg[k] = v;
    orvane::save_config(path, cfg);
    return path;
}

orvane::Json read_json(const QString& path) {
    return orvane::Json::parse(TempFolder::read(path).toStdString(), nullptr, false);
}

QByteArray golden(const char* name) {
    return TempFolder::read(QStringLiteral(ORVANE_TEST_DATA_DIR "/") + QLatin1String(name));
}

QByteArray golden_config(const char* name) {
    QByteArray text = golden(name);
    text.replace("\n", QByteArray::fromStdString(platform::native_line_ending()));
    return text;
}
