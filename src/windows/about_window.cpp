#include "windows/about_window.h"

#include "ui/services/look.h"
#include "ui/widgets/gradient_button.h"
#include "windows/author_line.h"
#include "windows/sites_panel.h"
#include "windows/title_view.h"
#include "windows/web_addresses.h"

#include <QRegion>
#include <QUrl>

namespace phonarix::windows {

namespace {

constexpr int kCloseButtonX = 360;
constexpr QRect kStrip{0, 0, 400, 30};
constexpr QColor kStripTop{0xA8, 0xA8, 0xA8};

ui::SecondaryWindow::Frame frame() {
    return {AboutWindow::kSize, Qt::black, {{kStrip, kStripTop, Qt::black}}, kCloseButtonX};
}

} // namespace

AboutWindow::AboutWindow(QWidget* owner)
    : ui::SecondaryWindow(owner, frame()), m_sites(new SitesPanel(this)),
      m_author(new AuthorLine(this, QUrl(QString::fromLatin1(web::kHomePage)))) {
    move(ui::look::centredOnScreen(owner, kSize));
    connect(&closeButton(), &ui::GradientButton::clicked, this, &AboutWindow::closeByButton);
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &AboutWindow::frameTick);
}

AboutWindow::~AboutWindow() = default;

TitleView* AboutWindow::title() {
    if (m_title != nullptr || !TitleView::openGLAvailable()) {
        return m_title;
    }
    m_title = new TitleView;
    QWidget* container = QWidget::createWindowContainer(m_title, this);
    container->setGeometry(kPicture);
    // The panel lies over the picture's lowest rows. A native window covers any raster sibling, so those rows are
    // cut out of it and the panel shows there.
    container->stackUnder(m_sites);
    const QRect panel = m_sites->geometry().translated(-kPicture.topLeft());
    m_title->setMask(QRegion(QRect(QPoint(0, 0), kPicture.size())).subtracted(panel));
    return m_title;
}

void AboutWindow::aboutToOpen() {
    title();
}

void AboutWindow::frameTick() {
    if (m_title != nullptr) {
        m_title->advance();
    }
    m_author->followClock();
}

// Showing is enough: some window managers never activate a new window.
void AboutWindow::showEvent(QShowEvent* event) {
    ui::SecondaryWindow::showEvent(event);
    m_frameTimer.start();
}

void AboutWindow::hideEvent(QHideEvent* event) {
    m_frameTimer.stop();
    ui::SecondaryWindow::hideEvent(event);
}

// The close button also gives the glyph lists back; the next opening uploads them again from the kept geometry.
void AboutWindow::closeByButton() {
    m_frameTimer.stop();
    if (m_title != nullptr) {
        m_title->releaseGlyphListsOnHide();
    }
}

} // namespace phonarix::windows
