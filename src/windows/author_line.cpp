#include "windows/author_line.h"

#include "ui/services/fonts.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace phonarix::windows {

namespace {

constexpr int kTextTop = 1;

} // namespace

AuthorLine::AuthorLine(QWidget* parent, const QUrl& homePage)
    : QWidget(parent), m_homePage(homePage), m_font(ui::uiFont(QStringLiteral("Comic Sans MS"), 16, true)) {
    m_sinceStart.start();
    setGeometry(kGeometry);
    setToolTip(QStringLiteral("Перейти на сайт программы"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AuthorLine::tick);
}

int AuthorLine::stepAfter(qint64 elapsedMs) {
    return WrappingCounter(1, 165).afterTicks(elapsedMs / kTickMs);
}

void AuthorLine::tick() {
    m_step.advance();
    update();
}

void AuthorLine::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setFont(m_font);
    painter.setPen(kColour);
    painter.drawText(QPoint(textX(step()), kTextTop + QFontMetrics(m_font).ascent()), QStringLiteral("Автор: Tarmond"));
}

// Any button. Whatever the desktop answers, nothing is shown.
void AuthorLine::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_homePage);
}

void AuthorLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_step.setValue(stepAfter(m_sinceStart.elapsed()));
    m_timer.start();
}

void AuthorLine::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace phonarix::windows
