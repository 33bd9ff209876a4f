#pragma once

#include <QByteArray>
#include <QTextBrowser>

namespace phonarix::app {

// The read-only rich-text box of the document view: shows a module's payload (RTF, or Windows-1251
// plain text when it is not RTF) or a loader's failure text. Links are shown as links; clicking one
// does nothing.
class DocumentViewer : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentViewer)
public:
    explicit DocumentViewer(QWidget* parent);

    void showPayload(const QByteArray& payload);
    // The viewer empties itself and shows the text in black, plain, as its only content.
    void showFailure(const QString& text);
};

} // namespace phonarix::app
