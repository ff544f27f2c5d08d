// Identifiers of the About and Authors dialogs, shared by the resource script and the code.
#pragma once

#define IDD_ABOUT 100
#define IDD_AUTHORS 158
#define IDB_ABOUT_TITLE 140
#define IDB_ABOUT_PRODUCT 142
#define IDC_LINK_CURSOR 161
#define IDI_ABOUT_ICON 128

#define IDC_COMPILE 1001
#define IDC_PRODUCT_PICTURE 1038
#define IDC_TITLE_PICTURE 1039
#define IDC_WEB_LINK 1044
#define IDC_CREDITS 1054
#define IDC_MAIL_LINK 1055
#define IDC_NOTICE_1 1056
#define IDC_NOTICE_2 1057
#define IDC_VERSION 1060
