// The example job: starts the runtime in the home folder given and shows
// what the server does. Grows with every subsystem.
#include "base/apartment.h"

#include <cstdio>

int main(int argc, char** argv) {
    const char* home = argc > 1 ? argv[1] : ".";
    bau::Apartment::reset();
    std::printf("Bauserver-Beispiel in %s\n", home);
    return 0;
}
