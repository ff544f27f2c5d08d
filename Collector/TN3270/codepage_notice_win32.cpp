// The notice for an unsupported host code page: a message box the program waits on.
#include "codepage_notice.h"

#include <windows.h>

namespace qor::tn {

const char kCodePageNoticeText[] = "Invalid Code Page.  Using English U.S (037)";
const char kCodePageNoticeCaption[] = "Tarnex TN3270 Option";

void ShowInvalidCodePageNotice() {
    MessageBoxA(nullptr, kCodePageNoticeText, kCodePageNoticeCaption, MB_OK | MB_ICONWARNING);
}

} // namespace qor::tn
