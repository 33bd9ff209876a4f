#include "ui/services/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using phonarix::ui::setMessageHandlerForTests;
using phonarix::ui::showMessage;

TEST(MessageBox, RealBoxHasNoOwnerAndOneOkButton) {
    QString title;
    QString text;
    bool parentless = false;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        parentless = box->parentWidget() == nullptr;
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    showMessage(QStringLiteral("Debug Info"), QStringLiteral("Текст"));
    EXPECT_EQ(title, QStringLiteral("Debug Info"));
    EXPECT_EQ(text, QStringLiteral("Текст"));
    EXPECT_TRUE(parentless);
    EXPECT_EQ(buttons, 1);
}

TEST(MessageBox, TestHandlerAnswersInsteadOfABox) {
    QStringList seen;
    setMessageHandlerForTests([&](const QString& title, const QString& text) { seen << title << text; });
    showMessage(QStringLiteral("a"), QStringLiteral("b"));
    setMessageHandlerForTests({});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
