#pragma once

#include "app/document_printer.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class QPlainTextEdit;

namespace phonarix::ui {
class GradientButton;
class QtModuleLoader;
} // namespace phonarix::ui

namespace phonarix::app {

class DocumentViewer;
class MainWindow;
class ViewerToolbar;

// The content area of the main window: the home view's topic buttons, the document viewer, the FAQ
// box and the viewer toolbar, and the commands that switch between them. Which view is shown follows
// from the visibility of these controls alone.
class Views : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Views)
public:
    Views(MainWindow& window, DocumentPrinter printer);
    ~Views() override;

    // The CDA list panel registers how it is shown (1) or hidden (0).
    void setCdaPanel(std::function<void(const QVariant& flag)> show) { m_cdaShow = std::move(show); }

    void topicRequest(const QString& moduleName);
    void faq();
    void more();
    void back();
    void print();

    const QList<ui::GradientButton*>& topicButtons() const { return m_topics; }
    DocumentViewer& viewer() { return *m_viewer; }
    QPlainTextEdit& faqBox() { return *m_faq; }
    ViewerToolbar& toolbar() { return *m_toolbar; }

private:
    void buildTopicButtons();
    void setTopicsVisible(bool visible);
    bool stillInRequestingView() const;
    void showDocumentView();
    void showFaqPayload(const QByteArray& payload);
    void showFaqFailure(const QString& text);

    MainWindow& m_window;
    DocumentPrinter m_printer;
    QList<ui::GradientButton*> m_topics;
    DocumentViewer* m_viewer;
    QPlainTextEdit* m_faq;
    ViewerToolbar* m_toolbar;
    ui::QtModuleLoader* m_namedLoader;
    ui::QtModuleLoader* m_faqLoader;
    std::function<void(const QVariant&)> m_cdaShow;
    // FAQ, More and Back each count as leaving the view; a topic outcome is shown only if the count has
    // not moved since its request.
    quint64 m_viewChanges = 0;
    quint64 m_requestedInView = 0;
};

} // namespace phonarix::app
