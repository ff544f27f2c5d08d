#include "iea_file.h"

#include <cstdio>
#include <memory>

#include "agent_log.h"

namespace qor {
namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
constexpr size_t kReadPiece = 8095;
} // namespace

std::string CIeaFile::IeaFileName(const std::string& moduleFileName) {
    const size_t dot = moduleFileName.find('.');
    if (dot == std::string::npos)
        return {};
    return moduleFileName.substr(0, dot + 1) + "iea";
}

std::string CIeaFile::ReadIeaFile(const std::string& moduleFileName) {
    const std::string name = IeaFileName(moduleFileName);
    if (name.empty())
        return {};
    const std::string path = host_.CurrentDirectory() + "\\IEA\\" + name;
    return ReadWholeFile(path);
}

std::string CIeaFile::ReadWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(host_.NativePath(path).c_str(), "rb"));
    if (!file)
        return {};
    LogMsg(LOG_ERROR, AREA_ALWAYS, "  ...reading file: %s", path.c_str());
    std::string text;
    std::unique_ptr<char[]> piece(new char[kReadPiece]);
    size_t n;
    while ((n = std::fread(piece.get(), 1, kReadPiece, file.get())) > 0)
        text.append(piece.get(), n);
    return text;
}

} // namespace qor
