// Several widget processes share one configuration file. Each rewrites it whole; a reader in
// another process must only ever see a complete record, and the last writer's record stays.
#include "config.h"
#include "qtest_json.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using orvane::Json;

namespace {

constexpr int WRITERS = 4;
constexpr int WRITES = 150;

// Run as a child: rewrite the file WRITES times with records that name this writer.
int run_writer(const QString& path, int id) {
    // Starting from the default configuration means each record already holds every default key.
    // The reader's check expects at least 14 keys in a complete record.
    Json cfg = orvane::default_config();
    cfg["last_loc_source"] = "writer " + std::to_string(id);
    // The padding is 4096 copies of one letter per writer: 'a' for id 0 and 'd' for id 3. The
    // larger file makes each save take longer, so a reader has more chances to catch a save in
    // progress.
    cfg["padding"] = std::string(4096, static_cast<char>('a' + id)); // a file that takes time
    for (int i = 0; i < WRITES; ++i) {
        // This counts from 0 to WRITES - 1. Every writer's final save therefore holds 149,
        // whichever writer finishes last.
        cfg["last_loc_time"] = i;
        // A failed save ends the child with code 2, which the parent's exit-code check against 0
        // reports.
        if (!orvane::save_config(path, cfg))
            return 2;
    }
    return 0;
}

} // namespace

class TestConfigShared : public QObject {
    Q_OBJECT
private slots:
    void concurrent_writers_never_leave_half_a_file();
};

void TestConfigShared::concurrent_writers_never_leave_half_a_file() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    // The file is created before any child starts, so the first read in the loop already finds a
    // complete record.
    orvane::load_or_create_config(path);

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int id = 0; id < WRITERS; ++id) {
        auto p = std::make_unique<QProcess>();
        // This re-runs this same executable with --writer. main sends those three arguments to
        // run_writer before any QCoreApplication is built.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), path, QString::number(id)});
        QVERIFY(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    int reads = 0;
    auto running = [&] {
        return std::any_of(writers.begin(), writers.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    while (running()) {
        // A file that cannot be read gives empty bytes. Parsing with exceptions off then yields a
        // value that is not an object, so the check below fails rather than throws.
        const QByteArray bytes = orvane::read_config_bytes(path).value_or(QByteArray());
        const Json cfg = Json::parse(bytes.toStdString(), nullptr, false);
        QVERIFY2(cfg.is_object() && cfg.size() >= 14, bytes.left(200).constData());
        ++reads;
        // Processing events lets each QProcess notice that its child has exited, so running() can
        // eventually turn false.
        QCoreApplication::processEvents();
    }
    for (auto& p : writers) {
        if (p->state() != QProcess::NotRunning)
            QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QVERIFY(reads > 0);
    // Each writer's last save carries WRITES - 1, so the survivor must show 149 and a "writer "
    // source, whichever process won.
    const Json last = orvane::load_or_create_config(path);
    QCOMPARE(last["last_loc_time"], Json(WRITES - 1));
    QVERIFY(last["last_loc_source"].get<std::string>().rfind("writer ", 0) == 0);
}

int main(int argc, char** argv) {
    // The argument count and flag are checked before the application object exists, so a child
    // runs only the writes.
    if (argc == 4 && QByteArray(argv[1]) == "--writer")
        return run_writer(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestConfigShared test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_config_shared.moc"
