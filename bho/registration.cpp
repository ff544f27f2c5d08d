#include "registration.h"

#include "bho_names.h"

#include <cctype>
#include <vector>

namespace zbho {

namespace {

struct Write {
    Hive hive;
    std::string path;
    const char* name; // nullptr: only the key
    std::string value;
};

std::string ClassKey() {
    return std::string("CLSID\\") + kClassId;
}
std::string HelperKey() {
    return std::string(kHelperObjectsKey) + "\\" + kClassId;
}

// In order: the class and its ProgIDs first; the helper-object key last, so that a
// browser never finds it without the class it names.
std::vector<Write> Writes(const std::string& module_path) {
    const Hive cr = Hive::ClassesRoot;
    const std::string cls = ClassKey();
    const std::string prog = kProgId, vprog = kVersionIndependentProgId;
    return {
        {cr, cls, "", kClassTitle},
        {cr, cls + "\\ProgID", "", kProgId},
        {cr, cls + "\\VersionIndependentProgID", "", kVersionIndependentProgId},
        {cr, cls + "\\Programmable", nullptr, ""},
        {cr, cls + "\\InprocServer32", "", module_path},
        {cr, cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cr, cls + "\\TypeLib", "", kTypeLibId},
        {cr, prog, "", kClassTitle},
        {cr, prog + "\\CLSID", "", kClassId},
        {cr, vprog, "", kClassTitle},
        {cr, vprog + "\\CLSID", "", kClassId},
        {cr, vprog + "\\CurVer", "", kProgId},
        {Hive::LocalMachine, HelperKey(), "", kClassTitle},
    };
}

struct Created {
    Hive hive;
    std::string path;
};

// Creates every missing key along `path`, noting the new ones.
bool CreatePath(RegistryPort& r, Hive hive, const std::string& path, std::vector<Created>& made) {
    for (size_t at = 0;; ++at) {
        at = path.find('\\', at);
        const std::string part = path.substr(0, at);
        bool created = false;
        if (!r.CreateKey(hive, part, created))
            return false;
        if (created)
            made.push_back({hive, part});
        if (at == std::string::npos)
            return true;
    }
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool RemoveIfThere(RegistryPort& r, Hive hive, const std::string& path) {
    return !r.KeyExists(hive, path) || r.DeleteTree(hive, path);
}

} // namespace

bool RegisterServer(RegistryPort& r, const std::string& module_path) {
    std::vector<Created> made;
    for (const Write& w : Writes(module_path)) {
        if (!CreatePath(r, w.hive, w.path, made) ||
            (w.name && !r.SetString(w.hive, w.path, w.name, w.value))) {
            // Newest first: a key is gone before its parent is.
            for (auto k = made.rbegin(); k != made.rend(); ++k)
                r.DeleteTree(k->hive, k->path);
            return false;
        }
    }
    return true;
}

bool UnregisterServer(RegistryPort& r) {
    bool ok = RemoveIfThere(r, Hive::LocalMachine, HelperKey());
    ok = RemoveIfThere(r, Hive::ClassesRoot, ClassKey()) && ok;
    for (const char* prog : {kProgId, kVersionIndependentProgId}) {
        std::string id;
        if (r.ReadDefault(Hive::ClassesRoot, std::string(prog) + "\\CLSID", id) &&
            SameText(id, kClassId))
            ok = r.DeleteTree(Hive::ClassesRoot, prog) && ok;
    }
    return ok;
}

} // namespace zbho
