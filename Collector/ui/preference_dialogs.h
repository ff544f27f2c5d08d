// The ten Preferences pages as Win32 property pages: each is its page logic
// (preference_pages.h) over its dialog template, with the members public to the sheet.
#pragma once

#include "check_list_box.h"
#include "preference_pages.h"
#include "property_page.h"
#include "res/preferences_ids.h"
#include "subclass.h"

template <class Logic> class LogicPage : public qfw::PropertyPage, public Logic {
public:
    explicit LogicPage(UINT template_id) : PropertyPage(template_id) {}

protected:
    void DoDataExchange(qfw::DataExchange& x) override { Logic::Exchange(x); }
    BOOL OnInitDialog() override {
        Logic::InitDialog(items());
        return TRUE;
    }
    bool OnCommand(int id, int code, HWND control) override {
        if (code == BN_CLICKED && Logic::Command(items(), id))
            return true;
        return PropertyPage::OnCommand(id, code, control);
    }
    bool OnKillActive() override { return Logic::KillActive(items()); }
    void OnOK() override {
        Logic::Ok(items());
        PropertyPage::OnOK();
    }
};

class CGenDlg : public LogicPage<qor::prefs::GeneralPage> {
public:
    CGenDlg() : LogicPage(IDD_GENERAL) {}
};
class CStUpDlg : public LogicPage<qor::prefs::TaskbarPage> {
public:
    CStUpDlg() : LogicPage(IDD_TASKBAR) {}
};
class CTitlesDlg : public LogicPage<qor::prefs::TransactionPage> {
public:
    CTitlesDlg() : LogicPage(IDD_TITLES) {}
};
class CHistDlg : public LogicPage<qor::prefs::HistoryPage> {
public:
    CHistDlg() : LogicPage(IDD_HISTORY) {}
};
class CSAPDlg : public LogicPage<qor::prefs::SapPage> {
public:
    CSAPDlg() : LogicPage(IDD_SAP) {}
};
class CCitrixDlg : public LogicPage<qor::prefs::CitrixPage> {
public:
    CCitrixDlg() : LogicPage(IDD_CITRIX) {}
};
class CNetDlg : public LogicPage<qor::prefs::SegmentationPage> {
public:
    CNetDlg() : LogicPage(IDD_SEGMENTATION) {}
};
class CTn3270Dlg : public LogicPage<qor::prefs::Tn3270Page> {
public:
    CTn3270Dlg() : LogicPage(IDD_TN3270) {}
};
class CDebugDlg : public LogicPage<qor::prefs::DebugPage> {
public:
    CDebugDlg() : LogicPage(IDD_DEBUG) {}
};

// The module list is a list of check boxes: the page draws its entries and its clicks turn
// their checks over.
class CTraceDlg : public LogicPage<qor::prefs::TracePage> {
public:
    CTraceDlg() : LogicPage(IDD_TRACE) {}

protected:
    BOOL OnInitDialog() override {
        qfw::CheckListBox(Item(IDC_TRACE_MODULES)).Attach(module_clicks_);
        return LogicPage::OnInitDialog();
    }
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_DRAWITEM && wp == IDC_TRACE_MODULES) {
            qfw::CheckListBox::Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return LogicPage::DialogProc(msg, wp, lp);
    }

private:
    qfw::Subclass module_clicks_;
};
