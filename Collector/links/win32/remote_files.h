// The file commands' Win32 side: listing, moving between the live and switched-off
// folders, and receiving files over the command's connection.
#pragma once

#include <winsock2.h>

#include "remote_request.h"

#include <string>
#include <vector>

namespace qor {

// Sends all of text; a failure is logged as the listener logs it.
bool SendText(SOCKET s, const std::string& text);

// The live and switched-off folders of a kind ("" for the current folder).
const char* LiveFolder(FileKind kind);
const char* OffFolder(FileKind kind);

// The names matching pattern, each followed by "%ON" or "%OFF", joined by "^".
std::string ListFiles(const char* pattern, bool active);
// "#OK^%.1020s^%.1020s\n" for the kind's two folders.
std::string ListReply(FileKind kind);

// Moves each name (activate: off -> live); returns the failures, *moved the files moved.
// A name that is not a bare name of the kind's folder fails without a move.
int MoveFiles(FileKind kind, bool activate, const std::vector<std::string>& names, int* moved);

// Receives files until the controller's clean close and only then puts them in place:
// any framing error, refused name or size, or silence discards every file of the
// connection. Returns the files put in place (0 when discarded).
int RecvBehvFiles(SOCKET s, FileKind kind);

} // namespace qor
