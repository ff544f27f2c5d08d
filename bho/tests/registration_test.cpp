// The registry keys against a registry held in a map: what is written, in which order,
// what a failed write leaves behind and what unregistration removes and keeps.
#include <gtest/gtest.h>

#include "registration.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using zbho::Hive;

const std::string kId = "{4D83F060-A31C-11D6-9BAD-00B0D07BF38B}";
const std::string kHelpers =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string kForeign = kHelpers + "\\{11111111-2222-3333-4444-555555555555}";

// Keys by hive and path (case-insensitive, as the registry's); values by name.
class MapRegistry : public zbho::RegistryPort {
public:
    using Values = std::map<std::string, std::string>;
    std::map<std::string, Values> keys;
    std::vector<std::string> writes; // "create path" / "set path|name"
    int fail_at = -1;                // the write with this index fails
    bool fail_deletes = false;

    static std::string Key(Hive h, const std::string& path) {
        std::string k = (h == Hive::ClassesRoot ? "HKCR\\" : "HKLM\\") + path;
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
        return k;
    }
    void Add(Hive h, const std::string& path, const std::string& def = "") {
        for (size_t at = 0;; ++at) {
            at = path.find('\\', at);
            keys[Key(h, path.substr(0, at))];
            if (at == std::string::npos)
                break;
        }
        if (!def.empty())
            keys[Key(h, path)][""] = def;
    }
    bool Has(Hive h, const std::string& path) const { return keys.count(Key(h, path)) != 0; }
    std::string Value(Hive h, const std::string& path, const std::string& name = "") const {
        auto k = keys.find(Key(h, path));
        if (k == keys.end())
            return "<no key>";
        auto v = k->second.find(name);
        return v == k->second.end() ? "<no value>" : v->second;
    }

    bool Failing() { return int(writes.size()) - 1 == fail_at; }
    bool CreateKey(Hive h, const std::string& path, bool& created) override {
        writes.push_back("create " + path);
        if (Failing())
            return false;
        const size_t slash = path.rfind('\\');
        if (slash != std::string::npos && !Has(h, path.substr(0, slash)))
            return false; // the parent must be there
        created = !Has(h, path);
        keys[Key(h, path)];
        return true;
    }
    bool SetString(Hive h, const std::string& path, const std::string& name,
                   const std::string& value) override {
        writes.push_back("set " + path + "|" + name);
        if (Failing() || !Has(h, path))
            return false;
        keys[Key(h, path)][name] = value;
        return true;
    }
    bool KeyExists(Hive h, const std::string& path) override { return Has(h, path); }
    bool ReadDefault(Hive h, const std::string& path, std::string& value) override {
        auto k = keys.find(Key(h, path));
        if (k == keys.end() || !k->second.count(""))
            return false;
        value = k->second.at("");
        return true;
    }
    bool DeleteTree(Hive h, const std::string& path) override {
        if (fail_deletes || !Has(h, path))
            return false;
        const std::string k = Key(h, path);
        for (auto it = keys.begin(); it != keys.end();)
            it = (it->first == k || it->first.rfind(k + "\\", 0) == 0) ? keys.erase(it) : std::next(it);
        return true;
    }
};

// What another program registered before us.
void Foreign(MapRegistry& r) {
    r.Add(Hive::ClassesRoot, "CLSID\\{99999999-0000-0000-0000-000000000000}", "Other");
    r.Add(Hive::LocalMachine, kForeign, "Other helper");
}

