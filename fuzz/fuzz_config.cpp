// The configuration file from any bytes: loading never fails and never writes a file it found,
// keeps the bytes of a file it cannot read beside it, lays a file's members over the defaults
// and lays out what the library can hold as the library does, and the record written back reads
// back to the same record in the file's exact form.
#include "config.h"
#include "config_json.h"
#include "fuzz_support.h"
#include "json_nesting.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QString config_path() {
    // A memory-backed folder when there is one: every run writes the file twice.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString dir = base + QStringLiteral("/orvane-fuzz-config-") +
                        QString::number(static_cast<qint64>(::getpid()));
    QDir().mkpath(dir);
    static QString made;
    made = dir;
    std::atexit([] { QDir(made).removeRecursively(); });
    return dir + QStringLiteral("/de_ridero_rezuziz_adizov_config.json");
}

// Takes the library's reading events only to learn where and why it stops.
struct Refusal {
    std::size_t end = 0; // just past the token it stopped at
    std::string token;
    int id = 0;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(orvane::Json::number_integer_t) { return true; }
    bool number_unsigned(orvane::Json::number_unsigned_t) { return true; }
    bool number_float(orvane::Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(orvane::Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& ex) {
        end = position;
        token = last_token;
        id = ex.id;
        return false;
    }
};

// Whether the library reads the text as an object once every number it refuses as beyond the
// double range stands as 0: the configuration keeps such a number as its literal.
bool object_but_for_overflowing_numbers(std::string text) {
    for (;;) {
        Refusal refusal;
        if (orvane::Json::sax_parse(text, &refusal))
            return orvane::Json::parse(text).is_object();
        constexpr int NUMBER_OVERFLOW = 406;
        if (refusal.id != NUMBER_OVERFLOW || refusal.end < refusal.token.size())
            return false;
        // The library's token may end where more number characters follow ("1e999e1"): the
        // blank keeps them apart from the 0, so that they stay as wrong as they were.
        text.replace(refusal.end - refusal.token.size(), refusal.token.size(), "0 ");
    }
}

bool holds_exact_number(const orvane::Json& v) {
    if (orvane::exact_number_text(v))
        return true;
    if (v.is_array() || v.is_object()) {
        for (const auto& item : v)
            if (holds_exact_number(item))
                return true;
    }
    return false;
}

// A JSON text cut into its number tokens and what stands between them, texts passed whole.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out(1);
    bool in_number = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool number_char =
            (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (number_char != in_number) {
            out.emplace_back();
            in_number = number_char;
        }
        if (c == '"') {
            const std::size_t end = orvane::json_text_end(text, i);
            out.back().append(text, i, end - i + 1);
            i = end;
            continue;
        }
        out.back() += c;
    }
    return out;
}

// The writer's text is the library's, but that a number with a fraction may be in fewer digits
// that read back as the same double.
bool library_text_but_for_shorter_fractions(const std::string& ours, const std::string& library) {
    const std::vector<std::string> a = tokens(ours);
    const std::vector<std::string> b = tokens(library);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const bool fraction = b[i].find_first_of(".eE") != std::string::npos;
        if (!fraction || a[i].size() > b[i].size() ||
            std::strtod(a[i].c_str(), nullptr) != std::strtod(b[i].c_str(), nullptr))
            return false;
    }
    return true;
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    fuzz::check(f.open(QIODevice::ReadOnly), "the file can be read");
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = config_path();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile f(path);
        fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input is written");
        fuzz::check(f.write(input) == input.size(), "the input is written whole");
    }

    const orvane::Json first = orvane::load_or_create_config(path);
    fuzz::check(first.is_object(), "the record is an object");
    fuzz::check(read_file(path) == input, "loading leaves an existing file alone");
    // Removed again each run, so that every input finds the first name free.
    const QString kept = orvane::kept_copy_path(path, 1);
    if (QFile::exists(kept)) {
        fuzz::check(read_file(kept) == input, "the kept copy holds the file's bytes");
        fuzz::check(first == orvane::default_config(), "a kept file's content is not used");
        const std::string text = input.toStdString();
        fuzz::check(input.startsWith("\xEF\xBB\xBF") || input.contains('\0') ||
                        !orvane::json_nesting_within(text) ||
                        !object_but_for_overflowing_numbers(text),
                    "only a file that is no JSON object is kept");
        QFile::remove(kept);
    } else {
        fuzz::check(input.isEmpty() || object_but_for_overflowing_numbers(input.toStdString()),
                    "a file that is not read is kept");
        // The library would read up to a NUL byte and take that for the end.
        fuzz::check(!input.contains('\0'), "a file with a NUL byte is kept");
        // Its members over the defaults as the library lays one value over another.
        const orvane::Json plain = orvane::Json::parse(input.begin(), input.end(), nullptr, false);
        if (plain.is_object() && !holds_exact_number(first)) {
            orvane::Json laid = orvane::default_config();
            for (const auto& item : plain.items())
                laid[item.key()] = item.value();
            fuzz::check(first == laid, "the file's members lie over the defaults in their order");
        }
    }
    const orvane::Json defaults = orvane::default_config();
    auto it = first.begin();
    for (const auto& item : defaults.items()) {
        fuzz::check(it != first.end() && it.key() == item.key(), "the defaults' keys lead");
        ++it;
    }

    if (!holds_exact_number(first))
        fuzz::check(library_text_but_for_shorter_fractions(
                        orvane::config_json_text(first),
                        first.dump(2, ' ', true, orvane::Json::error_handler_t::replace)),
                    "the writer lays out what the library can hold as the library does");

    fuzz::check(orvane::save_config(path, first), "the record is written");
    const QByteArray written = read_file(path);
    fuzz::check(written.startsWith("{") && written.endsWith("}"), "one object, no final break");
    for (const char c : written)
        fuzz::check(static_cast<unsigned char>(c) < 0x80, "the file is ASCII only");

    const orvane::Json second = orvane::load_or_create_config(path);
    fuzz::check(second == first, "what was written reads back to the same record");
    const std::string again = orvane::serialize_config(second);
    fuzz::check(QByteArray::fromStdString(again) == written,
                "writing it again gives the same file");
    return 0;
}
