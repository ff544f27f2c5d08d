// Resource identifiers of lx2popup.
#pragma once

#define IDS_APP_TITLE 103
#define IDS_WARNING 106
#define IDS_WARNING_CAPTION 107
#define IDS_WINDOW_CLASS 109
#define IDS_WINDOW_TEXT 110

#define IDI_LX2POPUP 107
#define IDI_SMALL 108
#define IDR_LX2POPUP 109 /* menu and accelerators */
#define IDD_ABOUTBOX 103

#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_DISPLAY_MESSAGE 32771
#define IDM_CHECK_SDS 32772
