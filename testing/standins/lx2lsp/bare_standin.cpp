// A library of the right name without any of the entry points the front end looks for.
extern "C" __declspec(dllexport) int StandinBare() {
    return 0;
}
