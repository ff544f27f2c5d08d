// Registers the window message named on its command line and ends with its id as the exit
// code (0 when registration fails).
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 0;
    return int(RegisterWindowMessageA(argv[1]));
}
