// Win32 only: the message boxes of the terminal option that the user must dismiss.
#pragma once

#include "rules.h"

#include <string>

namespace qor::tn {

extern const char kCodePageNoticeText[];
extern const char kCodePageNoticeCaption[];
extern const char kRuleErrorCaption[];

// The unsupported host code page; returns when the user has dismissed the box.
void ShowInvalidCodePageNotice();

// A rule base that did not compile: path, line, line text and message.
void ShowRuleErrorBox(const std::string& path, const CompileError& error);

} // namespace qor::tn
