// A compile output that keeps nothing: the fuzz targets judge a compile by its status.
#pragma once

#include "rules.h"

#include <string>

namespace qor::tn::fuzz {

class NullOutput : public CompileOutput {
public:
    void Log(const std::string&) override {}
    void Listing(const std::string&) override {}
    void Error(const std::string&, const CompileError&) override {}
    void Fatal(const std::string&) override {}
};

} // namespace qor::tn::fuzz
