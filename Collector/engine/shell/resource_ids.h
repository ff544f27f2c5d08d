// Resource and command identifiers shared by the resource script and the code.
#pragma once

#define IDR_MAINFRAME 128
#define IDS_APP_TITLE 0xE000
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_PREFERENCES 32772
#define ID_RELOAD 32789
