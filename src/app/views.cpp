#include "app/views.h"

#include "app/document_viewer.h"
#include "app/viewer_toolbar.h"
#include "app/views_layout.h"
#include "app/window_commands.h"
#include "modules/module_loader.h"
#include "modules/table_text.h"
#include "ui/services/builtin_texts.h"
#include "ui/services/fonts.h"
#include "ui/services/look.h"
#include "ui/services/text_codec.h"
#include "ui/threading/qt_module_loader.h"
#include "ui/widgets/gradient_button.h"
#include "windows/cables_window.h"
#include "windows/cda_panel.h"
#include "windows/links_window.h"

#include <QPlainTextEdit>

namespace phonarix::app {

Views::Views(QWidget& window, WindowCommands& commands, DocumentPrinter printer, const SecondaryWindows& windows)
    : QObject(&window), m_window(window), m_commands(commands), m_printer(std::move(printer)), m_windows(windows),
      m_viewer(new DocumentViewer(&window)), m_faq(new QPlainTextEdit(&window)), m_toolbar(new ViewerToolbar(&window)),
      m_namedLoader(new ui::QtModuleLoader(std::string(modules::kNamedPattern), this)),
      m_faqLoader(new ui::QtModuleLoader(std::string(modules::kFaqPath), this)) {
    buildTopicButtons();

    m_faq->setGeometry(views::kViewerArea);
    m_faq->setReadOnly(true);
    m_faq->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_faq->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_faq->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_faq->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ui::look::setGreyReadOnly(*m_faq);
    m_faq->setFont(ui::look::standardFont(10));
    m_faq->setPlainText(ui::builtinText(QStringLiteral("str6_faq.txt")));
    m_faq->hide();

    connect(m_namedLoader, &ui::QtModuleLoader::result, this, [this](const QByteArray& payload) {
        if (!stillInRequestingView())
            return;
        m_viewer->showPayload(payload);
        showDocumentView();
    });
    connect(m_namedLoader, &ui::QtModuleLoader::failure, this, [this](const QString& text) {
        if (!stillInRequestingView())
            return;
        m_viewer->showFailure(text);
        showDocumentView();
    });
    connect(m_faqLoader, &ui::QtModuleLoader::result, this, &Views::showFaqPayload);
    connect(m_faqLoader, &ui::QtModuleLoader::failure, this, &Views::showFaqFailure);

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
    m_requestedInView = m_viewChanges;
    m_namedLoader->load(moduleName);
}

bool Views::stillInRequestingView() const {
    // A document that arrives after the user went to FAQ, More or Back would open over that view.
    return m_requestedInView == m_viewChanges;
}

void Views::showDocumentView() {
    setTopicsVisible(false);
    m_viewer->show();
    m_toolbar->show();
    m_toolbar->printButton().show();
}

void Views::faq() {
    ++m_viewChanges;
    setTopicsVisible(false);
    m_toolbar->show();
    m_faqLoader->load();
    m_faq->show();
}

void Views::showFaqFailure(const QString& text) {
    m_faq->setPlainText(text + QLatin1Char('\n'));
}

void Views::showFaqPayload(const QByteArray& payload) {
    // The text ends at its first NUL; lines end at CR or CR LF.
    const QByteArray text = payload.left(payload.indexOf('\0') < 0 ? payload.size() : payload.indexOf('\0'));
    QString joined;
    for (const std::string_view line : modules::splitLines(std::string_view(text.constData(), text.size())))
        joined +=
            ui::fromWindows1251(QByteArrayView(line.data(), static_cast<qsizetype>(line.size()))) + QLatin1Char('\n');
    m_faq->setPlainText(joined);
}

void Views::more() {
    ++m_viewChanges;
    setTopicsVisible(false);
    m_toolbar->show();
    if (m_windows.cda != nullptr)
        m_windows.cda->showFlag(1);
}

void Views::back() {
    ++m_viewChanges;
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
