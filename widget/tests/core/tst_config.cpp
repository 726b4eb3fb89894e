// The configuration file: its written form, loading over the defaults, and safe rewrites.
#include "config.h"
#include "config_files.h"
#include "config_json.h"
#include "qtest_json.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <vector>

using orvane::Json;

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void missing_file_is_created_with_the_defaults();
    void file_is_laid_over_the_defaults();
    void numbers_of_any_size_are_written_back_exactly();
    void ties_between_subnormals_are_written_back_rounded_to_even_data();
    void ties_between_subnormals_are_written_back_rounded_to_even();
    void many_keys_are_laid_over_the_defaults_in_order_data();
    void many_keys_are_laid_over_the_defaults_in_order();
    void unusable_file_leaves_defaults_and_file_alone_data();
    void unusable_file_leaves_defaults_and_file_alone();
    void earlier_kept_copy_is_never_replaced();
    void nesting_up_to_the_bound_is_read();
    void folder_at_the_path_counts_as_no_file();
    void failed_write_keeps_the_previous_file();
    void full_disk_keeps_the_previous_file();
    void refresh_interval_data();
    void refresh_interval();
};

void TestConfig::missing_file_is_created_with_the_defaults() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    const Json cfg = orvane::load_or_create_config(path);
    QCOMPARE(cfg, orvane::default_config());
    QCOMPARE(TempFolder::read(path), golden_config("config_defaults.json"));
}

void TestConfig::file_is_laid_over_the_defaults() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    // Keys outside the defaults come first here; they must end up after the defaults, in the
    // file's order, and a null must override its default.
    TempFolder::write(path, R"({"note": "Café 🌙 \"quoted\"", "units": "imperial",
        "ratio": 0.1, "always_on_top": null, "nested": {"list": [1, 2.5, []], "empty": {}},
        "latitude": "52.520000", "longitude": "13.405000"})");
    Json cfg = orvane::load_or_create_config(path);
    QCOMPARE(cfg.size(), std::size_t(17));
    QVERIFY(cfg["always_on_top"].is_null());
    QCOMPARE(cfg["units"], Json("imperial"));
    QVERIFY(orvane::save_config(path, cfg));
    QCOMPARE(TempFolder::read(path), golden_config("config_with_extras.json"));
    // What was written reads back to the same record.
    QCOMPARE(orvane::load_or_create_config(path), cfg);
}

void TestConfig::numbers_of_any_size_are_written_back_exactly() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    const QByteArray stored = golden_config("config_with_big_numbers.json");
    // A number too small for a double is zero, however it is written, and written so.
    QByteArray typed = stored;
    typed.replace("\"faint\": 0.0", "\"faint\": 0." + QByteArray(400, '0') + "1");
    QVERIFY(typed != stored);
    TempFolder::write(path, typed);
    const Json cfg = orvane::load_or_create_config(path);
    // Read whole: the settings beside such numbers stay in force, and nothing is set aside.
    QCOMPARE(cfg.size(), std::size_t(23));
    QCOMPARE(cfg["units"].dump(), std::string(R"("imperial")"));
    QCOMPARE(cfg["auto_location"].dump(), std::string("false"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
    QCOMPARE(orvane::exact_number_text(cfg["my_id"]),
             std::optional<std::string_view>("123456789012345678901234567890"));
    // Four hundred digits lie beyond the double range too, where the library reads no number.
    const std::string serial = QByteArray("1234567890").repeated(40).toStdString();
    QCOMPARE(orvane::exact_number_text(cfg["serial"]), std::optional<std::string_view>(serial));
    const std::string vast = "-" + QByteArray("9876543210").repeated(40).toStdString();
    QCOMPARE(orvane::exact_number_text(cfg["ids"]["vast"]), std::optional<std::string_view>(vast));
    QCOMPARE(orvane::exact_number_text(cfg["ids"]["big"]),
             std::optional<std::string_view>("340282366920938463463374607431768211456"));
    QCOMPARE(orvane::exact_number_text(cfg["scale"]), std::optional<std::string_view>("1e400"));
    // 1e399, beyond the range although its exponent is negative.
    const std::string grand = "1" + std::string(400, '0') + "e-1";
    QCOMPARE(orvane::exact_number_text(cfg["grand"]), std::optional<std::string_view>(grand));
    QCOMPARE(cfg["faint"], Json(0.0));
    QCOMPARE(cfg["counts"][0], Json(18446744073709551615ULL));
    QCOMPARE(cfg["fractions"][0], Json(1e23));
    // Each number as the file held it, a fraction in its shortest form.
    QVERIFY(orvane::save_config(path, cfg));
    QCOMPARE(TempFolder::read(path), stored);
    QCOMPARE(orvane::load_or_create_config(path), cfg);
}

namespace {

// The exact decimal of odd·2^-1075: halfway between two neighbouring multiples of the smallest
// subnormal double 2^-1074, written out in all its digits, the first point_after of them before
// the point, with the exponent that makes it that number; point_after 0 writes "0." and the
// 1075 places.
QByteArray halfway_literal(int odd, int point_after) {
    // odd·5^1075, least significant digit first; the number is that times 10^-1075.
    std::vector<int> digits{odd};
    for (int i = 0; i < 1075; ++i) {
        int carry = 0;
        for (int& d : digits) {
            const int v = d * 5 + carry;
            d = v % 10;
            carry = v / 10;
        }
        for (; carry > 0; carry /= 10)
            digits.push_back(carry % 10);
    }
    QByteArray text;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d)
        text += char('0' + *d);
    if (point_after == 0)
        return "0." + QByteArray(1075 - text.size(), '0') + text;
    const int exponent = int(text.size()) - point_after - 1075;
    return text.left(point_after) + "." + text.mid(point_after) + "e" +
           QByteArray::number(exponent);
}

} // namespace

