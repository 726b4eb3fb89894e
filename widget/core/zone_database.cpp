#include "zone_database.h"

#include <absl/time/internal/cctz/include/cctz/zone_info_source.h>

#include <QByteArray>
#include <QFileInfo>
#include <QResource>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// Outside every namespace, as Qt's resource macro requires.
static void register_zone_resources() {
    Q_INIT_RESOURCE(zoneinfo);
}

namespace orvane {

namespace {

namespace cctz = absl::time_internal::cctz;

const QString ZONES = QStringLiteral(":/zoneinfo/zones/");

// One zone file, served to the library the way it would read a file.
class ResourceZoneSource : public cctz::ZoneInfoSource {
public:
    explicit ResourceZoneSource(QByteArray bytes)
        : bytes_(std::move(bytes)) {}

    std::size_t Read(void* ptr, std::size_t size) override {
        const std::size_t n = std::min(size, remaining());
        if (n > 0)
            std::memcpy(ptr, bytes_.constData() + at_, n);
        at_ += n;
        return n;
    }

    int Skip(std::size_t offset) override {
        if (offset > remaining())
            return -1;
        at_ += offset;
        return 0;
    }

private:
    std::size_t remaining() const { return static_cast<std::size_t>(bytes_.size()) - at_; }

    QByteArray bytes_;
    std::size_t at_ = 0;
};

// Link name -> the Zone it stands for, from the generated table ("link zone" a line).
using LinkTable = std::map<std::string, std::string, std::less<>>;

LinkTable read_links() {
    LinkTable links;
    const QResource table(QStringLiteral(":/zoneinfo/links"));
    const QByteArray text = table.uncompressedData();
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            links.emplace(line.left(space).toStdString(), line.mid(space + 1).toStdString());
    }
    return links;
}

const LinkTable& links() {
    static const LinkTable table = read_links();
    return table;
}

// The resource path of a Zone or Link name; empty when the database has no such name.
QString zone_path(const std::string& name) {
    const QString zone = ZONES + QString::fromStdString(name);
    if (QFileInfo(zone).isFile())
        return zone;
    const auto link = links().find(name);
    if (link == links().end())
        return QString();
    return ZONES + QString::fromStdString(link->second);
}

// The library asks this, once per name it loads, instead of reading the computer's zone files;
// the fallback that would read them is never used, so every build sees the same data.
std::unique_ptr<cctz::ZoneInfoSource>
embedded_zone_source(const std::string& name,
                     const std::function<std::unique_ptr<cctz::ZoneInfoSource>(
                         const std::string&)>& /*read_system_files*/) {
    const QString path = zone_path(name);
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<ResourceZoneSource>(QResource(path).uncompressedData());
}

void install_database() {
    static std::once_flag once;
    std::call_once(once, [] {
        register_zone_resources();
        // A plain global on every toolchain (no weak symbol to override on MinGW): assigned
        // before the first zone is loaded.
        absl::time_internal::cctz_extension::zone_info_source_factory = embedded_zone_source;
    });
}

} // namespace

std::optional<absl::TimeZone> iana_zone(const std::string& name) {
    install_database();
    // Every refresh asks for the place's zone again; finding its resource costs more than all
    // the offsets of the day's events.
    static std::mutex last_mutex;
    static std::string last_name;
    static absl::TimeZone last_zone;
    const std::lock_guard<std::mutex> lock(last_mutex);
    if (!last_name.empty() && name == last_name)
        return last_zone;
    // Only names the database holds reach the library: it would take some others as rules of
    // its own ("Fixed/UTC+01:00"), and it keeps every name it was asked for until the end.
    if (zone_path(name).isEmpty())
        return std::nullopt;
    absl::TimeZone zone;
    if (!absl::LoadTimeZone(name, &zone))
        return std::nullopt;
    last_name = name;
    last_zone = zone;
    return zone;
}

} // namespace orvane
