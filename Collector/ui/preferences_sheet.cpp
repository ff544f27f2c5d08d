#include "preferences_sheet.h"

#include "preference_dialogs.h"
#include "property_sheet.h"

#include <map>

namespace {

using qor::prefs::PageId;

class Win32SheetRunner : public qor::prefs::SheetRunner {
public:
    Win32SheetRunner(HWND owner, std::map<PageId, qfw::PropertyPage*> pages)
        : owner_(owner), pages_(std::move(pages)) {}

    bool Run(const std::vector<PageId>& ids) override {
        qfw::PropertySheet sheet(qor::prefs::kSheetCaption);
        sheet.RemoveApplyButton();
        for (PageId id : ids)
            sheet.AddPage(pages_.at(id));
        qfw::PropertySheet* outer = sheet_;
        sheet_ = &sheet;
        const INT_PTR r = sheet.DoModal(owner_);
        sheet_ = outer;
        return r == IDOK;
    }
    static qfw::PropertySheet* Current() { return sheet_; }

private:
    HWND owner_;
    std::map<PageId, qfw::PropertyPage*> pages_;
    static inline qfw::PropertySheet* sheet_ = nullptr;
};

} // namespace

void ShowPreferences(qor::prefs::PreferencesHost& host, HWND owner) {
    CGenDlg general;
    CStUpDlg taskbar;
    CTitlesDlg titles;
    CHistDlg history;
    CSAPDlg sap;
    CCitrixDlg citrix;
    CNetDlg segmentation;
    CTn3270Dlg tn3270;
    CDebugDlg debug;
    CTraceDlg trace;
    qor::prefs::PreferencesPages pages{general, taskbar,      titles, history, sap,
                                       citrix,  segmentation, tn3270, debug,   trace};
    Win32SheetRunner runner(owner, {{PageId::General, &general},
                                    {PageId::Taskbar, &taskbar},
                                    {PageId::Transaction, &titles},
                                    {PageId::History, &history},
                                    {PageId::Sap, &sap},
                                    {PageId::Citrix, &citrix},
                                    {PageId::Segmentation, &segmentation},
                                    {PageId::Tn3270, &tn3270},
                                    {PageId::Debug, &debug},
                                    {PageId::Trace, &trace}});
    qor::prefs::RunPreferences(host, pages, runner);
}

HWND PreferencesSheetWindow() {
    qfw::PropertySheet* s = Win32SheetRunner::Current();
    return s ? s->hwnd() : nullptr;
}