void TestConfig::ties_between_subnormals_are_written_back_rounded_to_even_data() {
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<double>("value"); // a multiple of 2^-1074
    QTest::addColumn<QByteArray>("written");
    const double smallest = std::ldexp(1.0, -1074);
    QTest::newRow("three halves of the smallest, in full, go up to the even two")
        << halfway_literal(3, 0) << 2 * smallest << QByteArray("1e-323");
    QTest::newRow("the same tie with its exponent")
        << halfway_literal(3, 1) << 2 * smallest << QByteArray("1e-323");
    QTest::newRow("seven halves go up to four")
        << halfway_literal(7, 0) << 4 * smallest << QByteArray("2e-323");
    QTest::newRow("a negative one, sixty-three halves")
        << "-" + halfway_literal(63, 0) << -32 * smallest << QByteArray("-1.6e-322");
    QTest::newRow("a tie going down to the even 1536, written 759.13...e-323")
        << halfway_literal(3073, 3) << 1536 * smallest << QByteArray("7.59e-321");
    QTest::newRow("half the smallest goes down to zero")
        << halfway_literal(1, 0) << 0.0 << QByteArray("0.0");
}

// Such a number is read by the nearest double, ties to even, in every build alike, and written
// back in the shortest form of that double.
void TestConfig::ties_between_subnormals_are_written_back_rounded_to_even() {
    QFETCH(QByteArray, literal);
    QFETCH(double, value);
    QFETCH(QByteArray, written);
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    TempFolder::write(path, "{\"tie\": " + literal + "}");
    const Json cfg = orvane::load_or_create_config(path);
    // As JSON values, compared exactly: QCOMPARE takes any two doubles this small as equal.
    QCOMPARE(cfg["tie"], Json(value));
    QVERIFY(orvane::save_config(path, cfg));
    QByteArray file = TempFolder::read(path);
    file.replace("\r\n", "\n");
    QVERIFY2(file.endsWith("\"tie\": " + written + "\n}"), file.right(40).constData());
}

void TestConfig::many_keys_are_laid_over_the_defaults_in_order_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("record"); // written out compactly
    const Json default_record = orvane::default_config();
    QStringList defaults;
    for (const auto& [k, v] : default_record.items())
        defaults << QString::fromStdString(k);
    const auto quoted = [](const QString& s) {
        return "\"" + s.toUtf8() + "\"";
    };
    const auto own = [](int i) {
        return "\"own" + QByteArray::number(i) + "\"";
    };
    constexpr int N = 20000;

    // Every default's key given by the file, in reverse order, one after each 1400 keys of its
    // own; the record holds the defaults' keys first, in their order, then the others.
    QByteArray file = "{", record = "{";
    QByteArray own_members;
    int next_default = int(defaults.size()) - 1;
    for (int i = 0; i < N; ++i) {
        file += (i ? ",\n  " : "\n  ") + own(i) + ": " + QByteArray::number(i);
        own_members += "," + own(i) + ":" + QByteArray::number(i);
        if (i % 1400 == 0 && next_default >= 0) {
            const QString& k = defaults[next_default--];
            file += ",\n  " + quoted(k) + ": " + quoted("file " + k);
        }
    }
    QCOMPARE(next_default, -1);
    for (const QString& k : defaults)
        record += (k == defaults.first() ? "" : ",") + quoted(k) + ":" + quoted("file " + k);
    QTest::newRow("twenty thousand keys of its own, the defaults' keys among them")
        << file + "\n}" << record + own_members + "}";

    // Each key given twice: the first place, the last value.
    file = "{";
    Json laid = default_record;
    laid["latitude"] = "48.1";
    laid["units"] = "imperial";
    record = QByteArray::fromStdString(laid.dump());
    record.chop(1); // the closing brace
    for (int i = 0; i < N; ++i)
        file += own(i) + ": " + QByteArray::number(i) + ", ";
    file += R"("latitude": "52.5", "units": "metric", )";
    for (int i = 0; i < N; ++i)
        file += own(i) + ": " + QByteArray::number(N + i) + (i + 1 < N ? ", " : "");
    file += R"(, "latitude": "48.1", "units": "imperial"})";
    for (int i = 0; i < N; ++i)
        record += "," + own(i) + ":" + QByteArray::number(N + i);
    QTest::newRow("every key given twice, the defaults' and its own") << file << record + "}";
}

