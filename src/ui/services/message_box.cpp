#include "ui/services/message_box.h"

#include <QMessageBox>

namespace phonarix::ui {

namespace {

std::function<void(const QString&, const QString&)>& testHandler() {
    static std::function<void(const QString&, const QString&)> handler;
    return handler;
}

} // namespace

void showMessage(const QString& title, const QString& text) {
    if (testHandler()) {
        testHandler()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

void setMessageHandlerForTests(std::function<void(const QString& title, const QString& text)> handler) {
    testHandler() = std::move(handler);
}

} // namespace phonarix::ui
