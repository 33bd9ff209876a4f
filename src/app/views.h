#pragma once

#include "app/document_printer.h"
#include "app/secondary_windows.h"

#include <QList>
#include <QObject>
#include <QVariant>

class QWidget;

namespace phonarix::ui {
class GradientButton;
}

namespace phonarix::app {

class DocumentViewer;
class FaqBox;
class ViewerToolbar;
class WindowCommands;

// The content area of the main window: the home view's topic buttons, the document viewer, the FAQ
// box and the viewer toolbar, and the commands that switch between them. Which view is shown follows
// from the visibility of these controls alone. The topic buttons also open the secondary windows, show
// the CDA panel and run Close; those come built from the program.
class Views : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Views)
public:
    // The controls go on `window`, which also owns this object.
    Views(QWidget& window, WindowCommands& commands, DocumentPrinter printer, const SecondaryWindows& windows);
    ~Views() override;

    // The printer and the secondary windows may come after the views are built (the program finishes its
    // start-up once the main window is on screen).
    void setPrinter(DocumentPrinter printer) { m_printer = std::move(printer); }
    void setWindows(const SecondaryWindows& windows) { m_windows = windows; }

    void topicRequest(const QString& moduleName);
    void faq();
    void more();
    void back();
    void print();

    const QList<ui::GradientButton*>& topicButtons() const { return m_topics; }
    DocumentViewer& viewer() { return *m_viewer; }
    FaqBox& faqBox() { return *m_faq; }
    ViewerToolbar& toolbar() { return *m_toolbar; }

private:
    void buildTopicButtons();
    void setTopicsVisible(bool visible);
    void showDocumentView();
    static void open(ui::SecondaryWindow* window);

    QWidget& m_window;
    WindowCommands& m_commands;
    DocumentPrinter m_printer;
    SecondaryWindows m_windows;
    QList<ui::GradientButton*> m_topics;
    DocumentViewer* m_viewer;
    FaqBox* m_faq;
    ViewerToolbar* m_toolbar;
};

} // namespace phonarix::app
