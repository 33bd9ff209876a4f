#include "app/document_viewer.h"

#include "app/views_layout.h"
#include "rtf/document_builder.h"
#include "ui/services/fonts.h"
#include "ui/services/look.h"

#include <QTextCursor>

namespace phonarix::app {

DocumentViewer::DocumentViewer(QWidget* parent) : QTextBrowser(parent) {
    setGeometry(views::kViewerArea);
    setReadOnly(true);
    setOpenLinks(false); // clicking a link does nothing: nothing is connected to anchorClicked
    setOpenExternalLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ui::look::setGreyReadOnly(*this);
    const QFont font = ui::look::standardFont();
    setFont(font);
    document()->setDefaultFont(font);
    hide();
}

void DocumentViewer::showPayload(const QByteArray& payload) {
    QTextDocument* doc = document();
    const QFont font = doc->defaultFont();
    doc->clear();
    doc->setDefaultFont(font);
    rtf::buildDocument(*doc, std::string_view(payload.constData(), static_cast<std::size_t>(payload.size())));
    moveCursor(QTextCursor::Start);
}

void DocumentViewer::showFailure(const QString& text) {
    QTextDocument* doc = document();
    const QFont font = doc->defaultFont();
    doc->clear();
    doc->setDefaultFont(font);
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, plain);
}

} // namespace phonarix::app
