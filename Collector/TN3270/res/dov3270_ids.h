// Resource identifiers of the terminal option program.
#pragma once

#define IDS_TITLE 1
#define IDS_CLASS 2
#define IDR_MAIN 2
#define IDD_ABOUT 102
#define IDM_ABOUT 102
#define IDI_SMALL 105
#define IDI_MAIN 106
#define IDM_EXIT 40002
