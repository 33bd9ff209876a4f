#include "app/reference_windows.h"

#include "app/main_window.h"
#include "app/views.h"
#include "windows/cables_window.h"
#include "windows/cda_panel.h"
#include "windows/links_window.h"

namespace phonarix::app {

namespace {

void registerWindow(MainWindow& window, SecondaryWindow which, ui::SecondaryWindow* secondary) {
    window.secondaryWindows().add(which, {[secondary](const QVariant& value) { secondary->open(value); },
                                          [secondary](const QString& cursorFile) { secondary->init(cursorFile); }});
}

} // namespace

ReferenceWindows createReferenceWindows(MainWindow& window, Views& views) {
    const ReferenceWindows created{new windows::CablesWindow(&window), new windows::LinksWindow(&window),
                                   new windows::CdaPanel(&window)};
    registerWindow(window, SecondaryWindow::Cables, created.cables);
    registerWindow(window, SecondaryWindow::Links, created.links);
    QObject::connect(created.cables, &windows::CablesWindow::cableChosen, &views, &Views::topicRequest);
    views.setCdaPanel([panel = created.cda](const QVariant& flag) { panel->showFlag(flag); });
    return created;
}

} // namespace phonarix::app
