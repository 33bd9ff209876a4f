// main() for the GUI test programs: a real QApplication (tests run under an X server) with the program's
// font substitutions and accessible objects, so widgets measure, paint and read as they do in the program.
#include "ui/services/fonts.h"
#include "ui/widgets/accessible_widgets.h"

#include <QApplication>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>

// Leak checking (asan-ubsan preset): the system libraries a Qt GUI loads keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}

namespace {

// Mesa's software renderer keeps a few allocations to the end and is unloaded when the display closes, after
// which the leak report cannot name it and its suppression above cannot match. Pinning it keeps it named.
void pinMesaDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* path = info->dlpi_name;
            if (path != nullptr &&
                (std::strstr(path, "_dri.so") != nullptr || std::strstr(path, "libLLVM") != nullptr)) {
                dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    phonarix::ui::installFontSubstitutions();
    phonarix::ui::installAccessibility();
    const int result = RUN_ALL_TESTS();
    pinMesaDrivers();
    return result;
}
