#include "ui/widgets/animated_cursor.h"

#include "ani/ani_file.h"
#include "modules/file_read.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace phonarix::ui {

namespace {

QImage decodeImage(const ani::IconImage& image) {
    return QImage::fromData(reinterpret_cast<const uchar*>(image.file.data()), static_cast<int>(image.file.size()),
                            image.png ? "PNG" : "ICO");
}

// The frame as the screen shows it: the image meant for an ordinary screen sets the cursor's size; on a denser
// screen (`ratio` device pixels to each of the program's) the frame's image nearest that size times the ratio is
// taken, scaled smoothly to it where the file has no image of exactly that size. The X server gets the cursor in
// its own pixels, so the pixmap keeps a ratio of 1 and the hotspot is in device pixels too.
std::optional<QCursor> decodeFrame(const std::vector<std::uint8_t>& iconFile, qreal ratio) {
    auto image = ani::pickIconImage(iconFile, AnimatedCursor::kPreferredSize);
    if (!image) {
        return std::nullopt;
    }
    QImage decoded = decodeImage(*image);
    if (decoded.isNull()) {
        return std::nullopt;
    }
    QPoint hotspot(image->hotspotX, image->hotspotY);
    if (ratio > 1.0) {
        const int wanted = static_cast<int>(std::lround(decoded.width() * ratio));
        auto dense = ani::pickIconImage(iconFile, wanted);
        QImage denseImage = dense ? decodeImage(*dense) : QImage();
        if (denseImage.isNull()) {
            denseImage = decoded;
            dense = image;
        }
        const double scale = static_cast<double>(wanted) / denseImage.width();
        if (denseImage.width() != wanted) {
            denseImage = denseImage.scaled(wanted, static_cast<int>(std::lround(denseImage.height() * scale)),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        hotspot = QPoint(static_cast<int>(std::lround(dense->hotspotX * scale)),
                         static_cast<int>(std::lround(dense->hotspotY * scale)));
        decoded = denseImage;
    }
    return QCursor(QPixmap::fromImage(decoded), std::min(hotspot.x(), decoded.width() - 1),
                   std::min(hotspot.y(), decoded.height() - 1));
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
    const QByteArray name = QFile::encodeName(path);
    const modules::FileBytes read = modules::readRegularFile(std::filesystem::path(name.toStdString()),
                                                             {.maxSize = kMaxFileSize, .followLinks = false});
    if (read.status != modules::ReadStatus::Ok) {
        return false;
    }
    return setAnimation(decode(read.bytes));
}

bool AnimatedCursor::loadData(const QByteArray& bytes) {
    return setAnimation(decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()))));
}

bool AnimatedCursor::setAnimation(const Animation& animation) {
    if (animation.isEmpty()) {
        return false;
    }
    m_steps = animation;
    m_step = 0;
    applyCursor();
    updateTimer();
    return true;
}

std::unique_ptr<AnimatedCursor> AnimatedCursor::attachedTo(QWidget* window, const Animation& animation) {
    auto cursor = std::make_unique<AnimatedCursor>();
    if (!cursor->setAnimation(animation)) {
        return nullptr;
    }
    cursor->attach(window);
    return cursor;
}

AnimatedCursor::Animation AnimatedCursor::decode(std::span<const std::uint8_t> bytes) {
    const auto parsed = ani::readAniCursor(bytes);
    if (!parsed) {
        return {};
    }
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    std::vector<QCursor> frames;
    for (const auto& frame : parsed->frames) {
        auto cursor = decodeFrame(frame, ratio);
        if (!cursor) {
            return {};
        }
        frames.push_back(*cursor);
    }
    Animation steps;
    for (std::size_t i = 0; i < parsed->sequence.size(); ++i) {
        // Jiffies are 1/60 s; an hour is plenty for any one step.
        const int ms = static_cast<int>(std::min<std::uint32_t>(parsed->rates[i], 60 * 3600)) * 1000 / 60;
        steps.append({frames[parsed->sequence[i]], std::max(ms, kMinStepMs)});
    }
    return steps;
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
