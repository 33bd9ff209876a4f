#include "app/views.h"

#include "app/document_viewer.h"
#include "app/faq_box.h"
#include "app/viewer_toolbar.h"
#include "app/views_layout.h"
#include "app/window_commands.h"
#include "ui/services/look.h"
#include "ui/widgets/gradient_button.h"
#include "windows/cables_window.h"
#include "windows/cda_panel.h"
#include "windows/links_window.h"

namespace phonarix::app {

Views::Views(QWidget& window, WindowCommands& commands, DocumentPrinter printer, const SecondaryWindows& windows)
    : QObject(&window), m_window(window), m_commands(commands), m_printer(std::move(printer)), m_windows(windows),
      m_viewer(new DocumentViewer(&window)), m_faq(new FaqBox(&window)), m_toolbar(new ViewerToolbar(&window)) {
    buildTopicButtons();
    connect(m_viewer, &DocumentViewer::filled, this, &Views::showDocumentView);
    connect(&m_toolbar->backButton(), &ui::GradientButton::clicked, this, &Views::back);
    connect(&m_toolbar->printButton(), &ui::GradientButton::clicked, this, &Views::print);
    connect(&m_toolbar->exitButton(), &ui::GradientButton::clicked, &m_commands, &WindowCommands::close);
}

Views::~Views() = default;

void Views::buildTopicButtons() {
    const QFont font = ui::look::standardFont();
    for (const views::Topic& topic : views::kTopics) {
        QVariant value;
        if (topic.command == views::TopicCommand::Document)
            value = QString::fromLatin1(topic.module);
        else if (topic.command == views::TopicCommand::More || topic.command == views::TopicCommand::Faq)
            value = 1;
        auto* button =
            new ui::GradientButton(&m_window, QRect(topic.position, views::kButtonSize),
                                   QString::fromUtf8(topic.caption), font, QString::fromUtf8(topic.toolTip), value);
        m_topics.append(button);
        connect(button, &ui::GradientButton::clicked, this, [this, command = topic.command](const QVariant& v) {
            switch (command) {
            case views::TopicCommand::Document:
                topicRequest(v.toString());
                break;
            case views::TopicCommand::More:
                more();
                break;
            case views::TopicCommand::Faq:
                faq();
                break;
            case views::TopicCommand::Cables:
                open(m_windows.cables);
                break;
            case views::TopicCommand::Links:
                open(m_windows.links);
                break;
            case views::TopicCommand::Update:
                open(m_windows.updater);
                break;
            case views::TopicCommand::About:
                open(m_windows.about);
                break;
            case views::TopicCommand::Exit:
                m_commands.close();
                break;
            }
        });
    }
}

void Views::open(ui::SecondaryWindow* window) {
    if (window != nullptr)
        window->open();
}

void Views::setTopicsVisible(bool visible) {
    for (ui::GradientButton* button : m_topics)
        button->setVisible(visible);
}

void Views::topicRequest(const QString& moduleName) {
    m_viewer->request(moduleName);
}

void Views::showDocumentView() {
    setTopicsVisible(false);
    m_viewer->show();
    m_toolbar->show();
    m_toolbar->printButton().show();
}

void Views::faq() {
    m_viewer->leaveView();
    setTopicsVisible(false);
    m_toolbar->show();
    m_faq->reload();
    m_faq->show();
}

void Views::more() {
    m_viewer->leaveView();
    setTopicsVisible(false);
    m_toolbar->show();
    if (m_windows.cda != nullptr)
        m_windows.cda->showFlag(1);
}

void Views::back() {
    m_viewer->leaveView();
    m_toolbar->hide();
    m_toolbar->printButton().hide();
    m_viewer->hide();
    m_faq->hide();
    if (m_windows.cda != nullptr)
        m_windows.cda->showFlag(0);
    setTopicsVisible(true);
}

void Views::print() {
    m_printer.print(*m_viewer->document());
}

} // namespace phonarix::app
