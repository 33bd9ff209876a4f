// Test main for QTextDocument tests: a GUI application on the offscreen platform (fonts and images need one,
// a display is never needed).

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Documents need a GUI application for fonts and images, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
