#include "injectors.h"

#include "agent_log.h"
#include "notification_copy.h"
#include "text_copy.h"

#include <cstring>

namespace qor {

void NotifyOnUpdate(NotificationWriter& w, uint32_t pid, uint32_t tid, int32_t index,
                    uint32_t server_address, const char* exe) {
    w.Send(QOR_CUSTOM_UPDATE, kCollectorWriterBoundMs, [&](SharedMemory& m) {
        m.Notification.Pid = pid;
        m.Notification.Tid = tid;
        m.Notification.EntryIndex = index;
        CopyBounded(m.Notification.Exe, exe, 31);
        if (index >= 0 && index < kMaxApplications) {
            ApplicationEntry& a = m.Applications[index];
            a.LastPid = pid;
            a.LastTid = tid;
            a.ServerAddress = server_address;
        }
    });
}

namespace {

void SendUrl(NotificationWriter& w, uint32_t code, uint32_t pid, uint32_t tid, int32_t index,
             const char* url) {
    if (!url || !*url || !w.view())
        return;
    char cut[260];
    CopyBounded(cut, url, 259);
    auto r = w.Send(code, kCollectorWriterBoundMs, [&](SharedMemory& m) {
        m.Notification.Pid = pid;
        m.Notification.Tid = tid;
        CopyBounded(m.Notification.Title, cut, 259);
        CopyBounded(m.Notification.Url, cut, 259);
        const int32_t i = ValidEntryIndex(index, kMaxApplications);
        if (i >= 0)
            CopyBounded(m.Applications[i].ModuleUrl, cut, 259);
    });
    if (r == NotificationWriter::Result::NoChannel)
        return;
    // The log reads the fields again: they may already belong to the next notification,
    // which is fine for a trace line.
    const SharedMemory& m = *w.view();
    const int32_t i = ValidEntryIndex(index, kMaxApplications);
    char module_url[262] = "";
    char app_name[22] = "";
    int sds = 0;
    if (i >= 0) {
        CopyBounded(module_url, m.Applications[i].ModuleUrl, 260);
        CopyBounded(app_name, m.Applications[i].AppName, 20);
        sds = m.Applications[i].SdsStatus;
    }
    if (code == QOR_CUSTOM_CONNECT)
        LogMsg(LOG_PATH, AREA_ALWAYS,
               "NotifyOnConnect() pid=%d tid=%d Index=%d  Appid=%d SDSStatus=%d chUrl(res)=%s "
               "chUrl(mod)=%s AppName=%s",
               static_cast<int>(pid), static_cast<int>(tid),
               static_cast<int>(index), static_cast<int>(m.Notification.ApplicationType), sds, cut, module_url, app_name);
    else
        LogMsg(LOG_PATH, AREA_SDS_API, "SDS %s pid=%d tid=%d Url=%s", "NotifyOnUrl",
               static_cast<int>(pid), static_cast<int>(tid), cut);
}

} // namespace

void NotifyOnConnect(NotificationWriter& w, uint32_t pid, uint32_t tid, int32_t index,
                     const char* url) {
    SendUrl(w, QOR_CUSTOM_CONNECT, pid, tid, index, url);
}

void NotifyOnUrl(NotificationWriter& w, uint32_t pid, uint32_t tid, int32_t index,
                 const char* url) {
    SendUrl(w, QOR_HTTP_URL, pid, tid, index, url);
}

void NotifyOnComplete(NotificationWriter& w, uint32_t pid) {
    w.Send(QOR_CUSTOM_COMPLETE, kCollectorWriterBoundMs,
           [&](SharedMemory& m) { m.Notification.Pid = pid; });
}

void NotifyOnReceive(NotificationWriter& w, uint32_t pid, uint32_t tid) {
    w.Send(QOR_CUSTOM_RECV, kCollectorWriterBoundMs, [&](SharedMemory& m) {
        m.Notification.Pid = pid;
        m.Notification.Tid = tid;
    });
}

} // namespace qor
