#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace phonarix::ui {

// An animated cursor read from a RIFF "ACON" file and shown over one or more top-level windows.
// Frames are swapped on a timer by the file's steps and rates; the timer runs only while the pointer is inside
// one of the attached windows, so with the pointer elsewhere nothing wakes. GUI thread only.
class AnimatedCursor : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimatedCursor)

public:
    // Steps shorter than this are stretched to it (some files ask for 60 frames a second).
    static constexpr int kMinStepMs = 33;
    static constexpr int kPreferredSize = 32;

    explicit AnimatedCursor(QObject* parent = nullptr);
    ~AnimatedCursor() override;

    // Reads the file (it may be deleted afterwards). An unreadable file returns false, changes nothing and
    // reports nothing: the attached windows keep the cursor they had.
    bool loadFile(const QString& path);
    // Same from bytes already in memory.
    bool loadData(const QByteArray& bytes);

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
    struct Step {
        QCursor cursor;
        int intervalMs = kMinStepMs;
    };

    void applyCursor();
    void advance();
    void updateTimer();

    QList<Step> m_steps;
    int m_step = 0;
    QList<QPointer<QWidget>> m_windows;
    QList<QWidget*> m_hovered; // attached windows the pointer is inside
    QTimer m_timer;
};

} // namespace phonarix::ui
