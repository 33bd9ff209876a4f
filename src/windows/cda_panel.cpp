#include "windows/cda_panel.h"

#include "modules/module_loader.h"
#include "ui/services/builtin_texts.h"
#include "ui/services/look.h"
#include "ui/widgets/accessible_widgets.h"
#include "ui/widgets/command_value.h"
#include "ui/widgets/table_view.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

namespace phonarix::windows {

namespace {

using Ring = ui::BevelPanel::Ring;

constexpr QRect kPanel{0, 30, 750, 476}; // in the main window
constexpr QRect kNotesHeading{245, 5, 223, 33};
constexpr QRect kNotesBox{3, 40, 744, 135};
constexpr QRect kLangpacksHeading{3, 180, 261, 33};
constexpr QRect kCdaHeading{388, 180, 329, 33};
constexpr QRect kLangpacksBox{3, 213, 229, 260};
constexpr QRect kCdaTable{328, 213, 419, 260};
constexpr int kTabStopChars = 8; // an edit box's tab stops: every eight average characters

QLabel* heading(QWidget* parent, const QRect& geometry, const char* text) {
    QLabel* label = ui::look::heading(parent, QString::fromUtf8(text));
    label->setGeometry(geometry);
    return label;
}

QPlainTextEdit* textBox(QWidget* parent, const QRect& geometry, const QString& resource) {
    auto* box = new QPlainTextEdit(parent);
    box->setGeometry(geometry);
    box->setReadOnly(true);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFont font = ui::look::standardFont();
    box->setFont(font);
    box->setTabStopDistance(QFontMetrics(font).averageCharWidth() * kTabStopChars);
    ui::look::setGreyReadOnly(*box);
    QPalette colours = box->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(colours);
    box->setPlainText(ui::builtinText(resource));
    return box;
}

} // namespace

CdaPanel::CdaPanel(QWidget* mainWindow)
    : ui::BevelPanel(mainWindow, kPanel, ui::look::kWindowGrey, {Ring::Margin, Ring::Sunken}),
      m_notesHeading(heading(this, kNotesHeading, "Общие сведения:")),
      m_notes(textBox(this, kNotesBox, QStringLiteral("str9_notes.txt"))),
      m_langpacksHeading(heading(this, kLangpacksHeading, "Языковые пакеты:")),
      m_cdaHeading(heading(this, kCdaHeading, "Примерный список CDA:")),
      m_langpacks(textBox(this, kLangpacksBox, QStringLiteral("str8_langpacks.txt"))),
      m_table(new ui::TableView(
          this, kCdaTable, ui::builtinText(QStringLiteral("str7_cda_columns.txt")),
          {true, ui::TableView::Settings::Selection::WholeRow, ui::TableView::Settings::Frame::ThinFlat})),
      m_module(*m_table, std::string(modules::kCdaPath), this) {
    ui::nameAfter(*m_notes, *m_notesHeading);
    ui::nameAfter(*m_langpacks, *m_langpacksHeading);
    ui::nameAfter(*m_table, *m_cdaHeading);
    hide();
}

CdaPanel::~CdaPanel() = default;

void CdaPanel::showFlag(const QVariant& flag) {
    m_module.reload();
    setVisible(!ui::isIntegerZero(flag));
}

} // namespace phonarix::windows
