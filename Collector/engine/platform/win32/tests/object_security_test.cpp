// The access lists that the Collector's named objects and files carry as the system stores
// them: made by us, or made first by someone else with another list.
#include "agent_log.h"
#include "agent_log_control.h"
#include "citrix_count.h"
#include "object_security.h"
#include "shared_block.h"
#include "stored_acl.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using qor_test::IsRestrictedDacl;
using qor_test::IsRestrictedFileDacl;
using qor_test::StoredDacl;
using qor_test::StoredFileDacl;

namespace {

// Security attributes whose access list lets everyone do everything, as a careless
// program that got there first might give.
class OpenToEveryone {
public:
    OpenToEveryone() {
        ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                             &sd_, nullptr);
        sa_.nLength = sizeof sa_;
        sa_.lpSecurityDescriptor = sd_;
    }
    ~OpenToEveryone() { LocalFree(sd_); }
    SECURITY_ATTRIBUTES* get() { return &sa_; }

private:
    PSECURITY_DESCRIPTOR sd_ = nullptr;
    SECURITY_ATTRIBUTES sa_{};
};

std::string Scratch(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

TEST(ObjectSecurity, ChannelObjectsThatExistedGetTheRestrictedList) {
    OpenToEveryone open;
    struct Case {
        const char* what;
        HANDLE first;
        HANDLE (*create)();
    } cases[] = {
        {"event", CreateEventA(open.get(), FALSE, FALSE, "QorSecTestEvent"),
         [] { return qor::CreateChannelEvent("QorSecTestEvent"); }},
        {"mutex", CreateMutexA(open.get(), FALSE, "QorSecTestMutex"),
         [] { return qor::CreateChannelMutex("QorSecTestMutex"); }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.first, nullptr) << c.what;
        ASSERT_FALSE(IsRestrictedDacl(StoredDacl(c.first))) << c.what << StoredDacl(c.first);
        HANDLE ours = c.create();
        ASSERT_NE(ours, nullptr) << c.what;
        EXPECT_TRUE(IsRestrictedDacl(StoredDacl(ours))) << c.what << ": " << StoredDacl(ours);
        // The other creator's handle sees the same object.
        EXPECT_TRUE(IsRestrictedDacl(StoredDacl(c.first))) << c.what;
        CloseHandle(ours);
        CloseHandle(c.first);
    }
    // A writer opening the mutex leaves its list as it is.
    HANDLE first = CreateMutexA(open.get(), FALSE, "QorSecTestWriterMutex");
    HANDLE writer = qor::OpenWriterMutex("QorSecTestWriterMutex");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(StoredDacl(writer), StoredDacl(first));
    CloseHandle(writer);
    CloseHandle(first);
}

TEST(ObjectSecurity, SharedMemoryThatExistedGetsTheRestrictedList) {
    OpenToEveryone open;
    HANDLE first = CreateFileMappingA(INVALID_HANDLE_VALUE, open.get(), PAGE_READWRITE, 0,
                                      qor::kSharedMemoryMappingSize, "QorSecTestMapping");
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(IsRestrictedDacl(StoredDacl(first)));
    ASSERT_EQ(qor::CreateSharedMemory("QorSecTestMapping"), 0u);
    EXPECT_TRUE(IsRestrictedDacl(StoredDacl(first))) << StoredDacl(first);
    qor::ReleaseSharedMemory();
    CloseHandle(first);

    ASSERT_EQ(qor::CreateSharedMemory("QorSecTestFreshMapping"), 0u);
    HANDLE fresh = OpenFileMappingA(READ_CONTROL, FALSE, "QorSecTestFreshMapping");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(IsRestrictedDacl(StoredDacl(fresh))) << StoredDacl(fresh);
    CloseHandle(fresh);
    qor::ReleaseSharedMemory();
}

TEST(ObjectSecurity, AgentLogMadeAgainAfterARollIsRestricted) {
    const std::string dir = Scratch("qorsec_log");
    qor::ResetAppLog();
    qor::AgentLog().traceLevel = 1;
    qor::AgentLog().areaMask = 0xFFFFFFFF;
    qor::AgentLog().sizeLimitKb = 1;
    ASSERT_TRUE(qor::SetAgentLogFolder(dir.c_str()));
    const std::string log = dir + "\\QorAgent.log";
    const std::string rolled = dir + "\\QorAgent1.log";
    for (int i = 0; i < 100 && !fs::exists(rolled); ++i)
        LogMsg(LOG_ERROR, AREA_ALWAYS, "line %d of a log that grows past its limit", i);
    ASSERT_TRUE(fs::exists(rolled));
    LogMsg(LOG_ERROR, AREA_ALWAYS, "the first line after the roll");
    EXPECT_TRUE(IsRestrictedFileDacl(StoredFileDacl(log))) << StoredFileDacl(log);
    qor::ResetAppLog();
    qor::AgentLog().sizeLimitKb = 0;
}

TEST(ObjectSecurity, CitrixUserCountFileAndFoldersAreRestricted) {
    const std::string dir = Scratch("qorsec_files");
    qor::CitrixUserCount count(dir + "\\CitrixUsers");
    ASSERT_EQ(count.Increment(10), qor::CitrixUserCount::Start::Counted);
    EXPECT_TRUE(IsRestrictedFileDacl(StoredFileDacl(count.Path()))) << StoredFileDacl(count.Path());

    const std::string folder = dir + "\\history";
    ASSERT_TRUE(qor::CreateSharedFolder(folder.c_str()));
    EXPECT_TRUE(IsRestrictedFileDacl(StoredFileDacl(folder))) << StoredFileDacl(folder);
    // A file made without the list does not pass (what the check tells apart).
    const std::string plain = dir + "\\plain.log";
    CloseHandle(CreateFileA(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(IsRestrictedFileDacl(StoredFileDacl(plain))) << StoredFileDacl(plain);
    const std::string made = dir + "\\made.log";
    ASSERT_TRUE(qor::CreateSharedFile(made.c_str()));
    EXPECT_TRUE(IsRestrictedFileDacl(StoredFileDacl(made))) << StoredFileDacl(made);
}

} // namespace
