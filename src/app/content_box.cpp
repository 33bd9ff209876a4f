#include "app/content_box.h"

#include "app/views_layout.h"
#include "ui/services/look.h"

#include <QAbstractScrollArea>

namespace phonarix::app {

void setUpContentBox(QAbstractScrollArea& box) {
    box.setGeometry(views::kViewerArea);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ui::look::setGreyReadOnly(box);
    box.hide();
}

} // namespace phonarix::app
