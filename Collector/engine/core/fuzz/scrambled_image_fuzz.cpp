// Any file image, scrambled or not, decodes without reading outside it.
#include "scrambled_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    std::vector<uint8_t> body;
    qor::UnscrambleImage(image.data(), image.size(), body);
    return 0;
}
