// The command a logon start runs for the widget.
#include "autostart_cmd.h"

#include <QtTest>

class TestAutostartCmd : public QObject {
    Q_OBJECT
private slots:
    void autostart_command_data();
    void autostart_command();
};

void TestAutostartCmd::autostart_command_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("command");
    // The expected command wraps the whole path in double quotes, so the blank in "Program Files"
    // cannot split it into a program name and an argument.
    QTest::newRow("a Windows path with blanks stays one program name")
        << QStringLiteral("C:\\Program Files\\Orvane\\widget.exe")
        << QStringLiteral("\"C:\\Program Files\\Orvane\\widget.exe\"");
    // The path goes to autostart_cmd_for as UTF-8 through toStdString and comes back through
    // fromStdString, so a character needing four UTF-8 bytes must pass through the quoting
    // unchanged.
    QTest::newRow("a path outside the basic plane")
        << QStringLiteral("D:\\Wetter \U0001F319\\w.exe")
        << QStringLiteral("\"D:\\Wetter \U0001F319\\w.exe\"");
}

void TestAutostartCmd::autostart_command() {
    QFETCH(QString, executable);
    QFETCH(QString, command);
    QCOMPARE(QString::fromStdString(orvane::autostart_cmd_for(executable.toStdString())), command);
}

QTEST_GUILESS_MAIN(TestAutostartCmd)
#include "tst_autostart_cmd.moc"
