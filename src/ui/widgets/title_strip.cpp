#include "ui/widgets/title_strip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace phonarix::ui {

namespace {

int channel(int a, int b, int row, int height) {
    return a + row * (b - a) / height;
}

} // namespace

TitleStrip::TitleStrip(QWidget* parent, const QRect& geometry, QColor top, QColor bottom)
    : QWidget(parent), m_top(top), m_bottom(bottom) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TitleStrip::setColours(QColor top, QColor bottom) {
    m_top = top;
    m_bottom = bottom;
    update();
}

QColor TitleStrip::rowColour(QColor top, QColor bottom, int row, int height) {
    if (height <= 0) {
        return top;
    }
    return QColor(channel(top.red(), bottom.red(), row, height), channel(top.green(), bottom.green(), row, height),
                  channel(top.blue(), bottom.blue(), row, height));
}

void TitleStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int rows = height();
    for (int row = 0; row < rows; ++row) {
        painter.fillRect(QRect(0, row, width(), 1), rowColour(m_top, m_bottom, row, rows));
    }
}

void TitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_pressPos = event->globalPosition().toPoint();
        m_dragOffset = m_pressPos - window()->frameGeometry().topLeft();
    }
}

void TitleStrip::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (m_leftDown) {
        // Started here rather than on the press, and only once the pointer has really travelled: under X11
        // the move mode takes the pointer from us, and a double-click with a shaky hand would be lost.
        if ((global - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_leftDown = false;
        QWindow* handle = window()->windowHandle();
        m_dragging = handle == nullptr || !handle->startSystemMove();
    }
    if (m_dragging) {
        window()->move(global - m_dragOffset);
    }
}

void TitleStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        m_dragging = false;
    } else if (event->button() == Qt::RightButton) {
        emit rightReleased(event->globalPosition().toPoint());
    }
}

void TitleStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

} // namespace phonarix::ui
