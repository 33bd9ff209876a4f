#include "app/document_printer.h"
#include "app/document_viewer.h"
#include "app/main_window.h"
#include "app/reference_windows.h"
#include "app/viewer_toolbar.h"
#include "app/views.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "module_fixture.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/table_view.h"
#include "windows/cables_window.h"
#include "windows/cda_panel.h"
#include "windows/links_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace phonarix;
using app::SecondaryWindow;

namespace {

// The main window with its views and the reference windows, as the program builds them.
class ReferenceWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_window = std::make_unique<app::MainWindow>();
        m_views = new app::Views(*m_window, app::DocumentPrinter(QPrinterInfo()));
        m_created = app::createReferenceWindows(*m_window, *m_views);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override { m_window.reset(); }

    ui::GradientButton* topic(const char* caption) const {
        for (ui::GradientButton* b : m_views->topicButtons())
            if (b->caption() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    }
    // Clicks through the window system, where modality applies.
    void clickInMain(QWidget* widget) {
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(m_window.get(), widget->rect().center()));
    }
    // Clicks a topic button that opens a modal window and runs `body` while that window is open.
    void openFrom(const char* caption, ui::SecondaryWindow& window, const std::function<void()>& body) {
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 3000));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            body();
            if (window.isVisible())
                window.requestClose();
        });
        QTest::mouseClick(topic(caption), Qt::LeftButton); // returns once the window has closed
    }
    QString viewerText() const { return m_views->viewer().document()->toPlainText(); }

    WorkFolder m_folder;
    std::unique_ptr<app::MainWindow> m_window;
    app::Views* m_views = nullptr;
    app::ReferenceWindows m_created{};
};

TEST_F(ReferenceWindowsTest, BuiltHiddenAndOwnedByTheMainWindow) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_created.cables, m_created.links, m_created.cda}) {
        EXPECT_EQ(w->parentWidget(), m_window.get());
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_TRUE(m_window->secondaryWindows().has(SecondaryWindow::Cables));
    EXPECT_TRUE(m_window->secondaryWindows().has(SecondaryWindow::Links));
}

TEST_F(ReferenceWindowsTest, ChoosingACableOpensItsDocumentEvenWhenMissing) {
    writeModule(QStringLiteral("files/cablcom.pxm"), "{\\rtf1 COM cable pinout}");
    struct Case {
        ui::GradientButton* button;
        QString text;
    };
    for (const Case& c : {Case{&m_created.cables->usbButton(), QStringLiteral("File doesn`t exists")},
                          Case{&m_created.cables->comButton(), QStringLiteral("COM cable pinout")}}) {
        SCOPED_TRACE(c.button->caption().toStdString());
        openFrom("Cables", *m_created.cables, [&] {
            // The main window takes no input meanwhile.
            clickInMain(topic("FAQ"));
            QTest::qWait(20);
            EXPECT_FALSE(m_views->faqBox().isVisible());
            QTest::mouseClick(c.button, Qt::LeftButton);
        });
        EXPECT_FALSE(m_created.cables->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewerText() == c.text; }, 3000)) << viewerText().toStdString();
        EXPECT_TRUE(m_views->viewer().isVisible());
        EXPECT_FALSE(topic("Setool2")->isVisible());
        QTest::mouseClick(&m_views->toolbar().backButton(), Qt::LeftButton);
    }
}

TEST_F(ReferenceWindowsTest, CloseButtonOfCablesChangesNothing) {
    openFrom("Cables", *m_created.cables, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), m_created.cables);
        QTest::mouseClick(&m_created.cables->closeButton(), Qt::LeftButton);
    });
    QTest::qWait(50);
    EXPECT_FALSE(m_created.cables->isVisible());
    EXPECT_TRUE(topic("Setool2")->isVisible());
    EXPECT_FALSE(m_views->viewer().isVisible());
    EXPECT_FALSE(m_views->toolbar().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ReferenceWindowsTest, LinksTopicLoadsTheLinks) {
    writeModule(QStringLiteral("files/links.pxm"), "Site#http://example.org/#A site\r\n");
    openFrom("Links", *m_created.links, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_created.links->table().rowCount() == 1; }, 3000));
        EXPECT_EQ(m_created.links->table().cell(0, 0), QStringLiteral("Site"));
    });
}

TEST_F(ReferenceWindowsTest, MoreShowsTheCdaPanelAndBackHidesIt) {
    QTest::mouseClick(topic("More"), Qt::LeftButton);
    EXPECT_TRUE(m_created.cda->isVisible());
    EXPECT_EQ(m_created.cda->table().cell(0, 0), QStringLiteral("File doesn`t exists"));
    EXPECT_TRUE(m_views->toolbar().isVisible());
    QTest::mouseClick(&m_views->toolbar().backButton(), Qt::LeftButton);
    EXPECT_FALSE(m_created.cda->isVisible());
    EXPECT_TRUE(topic("More")->isVisible());
}

} // namespace
