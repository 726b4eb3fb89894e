// The units setting under a Turkish C library locale, which Qt sets from the environment on
// Linux: there std::tolower leaves 'I' as it is, its lower case being the dotless i, no byte.
#include "config_keys.h"
#include "forecast.h"
#include "temp_folder.h"

#include <QProcess>
#include <QtTest>

#include <cctype>
#include <clocale>

using orvane::Json;

class TestTurkishLocale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void units_read_as_in_any_locale_data();
    void units_read_as_in_any_locale();

private:
    TempFolder locales;
};

void TestTurkishLocale::initTestCase() {
    // The machine's own Turkish locale where it has one, else one built here from the Turkish
    // locale source: only its character classes and case rules, which is all that matters here
    // (localedef warns of the categories it lacks and writes the locale all the same).
    if (!std::setlocale(LC_CTYPE, "tr_TR.UTF-8")) {
        const QString source = locales.file(QStringLiteral("tr_TR"));
        TempFolder::write(source, "LC_CTYPE\ncopy \"tr_TR\"\nEND LC_CTYPE\n");
        QProcess localedef;
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), locales.file(QStringLiteral("tr_TR.UTF-8"))});
        localedef.waitForFinished(-1);
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        if (!std::setlocale(LC_CTYPE, "tr_TR.UTF-8"))
            QSKIP(qPrintable(QStringLiteral("no Turkish locale could be made (the locales "
                                            "package holds its source): ") +
                             QString::fromLocal8Bit(localedef.readAll())));
    }
    QCOMPARE(std::tolower('I'), int('I'));
}

void TestTurkishLocale::units_read_as_in_any_locale_data() {
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("rows_imperial");
    QTest::addColumn<bool>("dialog_imperial");
    QTest::newRow("IMPERIAL in capitals") << QStringLiteral("IMPERIAL") << true << true;
    QTest::newRow("Imperial with its capital") << QStringLiteral(" Imperial ") << true << true;
    QTest::newRow("IMP, which only the rows take as imperial")
        << QStringLiteral("IMP") << true << false;
}

void TestTurkishLocale::units_read_as_in_any_locale() {
    QFETCH(QString, units);
    QFETCH(bool, rows_imperial);
    QFETCH(bool, dialog_imperial);
    const Json stored = units.toStdString();
    QCOMPARE(orvane::units_are_imperial(stored), rows_imperial);
    QCOMPARE(orvane::units_setting_imperial(Json{{orvane::UNITS.name, stored}}), dialog_imperial);
}

QTEST_GUILESS_MAIN(TestTurkishLocale)
#include "tst_turkish_locale_posix.moc"
