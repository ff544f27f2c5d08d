// QorSvc.exe: a console command when the first argument is a command word, else the
// service itself.
#include "svc_commands.h"
#include "svc_process.h"

int main(int argc, char** argv) {
    qsvc::Command command = qsvc::ParseCommand(argc > 1 ? argv[1] : nullptr);
    if (command == qsvc::Command::RunService)
        return RunAsService(argc, argv);
    return RunCommand(command, argc, argv);
}
