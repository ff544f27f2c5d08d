// Exports of the socket data service client library (loaded by name as LX2API).
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" {
int WINAPI SDSCloseSession(int session);
HANDLE WINAPI SDSConnect(int session);
int WINAPI SDSDeregisterAllApplications(int session);
int WINAPI SDSDeregisterApplication(int session, const char* name);
int WINAPI SDSDisconnect(int session);
int WINAPI SDSGet(int session, HANDLE pipe, void** record, int* length);
int WINAPI SDSGetLastError();
const char* WINAPI SDSGetVersion();
int WINAPI SDSOpenSession(int userValue, int sessionType);
int WINAPI SDSPut(int session, HANDLE pipe, const void* data, int length);
int WINAPI SDSRegisterApplication(int session, const char* name, uint32_t reqFlags, uint32_t idnMsg,
                                  HWND idnHwnd, uint32_t ednMsg, int minDL, int* key);
HWND WINAPI SDSStartSDSMgr();
int WINAPI SDSUpdateApplication(int session, int key, uint32_t reqFlags, uint32_t idnMsg,
                                HWND idnHwnd, uint32_t ednMsg, int minDL);
}
