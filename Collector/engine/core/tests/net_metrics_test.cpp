#include "net_metrics.h"
#include "server_name_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qor;

namespace {

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

TEST(EchoSize, ClampedToWhatTheLibraryAccepts) {
    const struct {
        uint32_t in, out;
    } cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {1024, 1024}, {65500, 65500}, {65501, 65500}, {0xFFFFFFFFu, 65500}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampEchoSize(c.in), c.out) << c.in;
    EXPECT_EQ(EchoReplyBufferSize(1024), 2144u);
    EXPECT_EQ(EchoReplyBufferSize(65500), 131096u);
}

TEST(EchoSize, PayloadIsLettersAndOneZero) {
    for (uint32_t n : {1u, 2u, 5u, 1024u}) {
        std::vector<char> buf(n + 2, 'x');
        FillEchoPayload(buf.data(), n);
        EXPECT_EQ(std::string(buf.data()), std::string(n - 1, 'E')) << n;
        EXPECT_EQ(buf[n - 1], '\0');
        EXPECT_EQ(buf[n], 'x') << "wrote past the payload";
    }
}

TEST(EchoIndex, TimeoutAndZeroReplies) {
    const struct {
        uint32_t replies, rtt, ms;
    } cases[] = {{0, 0, 6000}, {0, 17, 6000}, {1, 0, 1}, {1, 1, 1}, {1, 250, 250}, {3, 9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(IndexEchoMs(c.replies, c.rtt), c.ms) << c.replies << " " << c.rtt;
}

TEST(EchoIndex, ScheduleMeasuresEveryThresholdStarts) {
    const struct {
        uint32_t threshold;
        const char* pattern; // M measures, K returns the kept value
    } cases[] = {
        {1, "MMMMM"},
        {2, "MKMKMK"},
        {3, "MKKMKKM"},
        {0, "MMMM"},
    };
    for (const auto& c : cases) {
        IndexSchedule s;
        std::string got;
        float value = 10.0f;
        for (size_t i = 0; i < std::strlen(c.pattern); ++i) {
            if (s.StartTransaction(c.threshold)) {
                got += 'M';
                s.Measured(value);
                value += 1.0f;
            } else {
                got += 'K';
                EXPECT_EQ(s.LastIndex(), value - 1.0f);
            }
        }
        EXPECT_EQ(got, c.pattern) << "threshold " << c.threshold;
    }
}

TEST(Address, PrintedFirstByteFirst) {
    char t[20];
    FormatDottedAddress(Address(10, 1, 2, 254), t, sizeof t);
    EXPECT_STREQ(t, "10.1.2.254");
    FormatDottedAddress(Address(255, 255, 255, 255), t, sizeof t);
    EXPECT_STREQ(t, "255.255.255.255");
    FormatDottedAddress(Address(127, 0, 0, 1), t, 5);
    EXPECT_STREQ(t, "127.");
}

TEST(ServerNames, FindStoreAndCount) {
    ServerNameCache cache;
    char t[260] = "unchanged";
    EXPECT_EQ(cache.Find(Address(10, 0, 0, 1), t, sizeof t), ServerNameCache::Lookup::Absent);
    EXPECT_STREQ(t, "unchanged");

    cache.Store(Address(10, 0, 0, 1), "alpha.example");
    cache.Store(Address(10, 0, 0, 2), "");
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Find(Address(10, 0, 0, 1), t, sizeof t), ServerNameCache::Lookup::Found);
    EXPECT_STREQ(t, "alpha.example");
    std::strcpy(t, "kept");
    EXPECT_EQ(cache.Find(Address(10, 0, 0, 2), t, sizeof t), ServerNameCache::Lookup::NoName);
    EXPECT_STREQ(t, "kept");

    cache.Store(Address(10, 0, 0, 1), "beta.example");
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Find(Address(10, 0, 0, 1), t, sizeof t), ServerNameCache::Lookup::Found);
    EXPECT_STREQ(t, "beta.example");
}

TEST(ServerNames, SameBucketAddressesStayApartAndSurviveBlockGrowth) {
    ServerNameCache cache;
    // Addresses 16 * 17 apart share a bucket; 25 of them need three blocks of ten.
    std::vector<uint32_t> addrs;
    for (uint32_t i = 0; i < 25; ++i)
        addrs.push_back(5 + i * 16 * 17);
    for (uint32_t a : addrs)
        EXPECT_EQ(ServerNameCache::BucketOf(a), ServerNameCache::BucketOf(addrs[0]));
    for (size_t i = 0; i < addrs.size(); ++i)
        cache.Store(addrs[i], ("host" + std::to_string(i)).c_str());
    EXPECT_EQ(cache.Count(), 25u);
    for (size_t i = 0; i < addrs.size(); ++i) {
        char t[260] = "";
        ASSERT_EQ(cache.Find(addrs[i], t, sizeof t), ServerNameCache::Lookup::Found) << i;
        EXPECT_EQ(std::string(t), "host" + std::to_string(i));
    }
    EXPECT_EQ(ServerNameCache::BucketOf(16), 1u);
    EXPECT_EQ(ServerNameCache::BucketOf(15), 0u);
    EXPECT_EQ(ServerNameCache::BucketOf(16 * 17), 0u);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    char t[8];
    EXPECT_EQ(cache.Find(addrs[3], t, sizeof t), ServerNameCache::Lookup::Absent);
}

TEST(ServerNames, LongNamesAreCutAndOutputBounded) {
    ServerNameCache cache;
    std::string longName(400, 'n');
    cache.Store(7, longName.c_str());
    char big[400];
    ASSERT_EQ(cache.Find(7, big, sizeof big), ServerNameCache::Lookup::Found);
    EXPECT_EQ(std::strlen(big), kServerNameMax);
    char small[5];
    ASSERT_EQ(cache.Find(7, small, sizeof small), ServerNameCache::Lookup::Found);
    EXPECT_STREQ(small, "nnnn");
}

} // namespace
