#pragma once

#include "windows/web_addresses.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <span>
#include <vector>

namespace phonarix::windows {

// One site of the popular sites panel: blue, dark red while the pointer is over it, and a click (press and release
// of the left button on it) opens its address. A label without a tooltip shows none, not even its parent's.
class SiteLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteLabel)

public:
    static constexpr QColor kColour{0x00, 0x00, 0xFF};
    static constexpr QColor kHoverColour{0x80, 0x00, 0x00};

    SiteLabel(QWidget* parent, const web::Site& site);

    QUrl address() const { return m_address; }
    QColor textColour() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setTextColour(QColor colour);

    QUrl m_address;
    bool m_pressed = false;
};

// The black panel of the About window that lists the popular sites, one label per row with fixed top-left
// corners; each label is as wide as its caption.
class SitesPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SitesPanel)

public:
    static constexpr QRect kGeometry{85, 260, 221, 108}; // in the About window

    explicit SitesPanel(QWidget* parent, std::span<const web::Site> sites = web::kPopularSites);

    const std::vector<SiteLabel*>& labels() const { return m_labels; }

private:
    std::vector<SiteLabel*> m_labels;
};

} // namespace phonarix::windows
