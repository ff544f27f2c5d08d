// Folders, registry and windows for the tests of lx2lspin and lx2popup: a case folder holds
// both programs and the chosen stand-ins of the provider's libraries, which record their
// calls in the folder's calls.txt; the catalogue fixture writes the provider's registry
// keys and puts back what it found.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace providertest {

// "recording", "bare" or "hanging": the stand-ins' folder of that kind.
std::string StandinFolder(const char* kind);

struct CaseFolder {
    std::string path; // with the trailing backslash
    std::string Calls() const { return path + "calls.txt"; }
};
// A fresh folder with lx2lspin.exe, lx2popup.exe and `libraries` ("recording\\LX2LSP.DLL"),
// and QOR_LX2LSP_RECORD pointing at its calls.txt for every child started after it.
CaseFolder MakeCaseFolder(const char* name, const std::vector<std::string>& libraries);

std::vector<std::string> Calls(const CaseFolder& f);

// A file of the Windows folder.
std::string WindowsFile(const char* name);
// lx2lspin.log lines, with the time stamp ("Sat Dec  5 10:11:21 ") taken off where present.
std::vector<std::string> RepairLogLines();
// Empties the Windows folder of the files of a repair.
void RemoveRepairFiles();

class CatalogueFixture {
public:
    CatalogueFixture();
    ~CatalogueFixture();
    CatalogueFixture(const CatalogueFixture&) = delete;
    CatalogueFixture& operator=(const CatalogueFixture&) = delete;
    // Entries 1..n with these library paths and Num_Catalog_Entries n.
    void SetEntries(const std::vector<std::string>& paths);
    void RemoveCount();
    // Entry i's packed item made longer than the check reads.
    void SetOversizedItem(uint32_t i);
    void SetProviderKey(bool present);
    // SDSPopup as a string value; null removes it.
    void SetPopup(const char* value);

private:
    void RemoveEntries();
    int entries_ = 0;
    bool hadPopup_ = false;
    std::string popup_;
    bool hadProvider_ = false;
};

// A top-level window of process `pid` with this class and title (either may be null).
HWND FindWindowOf(DWORD pid, const char* cls, const char* title);
HWND WaitForWindowOf(DWORD pid, const char* cls, const char* title, DWORD ms);
// The texts of the box's static controls, joined by "|".
std::string BoxText(HWND box);

// Gives the window the X keyboard focus and types `keys` (xdotool's key names) into it;
// false when xdotool could not be started. Wine gives no handle to wait on: callers wait
// for the effect.
bool TypeInto(HWND window, const char* keys);

} // namespace providertest
