// main() for the GUI test programs: a real QApplication (tests run under an X server) with the program's
// font substitutions, so widgets measure and paint as they do in the program.
#include "ui/services/fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

// Leak checking (asan-ubsan preset): the system libraries a Qt GUI loads keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    phonarix::ui::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
