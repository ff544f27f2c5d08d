#include "about_dialogs.h"

#include "credits.h"

BOOL CAboutDlg::OnInitDialog() {
    product_picture.Attach(hwnd(), IDC_PRODUCT_PICTURE);
    product_picture.SetBitmap(IDB_ABOUT_PRODUCT);
    title_picture.Attach(hwnd(), IDC_TITLE_PICTURE);
    title_picture.SetBitmap(IDB_ABOUT_TITLE);
    web_link.Attach(hwnd(), IDC_WEB_LINK);
    mail_link.Attach(hwnd(), IDC_MAIL_LINK);
    first_notice.Attach(hwnd(), IDC_NOTICE_1);
    second_notice.Attach(hwnd(), IDC_NOTICE_2);
    version_line.Attach(hwnd(), IDC_VERSION);
    HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_LINK_CURSOR));
    for (CLinkLabel* link : {&web_link, &mail_link})
        link->SetLink(true).SetTextColor(RGB(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(hand);
    for (CLinkLabel* notice : {&first_notice, &second_notice})
        notice->SetFontName("Arial Narrow").SetFontSize(10);
    version_line.SetFontName("Comic Sans MS").SetFontBold(true).SetFontSize(14);
    version_line.SetText((std::string("Version ") + version_text_).c_str());
    SetDlgItemTextA(hwnd(), IDC_COMPILE, qor::credits::CompileLine(__DATE__, __TIME__).c_str());
    return TRUE;
}

INT_PTR CAboutDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CTLCOLORSTATIC) {
        for (CLinkLabel* l : {&web_link, &mail_link, &first_notice, &second_notice, &version_line})
            if (l->hwnd() == reinterpret_cast<HWND>(lp))
                return reinterpret_cast<INT_PTR>(l->OnCtlColor(reinterpret_cast<HDC>(wp)));
    }
    return Dialog::DialogProc(msg, wp, lp);
}

BOOL CAuthorsDlg::OnInitDialog() {
    credits.Attach(hwnd(), IDC_CREDITS);
    credits.SetCredits(qor::credits::kCreditsText, qor::credits::kCreditsSeparator);
    credits.SetSpeed(2);
    credits.SetColor(0, RGB(0, 0, 255));
    credits.SetTransparent(true);
    credits.SetGradient(1);
    credits.Start();
    return TRUE;
}

void ShowAboutDialog(HWND owner, const char* version) {
    CAboutDlg dlg(version);
    dlg.DoModal(owner);
}

void ShowAuthorsDialog(HWND owner) {
    CAuthorsDlg dlg;
    dlg.DoModal(owner);
}
