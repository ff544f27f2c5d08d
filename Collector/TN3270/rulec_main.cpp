// rulec: compiles one rule base and lists it on standard output, so that a user can check
// it before the terminal option reads it. Exit code 0 when it compiled, 1 when it did not.
#include "rules.h"

#include <cstdio>

namespace {

class ConsoleOutput : public qor::tn::CompileOutput {
public:
    void Log(const std::string& text) override { Put(text); }
    void Listing(const std::string& text) override { Put(text); }
    void Error(const std::string& path, const qor::tn::CompileError& error) override {
        Put(qor::tn::FormatErrorLines(path, error));
    }
    void Fatal(const std::string& message) override {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }

private:
    static void Put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: rulec <rulefile>\n", stdout);
        return 0;
    }
    ConsoleOutput out;
    qor::tn::CompileResult result = qor::tn::CompileRuleFile(argv[1], out);
    std::fflush(stdout);
    return result.status == qor::tn::CompileStatus::Ok ? 0 : 1;
}
