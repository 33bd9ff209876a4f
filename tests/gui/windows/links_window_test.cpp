#include "gui_helpers.h"
#include "gui_support.h"
#include "module_fixture.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/table_view.h"
#include "ui/services/text_codec.h"
#include "ui/widgets/title_strip.h"
#include "windows/links_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

using namespace phonarix;
using windows_test::rgb;
using windows_test::whileOpen;

namespace {

const QString kScheme = QStringLiteral("phonarix-test");

class LinksWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_owner.setGeometry(20, 20, 300, 200);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
        m_window = new windows::LinksWindow(&m_owner);
    }
    ui::TableView& table() { return m_window->table(); }
    QString box() { return m_window->linkBox().text(); }
    void clickRow(int row, int column = 0) {
        const QRect cell = table().visualRect(table().model()->index(row, column));
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
    }
    bool waitForRows(int rows) {
        return QTest::qWaitFor([&] { return table().rowCount() == rows; }, 5000);
    }

    WorkFolder m_folder;
    UrlCatcher m_opened{kScheme};
    QWidget m_owner;
    windows::LinksWindow* m_window = nullptr;
};

TEST_F(LinksWindowTest, GeometryAndLooks) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(m_window->pos(), QPoint(screen.width() / 2 - 225, screen.height() / 2 - 160));
    EXPECT_EQ(m_window->size(), QSize(450, 320));
    ASSERT_EQ(m_window->strips().size(), 2u);
    EXPECT_EQ(m_window->strips()[0]->geometry(), QRect(0, 0, 455, 15));
    EXPECT_EQ(m_window->closeButton().geometry(), QRect(410, 0, 35, 15));
    EXPECT_EQ(table().geometry(), QRect(0, 30, 450, 260));
    EXPECT_EQ(table().columnCount(), 3);
    EXPECT_EQ(table().horizontalHeader()->sectionSize(1), 5);
    EXPECT_FALSE(table().settings().headerRow);
    EXPECT_EQ(table().settings().selection, ui::TableView::Settings::Selection::FirstCell);
    EXPECT_EQ(table().settings().frame, ui::TableView::Settings::Frame::Sunken);

    EXPECT_EQ(m_window->linkBox().geometry(), QRect(0, 290, 405, 30));
    EXPECT_TRUE(m_window->linkBox().isReadOnly());
    EXPECT_EQ(m_window->linkBox().font().family(), QStringLiteral("Comic Sans MS"));
    EXPECT_TRUE(m_window->linkBox().font().bold() && m_window->linkBox().font().italic());

    ui::GradientButton& button = m_window->openButton();
    EXPECT_EQ(button.geometry(), QRect(410, 290, 30, 30));
    EXPECT_EQ(button.caption(), QStringLiteral("->"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Скачать/Перейти"));
    EXPECT_EQ(button.look().normal.edge, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(button.look().normal.centre, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(button.look().pressed.centre, QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(button.look().pressed.shift, -1);

    whileOpen(*m_window, [&] {
        // The rounded corners blend into the window; the middle row carries the face's centre colour.
        const QImage image = button.grab().toImage();
        const QRgb grey = qRgb(0xC0, 0xC0, 0xC0) & 0xFFFFFF;
        for (const QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 29), QPoint(29, 29), QPoint(1, 1)})
            EXPECT_EQ(rgb(image, corner.x(), corner.y()), grey) << corner.x() << "," << corner.y();
        EXPECT_NEAR(qRed(image.pixel(3, 15)), 0x80, 6);
    });
}

TEST_F(LinksWindowTest, RowsFillTheBoxAndTheButtonOpensLongerLinks) {
    writeModule(QStringLiteral("files/links.pxm"),
                ui::toWindows1251(QStringLiteral("Поиск#phonarix-test://example/a#Поисковая система\r\n"
                                                 "Short#x#one character\r\n"
                                                 "NoLink\r\n"
                                                 "Last#phonarix-test://example/b#the last row\r\n")));
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(waitForRows(4));
        EXPECT_EQ(table().cell(0, 0), QStringLiteral("Поиск"));
        EXPECT_EQ(table().cell(2, 0), QStringLiteral("Поисковая система"));
        EXPECT_TRUE(box().isEmpty());

        clickRow(0, 2); // a click anywhere on the row selects it
        EXPECT_EQ(box(), QStringLiteral("phonarix-test://example/a"));
        QTest::mouseClick(&m_window->openButton(), Qt::LeftButton);

        // The arrow keys update the box at each step.
        table().setFocus();
        QTest::keyClick(&table(), Qt::Key_Down);
        EXPECT_EQ(box(), QStringLiteral("x"));
        QTest::mouseClick(&m_window->openButton(), Qt::LeftButton); // one character: nothing
        QTest::keyClick(&table(), Qt::Key_Down);
        EXPECT_EQ(box(), QString()); // no second cell
        QTest::mouseClick(&m_window->openButton(), Qt::LeftButton);
        QTest::keyClick(&table(), Qt::Key_Down);
        EXPECT_EQ(box(), QStringLiteral("phonarix-test://example/b"));
        QTest::mouseClick(&m_window->openButton(), Qt::LeftButton);
    });
    EXPECT_EQ(m_opened.opened, (QList<QUrl>{QUrl(QStringLiteral("phonarix-test://example/a")),
                                            QUrl(QStringLiteral("phonarix-test://example/b"))}));
}

TEST_F(LinksWindowTest, ReopeningReloadsAndEmptiesTheBox) {
    writeModule(QStringLiteral("files/links.pxm"), "One#phonarix-test://one#first\r\n");
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(waitForRows(1));
        clickRow(0);
        EXPECT_EQ(box(), QStringLiteral("phonarix-test://one"));
    });
    writeModule(QStringLiteral("files/links.pxm"), "Two#phonarix-test://two#\r\nThree#phonarix-test://3#\r\n");
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(box().isEmpty());
        ASSERT_TRUE(waitForRows(2));
        EXPECT_EQ(table().cell(0, 0), QStringLiteral("Two"));
        EXPECT_FALSE(table().selectionModel()->hasSelection());
    });
}

TEST_F(LinksWindowTest, FailureTextIsOneRowWithoutALink) {
    for (const auto& [broken, text] :
         {std::pair{false, "File doesn`t exists"}, std::pair{true, "Not original file or corrupted :-("}}) {
        SCOPED_TRACE(text);
        if (broken)
            writeRaw(QStringLiteral("files/links.pxm"), "not a module at all, but long enough");
        whileOpen(*m_window, [&] {
            ASSERT_EQ(table().rowCount(), 1); // failures arrive before the window shows
            EXPECT_EQ(table().cell(0, 0), QLatin1String(text));
            clickRow(0);
            EXPECT_TRUE(box().isEmpty());
            QTest::mouseClick(&m_window->openButton(), Qt::LeftButton);
        });
    }
    EXPECT_TRUE(m_opened.opened.isEmpty());
}

} // namespace
