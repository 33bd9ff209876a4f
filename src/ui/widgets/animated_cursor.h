#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <span>

class QWidget;

namespace phonarix::ui {

// An animated cursor read from a RIFF "ACON" file and shown over one or more top-level windows.
// Each frame is taken at the screen's density: the file's image for an ordinary screen sets the cursor's size, and
// on a denser one the image nearest that size in device pixels is shown (scaled where no image fits exactly).
// Frames are swapped on a timer by the file's steps and rates; the timer runs only while the pointer is inside
// one of the attached windows, so with the pointer elsewhere nothing wakes. GUI thread only.
class AnimatedCursor : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimatedCursor)

public:
    // Steps shorter than this are stretched to it (some files ask for 60 frames a second).
    static constexpr int kMinStepMs = 33;
    static constexpr int kPreferredSize = 32;
    // Above any real cursor (ours is 170 KB with its high-density frames, large themes' reach 3 MB); a larger
    // file is not read.
    static constexpr std::uint64_t kMaxFileSize = 8u << 20;

    struct Step {
        QCursor cursor;
        int intervalMs = kMinStepMs;
    };
    // A decoded cursor; copies share their frames, so one decode serves every window. Empty: nothing loaded.
    using Animation = QList<Step>;

    explicit AnimatedCursor(QObject* parent = nullptr);
    ~AnimatedCursor() override;

    // Reads the file (it may be deleted afterwards): only a regular file at the path itself, never a link, at most
    // kMaxFileSize bytes, opened without waiting. An unreadable file returns false, changes nothing and reports
    // nothing: the attached windows keep the cursor they had.
    bool loadFile(const QString& path);
    // Same from bytes already in memory.
    bool loadData(const QByteArray& bytes);
    // Same from an animation already decoded (by another cursor's load).
    bool setAnimation(const Animation& animation);
    const Animation& animation() const { return m_steps; }
    // A cursor of its own for `window`, showing `animation` over it; null when the animation is empty.
    static std::unique_ptr<AnimatedCursor> attachedTo(QWidget* window, const Animation& animation);

    // Shows the cursor over `window` (a top-level widget) from now on; several windows may be attached.
    void attach(QWidget* window);

    bool isLoaded() const { return !m_steps.isEmpty(); }
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    int currentStep() const { return m_step; }
    int stepIntervalMs(int step) const { return m_steps.at(step).intervalMs; }
    QCursor cursorAt(int step) const { return m_steps.at(step).cursor; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Animation decode(std::span<const std::uint8_t> bytes);

    void applyCursor();
    void advance();
    void updateTimer();

    Animation m_steps;
    int m_step = 0;
    QList<QPointer<QWidget>> m_windows;
    QList<QWidget*> m_hovered; // attached windows the pointer is inside
    QTimer m_timer;
};

} // namespace phonarix::ui