TEST(Registration, WritesTheKeysOfTheClassAndTheHelper) {
    MapRegistry r;
    Foreign(r);
    ASSERT_TRUE(zbho::RegisterServer(r, "C:\\bin\\Zytbho.dll"));
    const Hive cr = Hive::ClassesRoot;
    const std::string cls = "CLSID\\" + kId;
    const struct {
        Hive hive;
        std::string path, name, value;
    } expected[] = {
        {cr, "Zytbho.BrowserHelperObject.1", "", "BrowserHelperObject Class"},
        {cr, "Zytbho.BrowserHelperObject.1\\CLSID", "", kId},
        {cr, "Zytbho.BrowserHelperObject", "", "BrowserHelperObject Class"},
        {cr, "Zytbho.BrowserHelperObject\\CLSID", "", kId},
        {cr, "Zytbho.BrowserHelperObject\\CurVer", "", "Zytbho.BrowserHelperObject.1"},
        {cr, cls, "", "BrowserHelperObject Class"},
        {cr, cls + "\\ProgID", "", "Zytbho.BrowserHelperObject.1"},
        {cr, cls + "\\VersionIndependentProgID", "", "Zytbho.BrowserHelperObject"},
        {cr, cls + "\\Programmable", "", "<no value>"},
        {cr, cls + "\\InprocServer32", "", "C:\\bin\\Zytbho.dll"},
        {cr, cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cr, cls + "\\TypeLib", "", "{4D83F05D-A31C-11D6-9BAD-00B0D07BF38B}"},
        {Hive::LocalMachine, kHelpers + "\\" + kId, "", "BrowserHelperObject Class"},
        {Hive::LocalMachine, kForeign, "", "Other helper"},
    };
    int i = 0;
    for (const auto& e : expected)
        EXPECT_EQ(r.Value(e.hive, e.path, e.name), e.value) << i++ << ": " << e.path << "|" << e.name;
}

TEST(Registration, TheHelperKeyComesAfterEveryClassKey) {
    MapRegistry r;
    ASSERT_TRUE(zbho::RegisterServer(r, "Zytbho.dll"));
    ASSERT_FALSE(r.writes.empty());
    const std::string helper = "create " + kHelpers + "\\" + kId;
    auto first_helper = std::find(r.writes.begin(), r.writes.end(), helper);
    ASSERT_NE(first_helper, r.writes.end());
    for (auto w = first_helper; w != r.writes.end(); ++w)
        EXPECT_NE(w->find(kHelpers), std::string::npos) << "class write after the helper key: " << *w;
}

// Every write failing in turn: the call fails and the registry is as it was.
TEST(Registration, AFailedWriteUndoesTheWritesBeforeIt) {
    MapRegistry clean;
    ASSERT_TRUE(zbho::RegisterServer(clean, "Zytbho.dll"));
    const int total = int(clean.writes.size());
    for (int k = 0; k < total; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + ": " + clean.writes[k]);
        MapRegistry r;
        Foreign(r);
        const auto before = r.keys;
        r.fail_at = k;
        EXPECT_FALSE(zbho::RegisterServer(r, "Zytbho.dll"));
        EXPECT_FALSE(r.Has(Hive::LocalMachine, kHelpers + "\\" + kId));
        EXPECT_TRUE(r.keys == before);
    }
}

TEST(Registration, UnregisteringRemovesOurKeysOnly) {
    MapRegistry r;
    Foreign(r);
    ASSERT_TRUE(zbho::RegisterServer(r, "Zytbho.dll"));
    // Another program's class took over the version-independent name.
    r.keys[MapRegistry::Key(Hive::ClassesRoot, "Zytbho.BrowserHelperObject\\CLSID")][""] =
        "{99999999-0000-0000-0000-000000000000}";
    ASSERT_TRUE(zbho::UnregisterServer(r));
    EXPECT_FALSE(r.Has(Hive::ClassesRoot, "CLSID\\" + kId));
    EXPECT_FALSE(r.Has(Hive::ClassesRoot, "Zytbho.BrowserHelperObject.1"));
    EXPECT_FALSE(r.Has(Hive::LocalMachine, kHelpers + "\\" + kId));
    EXPECT_TRUE(r.Has(Hive::ClassesRoot, "Zytbho.BrowserHelperObject"));
    EXPECT_TRUE(r.Has(Hive::ClassesRoot, "CLSID"));
    EXPECT_TRUE(r.Has(Hive::ClassesRoot, "CLSID\\{99999999-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(r.Has(Hive::LocalMachine, kHelpers));
    EXPECT_EQ(r.Value(Hive::LocalMachine, kForeign), "Other helper");
    // Nothing left to remove is no error.
    EXPECT_TRUE(zbho::UnregisterServer(r));
}

TEST(Registration, AFailedRemovalIsReported) {
    MapRegistry r;
    ASSERT_TRUE(zbho::RegisterServer(r, "Zytbho.dll"));
    r.fail_deletes = true;
    EXPECT_FALSE(zbho::UnregisterServer(r));
}

} // namespace
