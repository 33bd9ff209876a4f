#include "windows/sites_panel.h"

#include "ui/services/fonts.h"
#include "ui/widgets/accessible_widgets.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace phonarix::windows {

namespace {

// Top-left corners of the rows in the panel; further rows continue the spacing.
constexpr int kLabelX = 50;
constexpr int kRowSpacing = 25;

void makeBlack(QWidget& widget) {
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, Qt::black);
    widget.setPalette(colours);
    widget.setAutoFillBackground(true);
}

} // namespace

SiteLabel::SiteLabel(QWidget* parent, const web::Site& site)
    : QLabel(QString::fromUtf8(site.caption), parent), m_address(QString::fromUtf8(site.address)) {
    ui::markAsLink(*this, m_address);
    if (site.toolTip != nullptr) {
        setToolTip(QString::fromUtf8(site.toolTip));
    }
    setFont(ui::uiFont(QStringLiteral("Comic Sans MS"), 16, true));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    makeBlack(*this);
    setTextColour(kColour);
    adjustSize();
}

QColor SiteLabel::textColour() const {
    return palette().color(QPalette::WindowText);
}

void SiteLabel::setTextColour(QColor colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

bool SiteLabel::event(QEvent* event) {
    // Left unhandled, the request would travel up to the panel and show the panel's tooltip over this label.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void SiteLabel::enterEvent(QEnterEvent* event) {
    setTextColour(kHoverColour);
    QLabel::enterEvent(event);
}

void SiteLabel::leaveEvent(QEvent* event) {
    setTextColour(kColour);
    QLabel::leaveEvent(event);
}

void SiteLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

// Whatever the desktop answers, nothing is shown.
void SiteLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        QDesktopServices::openUrl(m_address);
    }
}

SitesPanel::SitesPanel(QWidget* parent, std::span<const web::Site> sites) : QWidget(parent) {
    setGeometry(kGeometry);
    setToolTip(QStringLiteral("Наиболее популярные русскоязычные сайты"));
    makeBlack(*this);
    int top = 0;
    for (const web::Site& site : sites) {
        auto* label = new SiteLabel(this, site);
        label->move(kLabelX, top);
        m_labels.push_back(label);
        top += kRowSpacing;
    }
}

} // namespace phonarix::windows
