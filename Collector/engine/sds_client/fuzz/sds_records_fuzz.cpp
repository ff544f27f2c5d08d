// Socket event records as another process may write them: any header (an unterminated path,
// any length and flags) with any data bytes, through the text readers and the record
// handler of modules of both methods. The data sit in a buffer of exactly their size, so a
// read past them is caught.
#include "behavior_manager.h"
#include "sds_client.h"
#include "sds_test_modules.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

using namespace qor;

namespace {

// Answers from the input, so that the handler's branches on the document's state are met.
class FuzzDocument : public SdsDocument {
public:
    uint8_t answers = 0;
    void NotifyOnConnect(uint32_t, uint32_t, int32_t, const char* url) override { Touch(url); }
    void NotifyOnUrl(uint32_t, uint32_t, int32_t, const char* url) override { Touch(url); }
    void NotifyOnUpdate(uint32_t, uint32_t, int32_t, uint32_t, const char* exe) override {
        Touch(exe);
    }
    void NotifyOnComplete(uint32_t) override {}
    void NotifyOnReceive(uint32_t, uint32_t) override {}
    bool OnSDSSend(const TransactionKey&, uint32_t, int32_t) override { return answers & 1; }
    void SetSdsReceiveTick(const TransactionKey&, uint32_t) override {}
    void SetRoundTripTimes(const TransactionKey&, uint32_t, uint32_t, uint32_t) override {}
    void CountNetworkTime(const TransactionKey&, int32_t, uint32_t, uint32_t, int) override {}
    bool AddAndCheckTime(uint32_t, int32_t, int32_t, uint32_t, int, const char* label) override {
        Touch(label);
        return answers & 2;
    }
    bool GetHttpUrlFlag(const TransactionKey&) override { return answers & 4; }
    void SetSocketDataStatus(int32_t, int32_t) override {}
    void LastProcessAndThread(int32_t, uint32_t& pid, uint32_t& tid) override {
        pid = (answers & 8) ? 100 : 0;
        tid = 200;
    }
    int32_t TimingInterfaceActive(int32_t) override { return (answers & 16) ? 1 : 0; }

private:
    // Every text handed out must be terminated within its memory.
    static void Touch(const char* text) {
        if (text)
            (void)std::strlen(text);
    }
};

const char* const kPaths[] = {"C:\\APPS\\MONITOR.EXE", "C:\\APPS\\WEBAPP.EXE",
                              "C:\\APPS\\WEBURL.EXE", "C:\\PAIRED.EXE"};

struct Handler {
    Handler() : modules(host) {
        modules.ParseBehaviorModule(sdsmodules::kModules, "fuzz.dat");
        options.enableResponseTime = 1;
        options.secondProbeSize = 256;
        options.pingFrequency = 60;
        probes = std::make_unique<SdsProbes>(echo, doc, options, [this] { return tick; });
        handler = std::make_unique<SdsRecordHandler>(modules, doc, *probes, options,
                                                     [this] { return tick; });
    }
    sdsmodules::NoHost host;
    CBehaviorManager modules;
    FuzzDocument doc;
    sdsmodules::NoEcho echo;
    SdsOptions options;
    uint32_t tick = 0;
    std::unique_ptr<SdsProbes> probes;
    std::unique_ptr<SdsRecordHandler> handler;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Handler h;
    constexpr size_t kControl = 2;
    if (size < kControl + sizeof(sds::SdsMessageHeader))
        return 0;
    h.doc.answers = data[0];
    sds::SdsMessageHeader record;
    std::memcpy(&record, data + kControl, sizeof record);
    // Mostly a path of a module (still without a terminator when the input's byte says so).
    if (data[1] & 0x80) {
        const char* path = kPaths[data[1] & 3];
        std::memcpy(record.path, path, std::strlen(path) + ((data[1] & 0x40) ? 0 : 1));
    }
    const size_t n = size - kControl - sizeof record;
    // new char[0] is a valid pointer to no bytes: any read through it is caught.
    std::unique_ptr<char[]> bytes(new char[n]);
    std::memcpy(bytes.get(), data + kControl + sizeof record, n);
    const char* body = bytes.get();

    AppNameFromPath(body, n);
    AppNameFromPath(record.path, sizeof record.path);
    PathOf(record);
    FindModuleSlot(h.modules, std::string_view(body, n));
    ParseHttpRequest(body, n);
    GetContentLength(body, n);

    h.tick += record.tick & 0xFFFF;
    h.handler->Handle(record, body, n);
    return 0;
}