void TestConfig::many_keys_are_laid_over_the_defaults_in_order() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, record);
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    TempFolder::write(path, file);
    const Json cfg = orvane::load_or_create_config(path);
    QCOMPARE(QByteArray::fromStdString(cfg.dump()), record);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
}

void TestConfig::unusable_file_leaves_defaults_and_file_alone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a JSON array") << QByteArray("[1, 2]");
    QTest::newRow("a bare number") << QByteArray("42");
    QTest::newRow("a bare text") << QByteArray("\"units\"");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("broken JSON") << QByteArray("{\"units\": \"imperial\",");
    QTest::newRow("text that is not UTF-8") << QByteArray("{\"units\": \"imp\xE9rial\"}");
    QTest::newRow("a valid object behind a byte-order mark")
        << QByteArray("\xEF\xBB\xBF{\"units\": \"imperial\"}");
    QTest::newRow("an empty file") << QByteArray("");
    QTest::newRow("a NUL byte after an object")
        << QByteArray("{\"keep\": \"me\"}") + '\0' + "{\"lost\": 1e400}";
    QTest::newRow("one bad escape among the user's settings")
        << QByteArray("{\n  \"latitude\": \"52.52\",\n  \"units\": \"imperial\",\n  \"note\": "
                      "\"50\\u00b0 north, then \\q\"\n}");
    // Valid JSON, but copying or writing it would recurse until the stack runs out.
    QTest::newRow("an object nested a hundred thousand levels deep")
        << "{\"x\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    QTest::newRow("an object one level deeper than the reader takes")
        << "{\"x\": " + QByteArray(128, '[') + QByteArray(128, ']') + "}";
}

void TestConfig::unusable_file_leaves_defaults_and_file_alone() {
    QFETCH(QByteArray, content);
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    TempFolder::write(path, content);
    QCOMPARE(orvane::load_or_create_config(path), orvane::default_config());
    QCOMPARE(TempFolder::read(path), content);
    // The next write replaces the file; what it held stays beside it, byte for byte.
    const QString kept = path + QStringLiteral(".bad");
    if (content.isEmpty())
        QVERIFY(!QFileInfo::exists(kept));
    else
        QCOMPARE(TempFolder::read(kept), content);
    QVERIFY(orvane::save_config(path, orvane::default_config()));
    QCOMPARE(orvane::load_or_create_config(path), orvane::default_config());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), content.isEmpty() ? 1 : 2);
}

void TestConfig::earlier_kept_copy_is_never_replaced() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    const QByteArray first = "{\"units\": \"imperial\",";
    const QByteArray second = "{\"latitude\": \"48.85\" \"longitude\": \"2.35\"}";
    const auto start_with = [&](const QByteArray& content) {
        TempFolder::write(path, content);
        orvane::load_or_create_config(path);
        orvane::save_config(path, orvane::default_config()); // the write soon after start
    };
    start_with(first);
    start_with(second);
    QCOMPARE(TempFolder::read(path + QStringLiteral(".bad")), first);
    QCOMPARE(TempFolder::read(path + QStringLiteral(".bad.2")), second);
    // The same content again is kept already, under either name.
    start_with(first);
    start_with(second);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({"cfg.json", "cfg.json.bad", "cfg.json.bad.2"}));
    // A copy that someone replaced meanwhile is kept too, and a third content gets a third name.
    TempFolder::write(path + QStringLiteral(".bad"), "edited by hand");
    start_with(first);
    QCOMPARE(TempFolder::read(path + QStringLiteral(".bad")), QByteArray("edited by hand"));
    QCOMPARE(TempFolder::read(path + QStringLiteral(".bad.3")), first);
}

