#include "ui/widgets/animated_cursor.h"

#include "ani/ani_file.h"

#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace phonarix::ui {

namespace {

std::optional<QCursor> decodeFrame(const std::vector<std::uint8_t>& iconFile) {
    const auto image = ani::pickIconImage(iconFile, AnimatedCursor::kPreferredSize);
    if (!image) {
        return std::nullopt;
    }
    const QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(image->file.data()),
                                            static_cast<int>(image->file.size()), image->png ? "PNG" : "ICO");
    if (decoded.isNull()) {
        return std::nullopt;
    }
    return QCursor(QPixmap::fromImage(decoded), std::min(image->hotspotX, decoded.width() - 1),
                   std::min(image->hotspotY, decoded.height() - 1));
}

} // namespace

AnimatedCursor::AnimatedCursor(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedCursor::advance);
}

AnimatedCursor::~AnimatedCursor() {
    for (const auto& window : std::as_const(m_windows)) {
        if (window) {
            window->removeEventFilter(this);
        }
    }
}

bool AnimatedCursor::loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return loadData(file.readAll());
}

bool AnimatedCursor::loadData(const QByteArray& bytes) {
    const auto parsed = ani::readAniCursor(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!parsed) {
        return false;
    }
    std::vector<QCursor> frames;
    for (const auto& frame : parsed->frames) {
        auto cursor = decodeFrame(frame);
        if (!cursor) {
            return false;
        }
        frames.push_back(*cursor);
    }
    QList<Step> steps;
    for (std::size_t i = 0; i < parsed->sequence.size(); ++i) {
        // Jiffies are 1/60 s; an hour is plenty for any one step.
        const int ms = static_cast<int>(std::min<std::uint32_t>(parsed->rates[i], 60 * 3600)) * 1000 / 60;
        steps.append({frames[parsed->sequence[i]], std::max(ms, kMinStepMs)});
    }
    m_steps = steps;
    m_step = 0;
    applyCursor();
    updateTimer();
    return true;
}

void AnimatedCursor::attach(QWidget* window) {
    if (window == nullptr || m_windows.contains(window)) {
        return;
    }
    m_windows.append(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_hovered.removeAll(window);
        updateTimer();
    });
    if (window->isVisible() && window->underMouse()) {
        m_hovered.append(window);
    }
    applyCursor();
    updateTimer();
}

bool AnimatedCursor::eventFilter(QObject* watched, QEvent* event) {
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
        if (!m_hovered.contains(window)) {
            m_hovered.append(window);
        }
        updateTimer();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        m_hovered.removeAll(window);
        updateTimer();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AnimatedCursor::applyCursor() {
    if (m_steps.isEmpty()) {
        return;
    }
    const QCursor& cursor = m_steps.at(m_step).cursor;
    for (const auto& window : std::as_const(m_windows)) {
        if (window) {
            window->setCursor(cursor);
        }
    }
}

void AnimatedCursor::advance() {
    m_step = (m_step + 1) % static_cast<int>(m_steps.size());
    applyCursor();
    updateTimer();
}

void AnimatedCursor::updateTimer() {
    const bool wanted = m_steps.size() > 1 && !m_hovered.isEmpty();
    if (!wanted) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_timer.start(m_steps.at(m_step).intervalMs);
    }
}

} // namespace phonarix::ui
