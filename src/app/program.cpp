#include "app/program.h"

#include "app/cursor_file.h"
#include "app/first_paint_probe.h"
#include "app/main_window.h"
#include "app/reference_windows.h"
#include "app/single_instance.h"
#include "app/views.h"
#include "app/window_commands.h"
#include "resource_paths.h"
#include "ui/widgets/animated_cursor.h"
#include "ui/services/fonts.h"
#include "ui/threading/gui_handoff.h"
#include "ui/services/message_box.h"

#include <QApplication>
#include <QFile>

namespace phonarix::app {

Program::Program(QStringList arguments) : m_arguments(std::move(arguments)) {}

Program::~Program() {
    // Workers may still hold outcomes for our windows: refuse them before the windows go.
    ui::handoff::shutdown();
}

bool Program::isCreditsRequest(const QStringList& arguments) {
    if (arguments.size() < 2)
        return false;
    QString first = arguments.at(1);
    if (first.size() >= 2 && first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')))
        first = first.mid(1, first.size() - 2);
    return first == QLatin1String(kCreditsWord);
}

bool Program::start() {
    m_printer = QPrinterInfo::defaultPrinter();

    if (isCreditsRequest(m_arguments)) {
        ui::showMessage(QStringLiteral("Debug Info"), QStringLiteral("Maked by Tarmond."));
        return false;
    }

    ui::installFontSubstitutions();
    m_window = std::make_unique<MainWindow>();
    m_window->centreOnScreen();
    m_views = new Views(*m_window, DocumentPrinter(m_printer));
    createReferenceWindows(*m_window, *m_views);

    m_instance = std::make_unique<SingleInstance>();
    m_instance->registerInstance(m_arguments.join(QLatin1Char(' ')));

    QObject::connect(&m_window->commands(), &WindowCommands::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    FirstPaintProbe::installIfRequested(m_window.get());
    m_window->show();
    installCursor();
    return true;
}

void Program::installCursor() {
    CursorFile file(QString::fromLatin1(kCursorFile));
    QFile source(resources::cursorPath());
    if (source.open(QIODevice::ReadOnly))
        file.write(source.readAll());
    m_cursor = std::make_unique<ui::AnimatedCursor>();
    if (m_cursor->loadFile(file.path()))
        m_cursor->attach(m_window.get());
    m_window->secondaryWindows().initAll(file.path());
    file.remove();
}

int runProgram(int argc, char** argv) {
    // Positions, masks and the move mode need X11; under Wayland, XWayland serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(true);
    Program program(QApplication::arguments());
    if (!program.start())
        return 0;
    QApplication::exec();
    return 0;
}

} // namespace phonarix::app
