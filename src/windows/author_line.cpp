#include "windows/author_line.h"

#include "ui/services/fonts.h"
#include "ui/widgets/accessible_widgets.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace phonarix::windows {

namespace {

constexpr int kTextTop = 1;
const QString kText = QStringLiteral("Автор: Tarmond");

} // namespace

AuthorLine::AuthorLine(QWidget* parent, const QUrl& homePage)
    : QWidget(parent), m_homePage(homePage), m_font(ui::uiFont(QStringLiteral("Comic Sans MS"), 16, true)) {
    m_sinceStart.start();
    setGeometry(kGeometry);
    setToolTip(QStringLiteral("Перейти на сайт программы"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(kText);
    ui::markAsLink(*this, m_homePage);
}

int AuthorLine::stepAfter(qint64 elapsedMs) {
    return WrappingCounter(1, 165).afterTicks(elapsedMs / kStepMs);
}

void AuthorLine::followClock() {
    const int step = stepAfter(m_clock());
    if (step == m_step.value()) {
        return;
    }
    m_step.setValue(step);
    update();
}

void AuthorLine::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setFont(m_font);
    painter.setPen(kColour);
    painter.drawText(QPoint(textX(step()), kTextTop + QFontMetrics(m_font).ascent()), kText);
}

// Any button. Whatever the desktop answers, nothing is shown.
void AuthorLine::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        QDesktopServices::openUrl(m_homePage);
    }
}

void AuthorLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followClock();
}

} // namespace phonarix::windows
