#include "collector_sds.h"

#include "agent_app.h"
#include "net_info.h"

namespace qor {

uint32_t NetInfoEcho::RoundTrip(uint32_t address, uint32_t size, uint32_t timeoutMs) {
    return net_ ? net_->GetRoundTripTime(address, size, timeoutMs) : 0;
}

void AppSdsErrors::SendError(int32_t code, const char* text) {
    if (CAgentApp* app = CAgentApp::Get())
        app->SendError(code, text ? text : "");
}

CollectorSds::CollectorSds(StoreSdsDocument& doc, const CBehaviorManager& modules, CNetInfo* net,
                           const SdsOptions& options, const std::string& library)
    : doc_(doc), echo_(net), session_(modules, doc_, echo_, options, &errors_, library) {}

void CollectorSds::Apply(const SdsOptions& options) {
    if (session_.SetOptions(options))
        doc_.SetEnableResponseTime(options.enableResponseTime);
}

} // namespace qor
