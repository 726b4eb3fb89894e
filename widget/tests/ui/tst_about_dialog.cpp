// The about dialog: one close button, the three lines with a self-describing red link, text
// that wraps inside the dialog, and the link handed to the system's browser.
#include "about_dialog.h"
#include "orvane_widget.h"
#include "temp_folder.h"
#include "theme.h"
#include "title_bar.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace ui;

namespace {

// The dialog's text label.
QLabel* text_label(const AboutDialog& dlg) {
    // Looked up by the object name text_label, which every test below relies on the dialog
    // setting.
    return dlg.findChild<QLabel*>(QStringLiteral("text_label"));
}

} // namespace

// Stands where the system's browser would, through Qt's own URL handler hook.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // The URLs open() received, in order.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by name once the object is registered as a scheme's
    // handler, so the name must match the string passed to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void builds_frameless_with_one_close_button();
    void text_has_three_lines_and_a_self_describing_red_link();
    void text_wraps_inside_the_dialog();
    void close_button_ends_the_modal_run();
    void open_about_runs_it_modally_over_the_main_window();
    void keyboard_activation_opens_the_link_and_keeps_the_dialog();
};

void TestAboutDialog::builds_frameless_with_one_close_button() {
    AboutDialog dlg;
    QCOMPARE(dlg.parentWidget(), nullptr);
    // Compared for equality, so any extra window flag, a stay-on-top hint for example, fails the
    // check.
    QCOMPARE(dlg.windowFlags(), Qt::FramelessWindowHint | Qt::Tool);
    QVERIFY(dlg.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dlg.size(), QSize(360, 145));
    QVERIFY(dlg.findChild<QFrame*>(QStringLiteral("dialogFrame")));

    auto* tb = dlg.findChild<TitleBar*>();
    QVERIFY(tb);
    QCOMPARE(bar_title(tb)->text(), QStringLiteral("ABOUT"));
    QList<QPushButton*> shown;
    // isVisibleTo counts the buttons that would show with the dialog, although the dialog itself
    // is never shown here.
    for (auto* b : tb->findChildren<QPushButton*>())
        if (b->isVisibleTo(&dlg))
            shown << b;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.front(), bar_button(tb, QStringLiteral("x")));

    QLabel* l = text_label(dlg);
    QVERIFY(l->wordWrap());
    QVERIFY(l->openExternalLinks());
    QCOMPARE(l->textInteractionFlags(), Qt::TextBrowserInteraction);
    // An arrow, not the text cursor, even though the label allows text and link interaction.
    QCOMPARE(l->cursor().shape(), Qt::ArrowCursor);
}

void TestAboutDialog::text_has_three_lines_and_a_self_describing_red_link() {
    AboutDialog dlg;
    const QString text = text_label(dlg)->text();
    QCOMPARE(text, about_text());
    const QStringList lines = text.split(QStringLiteral("<br>"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("re_vidod Orvane Weather Widget"));
    QCOMPARE(lines[1], QString::fromUtf8(ABOUT_MAKER_LINE));
    // The maker line must hold a four-digit year from 1900 to 2099 as a whole word.
    QVERIFY(lines[1].contains(QRegularExpression(QStringLiteral("\\b(19|20)\\d\\d\\b"))));

    const QRegularExpression anchor(
        QStringLiteral("^<a href=\"([^\"]+)\" style=\"([^\"]+)\">([^<]+)</a>$"));
    const auto m = anchor.match(lines[2]);
    QVERIFY2(m.hasMatch(), qPrintable(lines[2]));
    // The visible link text must equal the href, so the reader sees where the link goes.
    QCOMPARE(m.captured(1), m.captured(3));
    QCOMPARE(m.captured(1), QString::fromLatin1(ABOUT_MAKER_URL));
    QCOMPARE(QUrl(m.captured(1)).scheme(), QStringLiteral("https"));
    QCOMPARE(m.captured(2),
             QStringLiteral("color:") + RED + QStringLiteral("; text-decoration: underline;"));
}

void TestAboutDialog::text_wraps_inside_the_dialog() {
    AboutDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLabel* l = text_label(dlg);
    QVERIFY(l->hasHeightForWidth());
    QCOMPARE(dlg.width(), 360);
    // The label's right edge, mapped into the dialog, must not pass the dialog's 360 px width.
    QVERIFY(l->mapTo(&dlg, QPoint(l->width(), 0)).x() <= dlg.width());
    // Narrower than its one-line width, the label takes more lines rather than more width.
    const int one_line = l->fontMetrics().horizontalAdvance(QString::fromUtf8(ABOUT_MAKER_LINE));
    // At half its one-line width the label must need more height than at four times that width,
    // which holds only if it wraps.
    QVERIFY(l->heightForWidth(one_line / 2) > l->heightForWidth(one_line * 4));
}

void TestAboutDialog::close_button_ends_the_modal_run() {
    AboutDialog dlg;
    bool was_modal = false;
    // A zero timer fires once exec() has entered its own loop, so the check sees the dialog as the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        was_modal = QApplication::activeModalWidget() == &dlg;
        QTest::mouseClick(bar_button(dlg.findChild<TitleBar*>(), QStringLiteral("x")),
                          Qt::LeftButton);
    });
    // A reject after five seconds keeps exec() from blocking the test if the click never lands.
    QTimer::singleShot(5000, &dlg, &QDialog::reject);
    dlg.exec();
    QVERIFY(was_modal);
    QVERIFY(!dlg.isVisible());
}

void TestAboutDialog::open_about_runs_it_modally_over_the_main_window() {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("config.json"));
    // Automatic location off with both coordinates stored, so the window starts no lookup that
    // could write to the file.
    TempFolder::write(path, R"({"latitude": "1", "longitude": "2", "auto_location": false})");
    OrvaneWidget w(test_options(path));
    // Read after construction, so only a change made by opening the dialog would show in the
    // comparison below.
    const QByteArray file_before = TempFolder::read(path);

    AboutDialog* seen = nullptr;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (seen)
            QTest::keyClick(seen, Qt::Key_Escape);
    });
    w.open_about();
    QVERIFY(seen);
    QVERIFY(!w.isVisible());
    // Opening and closing the dialog leaves the config file byte for byte as it was.
    QCOMPARE(TempFolder::read(path), file_before);
    QVERIFY(w.findChildren<AboutDialog*>().isEmpty()); // each opening builds its own
}

void TestAboutDialog::keyboard_activation_opens_the_link_and_keeps_the_dialog() {
    UrlRecorder browser;
    // https URLs opened through QDesktopServices now go to browser.open instead of the system's
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    AboutDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Key events reach the label's link handling only when the dialog is the active window.
    QApplication::setActiveWindow(&dlg);
    text_label(dlg)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(text_label(dlg)->hasFocus());
    // Tab moves to the link inside the label, Return follows it.
    QTest::keyClick(text_label(dlg), Qt::Key_Tab);
    QTest::keyClick(text_label(dlg), Qt::Key_Return);
    // Unregistered before the checks, because a failing QCOMPARE returns at once and would leave
    // the handler pointing at a recorder about to be destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QString::fromLatin1(ABOUT_MAKER_URL))});
    // Following the link must not close the dialog.
    QVERIFY(dlg.isVisible());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
