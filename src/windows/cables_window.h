#pragma once

#include "ui/widgets/secondary_window.h"

#include <QString>

namespace phonarix::ui {
class BevelPanel;
class GradientButton;
} // namespace phonarix::ui

class QLabel;

namespace phonarix::windows {

// The small window in which the user picks a service cable. A choice posts the close request first and then
// reports the chosen document, so the owner starts loading it while this window is still on screen.
class CablesWindow : public ui::SecondaryWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CablesWindow)

public:
    static constexpr const char* kComModule = "cablcom.pxm";
    static constexpr const char* kUsbModule = "cablusb.pxm";

    explicit CablesWindow(QWidget* owner);
    ~CablesWindow() override;

    ui::BevelPanel& choicePanel() { return *m_choicePanel; }
    ui::BevelPanel& labelPanel() { return *m_labelPanel; }
    QLabel& label() { return *m_label; }
    ui::GradientButton& comButton() { return *m_com; }
    ui::GradientButton& usbButton() { return *m_usb; }

signals:
    void cableChosen(const QString& moduleName);

private:
    void choose(const QVariant& moduleName);

    ui::BevelPanel* m_choicePanel;
    ui::BevelPanel* m_labelPanel;
    QLabel* m_label;
    ui::GradientButton* m_com;
    ui::GradientButton* m_usb;
};

} // namespace phonarix::windows
