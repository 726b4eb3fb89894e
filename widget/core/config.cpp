#include "config.h"

#include "constants.h"
#include "json_nesting.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace orvane {

Json default_config() {
    Json cfg = Json::object();
    cfg["latitude"] = "";
    cfg["longitude"] = "";
    cfg["refresh_minutes"] = 5;
    cfg["units"] = "metric";
    cfg["auto_location"] = true;
    cfg["allow_ip_fallback"] = true;
    cfg["always_on_top"] = true;
    cfg["autostart"] = false;
    cfg["last_loc_source"] = "";
    cfg["last_loc_time"] = 0;
    cfg["window_x"] = nullptr;
    cfg["window_y"] = nullptr;
    cfg["tray_popup_dx"] = 220;
    cfg["tray_popup_dy"] = 80;
    return cfg;
}

Json load_or_create_config(const QString& cfg_path) {
    Json cfg = default_config();
    if (!QFileInfo(cfg_path).isFile()) {
        save_config(cfg_path, cfg);
        return cfg;
    }
    QFile file(cfg_path);
    if (!file.open(QIODevice::ReadOnly))
        return cfg;
    const QByteArray bytes = file.readAll();
    // The JSON reader would skip a byte-order mark; the file's form has none, so such a file
    // counts as broken like any other.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return cfg;
    if (!json_nesting_within(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return cfg;
    const Json parsed = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!parsed.is_object())
        return cfg;
    for (const auto& [key, value] : parsed.items())
        cfg[key] = value;
    return cfg;
}

std::string serialize_config(const Json& cfg) {
    std::string text = cfg.dump(2, ' ', true, Json::error_handler_t::replace);
    const std::string eol = platform::native_line_ending();
    if (eol == "\n")
        return text;
    // Raw line breaks occur only between members: inside texts they are escaped.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            out += eol;
        else
            out += c;
    }
    return out;
}

bool save_config(const QString& cfg_path, const Json& cfg) {
    const std::string text = serialize_config(cfg);
    // A temporary file in the same folder renamed over the old one: a write that fails part-way
    // leaves the previous file whole, and a reader in another process never sees half a file.
    QSaveFile file(cfg_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int refresh_interval_minutes(const Json& cfg) {
    const Json v = value_or(cfg, "refresh_minutes", 5);
    if (!truth_value(v))
        return 5;
    const auto n = whole_number(v);
    if (!n)
        return 5;
    return static_cast<int>(std::clamp<long long>(*n, 1, 60));
}

QString config_path_beside(const QString& executable_path) {
    return QDir(QFileInfo(executable_path).absolutePath()).filePath(QString::fromUtf8(CONFIG_NAME));
}

} // namespace orvane
