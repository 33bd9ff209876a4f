#include "app/program.h"

int main(int argc, char** argv) {
    return phonarix::app::runProgram(argc, argv);
}
