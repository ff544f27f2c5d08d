// The About dialog (pictures in the 3-D colours, links, the version and compile lines) and
// the Authors dialog (the scrolling credits).
#pragma once

#include "dialog.h"
#include "link_label.h"
#include "res/about_ids.h"
#include "scroll_credits.h"
#include "sys_color_bitmap.h"

class CAboutDlg : public qfw::Dialog {
public:
    // version: the program's version text ("V2.0.3").
    explicit CAboutDlg(const char* version) : Dialog(IDD_ABOUT), version_text_(version) {}

    CSysColorBitmap product_picture, title_picture;
    CLinkLabel web_link, mail_link, first_notice, second_notice, version_line;

protected:
    BOOL OnInitDialog() override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    const char* version_text_;
};

class CAuthorsDlg : public qfw::Dialog {
public:
    CAuthorsDlg() : Dialog(IDD_AUTHORS) {}
    CScrollCredits credits;

protected:
    BOOL OnInitDialog() override;
};

void ShowAboutDialog(HWND owner, const char* version);
void ShowAuthorsDialog(HWND owner);
