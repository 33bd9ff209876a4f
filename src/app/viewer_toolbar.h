#pragma once

#include "ui/widgets/bevel_panel.h"

namespace phonarix::ui {
class GradientButton;
}

namespace phonarix::app {

// The panel under a shown document, the FAQ or the CDA list: Назад, Печать and Выход on a grey face
// with a one-pixel sunken bevel just inside its edge. Esc, Alt+Left and Backspace press Назад, Ctrl+P Печать,
// except while a text field has the focus (a find bar's field keeps Esc to close the bar).
class ViewerToolbar : public ui::BevelPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerToolbar)
public:
    explicit ViewerToolbar(QWidget* parent);

    ui::GradientButton& backButton() { return *m_back; }
    ui::GradientButton& printButton() { return *m_print; }
    ui::GradientButton& exitButton() { return *m_exit; }

private:
    ui::GradientButton* m_back;
    ui::GradientButton* m_print;
    ui::GradientButton* m_exit;
};

} // namespace phonarix::app
