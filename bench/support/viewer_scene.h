#pragma once

// The main window with its views, shown, in a work folder of its own: what the viewer benchmarks click through.
// One scene per program, made on first use and dropped by main() while the application still exists.

#include "app/document_printer.h"
#include "app/main_window.h"
#include "app/views.h"
#include "run_benchmarks.h"
#include "topic_button.h"
#include "ui/services/fonts.h"
#include "ui/widgets/gradient_button.h"
#include "work_folder.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QString>
#include <QTest>

#include <memory>

namespace phonarix::bench {

class ViewerScene {
public:
    ViewerScene() {
        if (!m_folder.isValid()) {
            qFatal("no work folder");
        }
        m_views = new app::Views(m_window, m_window.commands(), app::DocumentPrinter(QPrinterInfo()), {});
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window)) {
            qFatal("the main window was not shown");
        }
    }

    app::Views& views() { return *m_views; }
    ui::GradientButton& topic(const QString& caption) {
        ui::GradientButton* button = test::topicButton(*m_views, caption);
        if (button == nullptr) {
            qFatal("no such topic button");
        }
        return *button;
    }

private:
    test::WorkFolder m_folder;
    app::MainWindow m_window;
    app::Views* m_views = nullptr; // owned by the window
};

// The program's one scene of type T; main() resets it before the application goes.
template <class T> std::unique_ptr<T>& sceneSlot() {
    static std::unique_ptr<T> scene;
    return scene;
}

template <class T> T& scene() {
    std::unique_ptr<T>& slot = sceneSlot<T>();
    if (!slot) {
        slot = std::make_unique<T>();
    }
    return *slot;
}

// A viewer benchmark program's main(): the application (off screen when there is no display), the registered
// benchmarks, and the scene dropped while the application still exists.
template <class T> int runViewerBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    const int status = runBenchmarks(argc, argv);
    sceneSlot<T>().reset();
    return status;
}

} // namespace phonarix::bench
