// Win32 only: the message box shown when the host code page text is not supported.
#pragma once

namespace qor::tn {

extern const char kCodePageNoticeText[];
extern const char kCodePageNoticeCaption[];

// Shows the box and returns when the user has dismissed it.
void ShowInvalidCodePageNotice();

} // namespace qor::tn
