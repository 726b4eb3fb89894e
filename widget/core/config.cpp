#include "config.h"

#include "config_json.h"
#include "constants.h"
#include "json_nesting.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <thread>

namespace orvane {

Json default_config() {
    Json cfg = Json::object();
    for (const ConfigKey& key : CONFIG_KEYS)
        cfg[key.name] = key.fallback.json();
    return cfg;
}

QString kept_copy_path(const QString& cfg_path, int n) {
    return cfg_path + QStringLiteral(".bad") + (n > 1 ? QStringLiteral(".%1").arg(n) : QString());
}

void keep_unreadable_config(const QString& cfg_path, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return; // nothing anyone typed
    for (int n = 1; n <= MAX_KEPT_COPIES; ++n) {
        const QString path = kept_copy_path(cfg_path, n);
        QFile copy(path);
        // Made only when no file of that name exists, so an earlier copy is never replaced,
        // also not by another widget process keeping its copy at the same moment.
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (copy.write(bytes) != bytes.size() || !copy.flush()) {
                copy.close();
                copy.remove();
            }
            return;
        }
        if (!QFileInfo::exists(path))
            return; // the folder takes no new file
        QFile earlier(path);
        if (earlier.open(QIODevice::ReadOnly) && earlier.readAll() == bytes)
            return; // this content is kept already
    }
}

namespace {

// Another widget process reads or replaces the file for well under a millisecond; on Windows
// an open or a rename that meets it fails at once instead of waiting.
constexpr int SHARED_FILE_ATTEMPTS = 50;
constexpr auto SHARED_FILE_PAUSE = std::chrono::milliseconds(10);

bool config_bytes_readable(const QByteArray& bytes) {
    // The JSON reader would skip a byte-order mark; the file's form has none, so such a file
    // counts as broken like any other.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    return json_nesting_within(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A key of the defaults takes the file's value in its place; every other key follows them in
// the file's order. The file's keys are unique and the defaults few, so each member costs the
// same however many the file holds.
void lay_over_defaults(Json& cfg, Json&& file) {
    Json::object_t& members = cfg.get_ref<Json::object_t&>();
    const auto defaults = static_cast<std::ptrdiff_t>(members.size());
    members.reserve(members.size() + file.size());
    for (auto& member : file.get_ref<Json::object_t&>()) {
        const auto known = std::find_if(members.begin(), members.begin() + defaults,
                                        [&](const auto& m) { return m.first == member.first; });
        if (known != members.begin() + defaults)
            known->second = std::move(member.second);
        else
            members.emplace_back(member.first, std::move(member.second));
    }
}

} // namespace

Json load_or_create_config(const QString& cfg_path) {
    Json cfg = default_config();
    if (!QFileInfo(cfg_path).isFile()) {
        save_config(cfg_path, cfg);
        return cfg;
    }
    const std::optional<QByteArray> read = read_config_bytes(cfg_path);
    if (!read)
        return cfg;
    const QByteArray& bytes = *read;
    Json parsed =
        config_bytes_readable(bytes)
            ? parse_config_json(std::string_view(bytes.constData(), std::size_t(bytes.size())))
            : Json(Json::value_t::discarded);
    if (!parsed.is_object()) {
        // The next write replaces the file with the defaults; what it held stays beside it.
        keep_unreadable_config(cfg_path, bytes);
        return cfg;
    }
    lay_over_defaults(cfg, std::move(parsed));
    return cfg;
}

std::optional<QByteArray> read_config_bytes(const QString& cfg_path) {
    for (int attempt = 1;; ++attempt) {
        QFile file(cfg_path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        if (attempt == SHARED_FILE_ATTEMPTS || !QFileInfo::exists(cfg_path))
            return std::nullopt;
        std::this_thread::sleep_for(SHARED_FILE_PAUSE);
    }
}

std::string serialize_config(const Json& cfg) {
    std::string text = config_json_text(cfg);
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
    for (int attempt = 1;; ++attempt) {
        QSaveFile file(cfg_path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size())) {
            file.cancelWriting();
            return false;
        }
        if (file.commit())
            return true;
        // Only the rename is worth another try; the temporary file is gone with the failure.
        if (file.error() != QFileDevice::RenameError || attempt == SHARED_FILE_ATTEMPTS)
            return false;
        std::this_thread::sleep_for(SHARED_FILE_PAUSE);
    }
}

int clamped_refresh_minutes(const Json& stored) {
    const auto n = whole_number(stored);
    if (!n)
        return static_cast<int>(REFRESH_MINUTES.fallback.whole());
    return static_cast<int>(std::clamp<long long>(*n, 1, 60));
}

int refresh_interval_minutes(const Json& cfg) {
    const Json v = stored_value(cfg, REFRESH_MINUTES);
    return truth_value(v) ? clamped_refresh_minutes(v)
                          : static_cast<int>(REFRESH_MINUTES.fallback.whole());
}

QString config_path_beside(const QString& executable_path) {
    return QDir(QFileInfo(executable_path).absolutePath()).filePath(QString::fromUtf8(CONFIG_NAME));
}

} // namespace orvane
