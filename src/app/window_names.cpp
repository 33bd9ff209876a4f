#include "app/window_names.h"

#include "app/views_layout.h"
#include "ui/widgets/secondary_window.h"
#include "windows/cables_window.h"
#include "windows/cda_panel.h"
#include "windows/links_window.h"

namespace phonarix::app {

namespace {

QWidget* openedBy(views::TopicCommand command, const SecondaryWindows& windows) {
    switch (command) {
    case views::TopicCommand::More:
        return windows.cda;
    case views::TopicCommand::Cables:
        return windows.cables;
    case views::TopicCommand::Links:
        return windows.links;
    case views::TopicCommand::Update:
        return windows.updater;
    case views::TopicCommand::About:
        return windows.about;
    case views::TopicCommand::Document:
    case views::TopicCommand::Faq:
    case views::TopicCommand::Exit:
        break;
    }
    return nullptr;
}

} // namespace

void nameAfterTopics(const SecondaryWindows& windows) {
    for (const views::Topic& topic : views::kTopics) {
        if (QWidget* window = openedBy(topic.command, windows)) {
            window->setAccessibleName(QString::fromUtf8(topic.caption));
            window->setAccessibleDescription(QString::fromUtf8(topic.toolTip));
        }
    }
}

} // namespace phonarix::app
