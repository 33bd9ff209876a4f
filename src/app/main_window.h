#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace phonarix::ui {
class GradientButton;
class TitleStrip;
} // namespace phonarix::ui

namespace phonarix::app {

class WindowCommands;
class WindowMenu;

// The skinned, borderless main window: skin, outline, title strips and caption buttons, and the window
// commands they run. The program puts the views and the other windows on it.
class MainWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Centres the window on the full screen (negative coordinates allowed on a small screen).
    void centreOnScreen();

    WindowCommands& commands() { return *m_commands; }
    WindowMenu& windowMenu();
    ui::TitleStrip& upperStrip() { return *m_upperStrip; }
    ui::TitleStrip& lowerStrip() { return *m_lowerStrip; }
    ui::GradientButton& trayButton() { return *m_trayButton; }
    ui::GradientButton& minimiseButton() { return *m_minimiseButton; }
    ui::GradientButton& closeButton() { return *m_closeButton; }
    QColor jointColour() const { return m_joint; }

    // Opens the window menu at a global position (a right release on a title strip does this).
    void showWindowMenu(const QPoint& globalPos);
    // Where Alt+Space opens the window menu: under the title strips, at their left end.
    QPoint windowMenuKeyPosition() const;

signals:
    // «Поиск…» was chosen in the window menu.
    void searchRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildStrips();
    void buildCaptionButtons();
    void setJointColour(const QColor& joint);
    // Takes the skin and outline drawn for the screen's device pixel ratio, when that is not the one it has.
    void fitSkinToScreen();

    QImage m_skin; // in the backing store's format: each paint is a plain copy
    qreal m_skinRatio = 0;
    QRegion m_screenOutline; // the outline in the screen's pixels, set on the native window; empty: a widget mask
    QColor m_joint;
    ui::TitleStrip* m_upperStrip = nullptr;
    ui::TitleStrip* m_lowerStrip = nullptr;
    ui::GradientButton* m_trayButton = nullptr;
    ui::GradientButton* m_minimiseButton = nullptr;
    ui::GradientButton* m_closeButton = nullptr;
    WindowCommands* m_commands = nullptr;
    WindowMenu* m_menu = nullptr;
};

} // namespace phonarix::app
