// Requests, transfer headers, names and allowed-controllers values from arbitrary input:
// no overrun, and what is accepted keeps its bounds.
#include "allowed_controllers.h"
#include "remote_request.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t port = qor::GetControllerPort(text);
    if (port < 0 || port > 65535)
        __builtin_trap();
    qor::ClassifyCode(qor::GetCommandCode(text));
    qor::PlanChangeMode(text);
    for (const std::string& name : qor::SplitNames(qor::GetField(text, '^', 2)))
        if (qor::IsRemoteFileName(name, qor::FileKind::Module) &&
            (name.size() > 64 || name.find_first_of("\\/:") != std::string::npos))
            __builtin_trap();
    std::string name;
    uint32_t fileSize = 0;
    if (qor::ParseTransferHeader(text, &name, &fileSize) && fileSize > qor::kMaxTransferFile)
        __builtin_trap();
    int bad = 0;
    qor::AllowedControllers::Parse(text, &bad).Allows(0x0A000001u, {});
    qor::MemoryProfile profile;
    profile.WriteString("RemoteSettings", "LastRemote", text.c_str());
    qor::CheckControllerLock(profile, {"h", 1, "1.2.3.4"}, [](const qor::ControllerId& h) {
        return h.port > 0;
    });
    return 0;
}