void TestConfig::nesting_up_to_the_bound_is_read() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    // 128 levels with the top object; brackets inside a text count for nothing.
    const std::string brackets(1000, '[');
    TempFolder::write(path, "{\"x\": " + QByteArray(127, '[') + QByteArray(127, ']') +
                                ", \"note\": \"" + QByteArray::fromStdString(brackets) + "\"}");
    Json cfg = orvane::load_or_create_config(path);
    QCOMPARE(cfg["note"], Json(brackets));
    const Json* level = &cfg["x"];
    int depth = 1;
    while (level->is_array() && !level->empty()) {
        level = &level->front();
        ++depth;
    }
    QCOMPARE(depth, 127);
    // Written and read again, it is the same record.
    QVERIFY(orvane::save_config(path, cfg));
    QCOMPARE(orvane::load_or_create_config(path), cfg);
}

void TestConfig::folder_at_the_path_counts_as_no_file() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(orvane::load_or_create_config(path), orvane::default_config());
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(!orvane::save_config(path, orvane::default_config()));
}

void TestConfig::failed_write_keeps_the_previous_file() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    Json cfg = orvane::load_or_create_config(path);
    const QByteArray before = TempFolder::read(path);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(dir.file(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("folder permissions do not bind this user");
    }
    cfg["units"] = "imperial";
    QVERIFY(!orvane::save_config(path, cfg));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(TempFolder::read(path), before);
}

void TestConfig::full_disk_keeps_the_previous_file() {
    // A small file system of its own, so the disk really fills; needs the right to mount.
    TempFolder dir;
    const QString mount_point = dir.file(QStringLiteral("small"));
    QVERIFY(QDir().mkdir(mount_point));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount_point}) != 0)
        QSKIP("cannot mount a small file system here");
    const QString path = QDir(mount_point).filePath(QStringLiteral("cfg.json"));
    Json cfg = orvane::load_or_create_config(path);
    const QByteArray before = TempFolder::read(path);
    // Take nearly all the room, then write a record larger than what is left.
    {
        QFile filler(QDir(mount_point).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    cfg["padding"] = std::string(32 * 1024, 'p');
    const bool saved = orvane::save_config(path, cfg);
    const QByteArray after = TempFolder::read(path);
    QProcess::execute(QStringLiteral("umount"), {mount_point});
    QVERIFY(!saved);
    QCOMPARE(after, before);
}

void TestConfig::refresh_interval_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("minutes");
    QTest::newRow("missing key") << QByteArray() << 5;
    QTest::newRow("zero") << QByteArray("0") << 5;
    QTest::newRow("null") << QByteArray("null") << 5;
    QTest::newRow("false") << QByteArray("false") << 5;
    QTest::newRow("empty text") << QByteArray("\"\"") << 5;
    QTest::newRow("below the range") << QByteArray("-3") << 1;
    QTest::newRow("above the range") << QByteArray("90") << 60;
    QTest::newRow("fraction cut toward zero") << QByteArray("2.9") << 2;
    QTest::newRow("half a minute is true, then cut to 0 and clamped") << QByteArray("0.5") << 1;
    QTest::newRow("true") << QByteArray("true") << 1;
    QTest::newRow("text with blanks") << QByteArray("\" 15 \"") << 15;
    QTest::newRow("huge text") << QByteArray("\"99999999999999999999999\"") << 60;
    QTest::newRow("a whole number beyond 64 bits")
        << QByteArray("123456789012345678901234567890") << 60;
    QTest::newRow("a negative whole number beyond 64 bits")
        << QByteArray("-123456789012345678901234567890") << 1;
    QTest::newRow("a number too small for a double is zero, as 1e-400 is")
        << "0." + QByteArray(400, '0') + "1" << 5;
    QTest::newRow("a word falls back to 5") << QByteArray("\"often\"") << 5;
    QTest::newRow("a non-empty list falls back to 5") << QByteArray("[10]") << 5;
}

void TestConfig::refresh_interval() {
    QFETCH(QByteArray, stored);
    QFETCH(int, minutes);
    Json cfg = orvane::default_config();
    if (stored.isEmpty())
        cfg.erase("refresh_minutes");
    else
        cfg["refresh_minutes"] = orvane::parse_config_json(stored.toStdString());
    QCOMPARE(orvane::refresh_interval_minutes(cfg), minutes);
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
