// A LogMsg for tests: keeps every line so that tests can look for what was logged.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> LoggedLines();
void ClearLog();
bool Logged(const std::string& part);
