// One reading of a test folder's module files into a fresh module store.
#pragma once

#include <string>
#include <vector>

#include "behavior_manager.h"
#include "iea_file.h"
#include "module_folder.h"
#include "recording_log.h"

struct SdsCall {
    std::string Module;
    uint32_t Message;
    int32_t MinimumSize;
};

class RecordingSds : public qor::SdsRegistrar {
public:
    void RegisterSdsApplication(const char* moduleName, uint32_t notifyMessage,
                                int32_t minimumSize) override {
        Calls.push_back({moduleName, notifyMessage, minimumSize});
    }
    std::vector<SdsCall> Calls;
};

struct Reading {
    explicit Reading(const std::string& tag) : Folder(tag), Store(Folder), Iea(Folder) {
        Store.SetIeaFile(&Iea);
        Store.SetSdsRegistrar(&Sds);
    }
    // Empties the table and reads the folder, as a reload does.
    int Read() {
        ClearLog();
        Store.ResetModuleTable();
        return Store.ReadBehaviorModules();
    }
    // One module file a.dat with this text, read.
    const qor::ModuleRecord* ReadOne(const std::string& text) {
        Folder.WriteModule("a.dat", text);
        Read();
        return Store.Record(0);
    }
    std::string TcPath(const std::string& name) const { return Folder.Root() + "\\TC\\" + name; }

    ModuleFolder Folder;
    qor::CBehaviorManager Store;
    qor::CIeaFile Iea;
    RecordingSds Sds;
};
