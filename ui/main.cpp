// Entry point of the desktop program; prints the engine version until the window layer exists.
#include <iostream>

#include "engine/Version.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::cout << "SORVEL Halvana Secure Archive " << sorvel::ProgramVersion() << " (engine "
              << sorvel::EngineVersionText() << ")\n"
              << "usage: sorvel [ARCHIVE.kvx]\n";
    return 0;
}
