// Message boxes the program waits on (no owner window: the terminal option's stays hidden).
#include "notices.h"

#include <windows.h>

namespace qor::tn {

const char kCodePageNoticeText[] = "Invalid Code Page.  Using English U.S (037)";
const char kCodePageNoticeCaption[] = "Tarnex TN3270 Option";
const char kRuleErrorCaption[] = "Tarnex for TN3270 Error";

void ShowInvalidCodePageNotice() {
    MessageBoxA(nullptr, kCodePageNoticeText, kCodePageNoticeCaption, MB_OK | MB_ICONWARNING);
}

void ShowRuleErrorBox(const std::string& path, const CompileError& error) {
    const std::string text = FormatErrorBox(path, error);
    MessageBoxA(nullptr, text.c_str(), kRuleErrorCaption, MB_OK | MB_ICONERROR);
}

} // namespace qor::tn
