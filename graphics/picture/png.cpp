// The PNG encoder is stb_image_write's (Debian's libstb-dev, a single header
// that builds the same for Windows); the file is ours, so that a failed open,
// write or close gives its reason.
#include "graphics/picture/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"

namespace {

struct sink {
    std::FILE* f;
    bool ok;
};

void put(void* context, void* data, int size) {
    sink* s = static_cast<sink*>(context);
    if (s->ok && std::fwrite(data, 1, (size_t)size, s->f) != (size_t)size) s->ok = false;
}

}  // namespace

bool write_png(const char* file, const uint32_t* rgb, int width, int height, char* why,
               int why_size) {
    std::vector<unsigned char> bytes((size_t)width * height * 3);
    for (size_t i = 0; i < (size_t)width * height; i++) {
        bytes[3 * i] = (unsigned char)(rgb[i] >> 16);
        bytes[3 * i + 1] = (unsigned char)(rgb[i] >> 8);
        bytes[3 * i + 2] = (unsigned char)rgb[i];
    }
    sink s = {create_file(file), true};
    if (!s.f) {
        std::snprintf(why, (size_t)why_size, "%s", std::strerror(errno));
        return false;
    }
    int encoded = stbi_write_png_to_func(put, &s, width, height, 3, bytes.data(), width * 3);
    int write_error = s.ok ? 0 : errno;
    bool closed = std::fclose(s.f) == 0;
    if (!write_error && !closed) write_error = errno;
    if (encoded && s.ok && closed) return true;
    std::snprintf(why, (size_t)why_size, "%s",
                  write_error ? std::strerror(write_error) : "the picture could not be encoded");
    remove_file(file);  // no torn file is left behind
    return false;
}
