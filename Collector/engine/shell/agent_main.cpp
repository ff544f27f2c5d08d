// The Collector's program: one application object, its stages and its loop.
#include "agent_app.h"

#include <windows.h>

static CAgentApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qfw::RunApplication(theApp);
}
