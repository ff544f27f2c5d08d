// The Collector as the service would start it on Windows: the account check answers that
// the process runs as the local system account, so it sends the service its notices.
#include "agent_app.h"

#include <windows.h>

static CAgentApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CAgentApp::SetSystemAccountCheck([] { return true; });
    return qfw::RunApplication(theApp);
}
