// The tests' LogMsg: keeps every line with its level and area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LoggedLine {
    int Level;
    uint32_t Area;
    std::string Text;
};

std::vector<LoggedLine>& LoggedLines();
// True when some line has exactly this text (and, when given, this level and area).
bool WasLogged(const std::string& text, int level = -1, uint32_t area = 0);
int CountLoggedContaining(const std::string& part);
