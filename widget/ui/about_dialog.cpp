/*
 * Builds the about dialog on the shared dialog frame. A title bar whose close signal closes the
 * dialog sits above a word-wrapped rich-text label. The label holds about_text() and opens its
 * link in the system browser.
 */
#include "about_dialog.h"

#include "dialog_frame.h"

#include "theme.h"
#include "title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

QString about_text() {
    // The URL is HTML-escaped once and used both as the link target and as its visible text, so a
    // quote or ampersand in it cannot break the markup.
    const QString url = QString::fromLatin1(ABOUT_MAKER_URL).toHtmlEscaped();
    const QString link = QStringLiteral("<a href=\"") + url + QStringLiteral("\" style=\"color:") +
                         QString::fromLatin1(RED) +
                         QStringLiteral("; text-decoration: underline;\">") + url +
                         QStringLiteral("</a>");
    // Joined with line breaks because the label shows rich text, where a plain newline would not
    // start a new line.
    return QStringList{QString::fromUtf8(ABOUT_PRODUCT_LINE), QString::fromUtf8(ABOUT_MAKER_LINE),
                       link}
        .join(QStringLiteral("<br>"));
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent) {
    // The returned layout belongs to the themed frame, so every widget added below lands inside
    // its margins.
    QVBoxLayout* lay = setup_dialog_frame(this, QSize(360, 145));

    auto* tb = new TitleBar(this, QStringLiteral("ABOUT"), false, false, false, false, true);
    connect(tb, &TitleBar::sig_close, this, &QWidget::close);
    lay->addWidget(tb);

    text_label = new QLabel(about_text());
    text_label->setObjectName(QStringLiteral("text_label"));
    text_label->setWordWrap(true);
    // Without this, a click on the link would only emit a signal and nothing would open.
    text_label->setOpenExternalLinks(true);
    text_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Keeps the arrow over the whole label instead of a text cursor, even though the link stays
    // clickable.
    text_label->setCursor(Qt::ArrowCursor);
    lay->addWidget(text_label);
}

} // namespace ui
