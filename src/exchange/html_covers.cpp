/*
 * Makes a thumbnail in two passes through memory: the JPEG file is decoded and shrunk to RGB
 * bytes, then those bytes are compressed to a new JPEG. The two passes share nothing but the pixel
 * vector and its width and height, stored row by row from the top, three bytes a pixel without
 * padding. Each pass has its own libjpeg object and its own jump target, so a libjpeg error in
 * either ends as an empty result for the caller.
 */
#include "html_covers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace melodrion::exchange {

namespace {

// libjpeg tells a damaged file by calling error_exit, which must not return: it jumps back to
// the call that began the work.
struct ErrorJump {
    // Must stay the first member: libjpeg knows just the address of the manager, and jumpBack
    // casts it back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

// Takes the place of libjpeg's own handler for warnings and trace messages, which could print to
// stderr. A warning, unlike an error, does not stop the work.
void stayQuiet(j_common_ptr, int) {}

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decodes at the smallest of libjpeg's own scales (1/8 to 1) that is still wide enough, then
// averages boxes of pixels down to the width asked for.
bool decodeScaled(std::FILE* in, int maxWidth, std::vector<unsigned char>& pixels, int& width, int& height)
{
    jpeg_decompress_struct info {};
    ErrorJump err {};
    // The handlers are in place before jpeg_create_decompress, because that call can itself report
    // an error through them.
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jumpBack;
    err.manager.emit_message = stayQuiet;
    std::vector<unsigned char> decoded;
    // setjmp gives 0 when first passed; an error in a later libjpeg call comes back here with 1.
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, since reading it fills in the defaults. The sizes below count
    // on three bytes a pixel.
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned d : {8u, 4u, 2u})
        if (info.image_width / d >= static_cast<unsigned>(maxWidth)) {
            // The strongest reduction that stays wide enough wins. For 1000 pixels and a maxWidth
            // of 200, 1000 / 8 = 125 is too narrow and 1000 / 4 = 250 is enough, so a quarter is
            // decoded.
            info.scale_denom = d;
            break;
        }
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    decoded.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (w <= 0 || h <= 0)
        return false;
    width = std::min(w, maxWidth);
    // Keeps the proportions: 250 by 100 becomes 200 by 80. A very flat picture still gets one row.
    height = std::max(1, static_cast<int>(static_cast<long long>(h) * width / w));
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    for (int y = 0; y < height; ++y) {
        const int y0 = y * h / height, y1 = std::max(y0 + 1, (y + 1) * h / height);
        for (int x = 0; x < width; ++x) {
            // The box of source columns for x, at least one wide. From 250 to 200 columns, x = 2
            // takes column 2 alone, while x = 3 takes columns 3 and 4.
            const int x0 = x * w / width, x1 = std::max(x0 + 1, (x + 1) * w / width);
            unsigned sum[3] = {0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += decoded[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) +
                                           static_cast<std::size_t>(xx)) * 3 + static_cast<std::size_t>(c)];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3 +
                       static_cast<std::size_t>(c)] = static_cast<unsigned char>(sum[c] / n);
        }
    }
    return true;
}

std::optional<std::string> encode(const std::vector<unsigned char>& pixels, int width, int height)
{
    jpeg_compress_struct info {};
    ErrorJump err {};
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jumpBack;
    err.manager.emit_message = stayQuiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed; freeing it
    // is left to this function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set before it, and must come before the quality, which it would
    // otherwise reset.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 82, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                       static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress, so the copy waits until then.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

} // namespace

std::optional<std::string> jpegThumbnail(const std::string& path, int maxWidth)
{
    std::unique_ptr<std::FILE, Closer> in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    if (!decodeScaled(in.get(), maxWidth, pixels, width, height))
        return std::nullopt;
    return encode(pixels, width, height);
}

} // namespace melodrion::exchange
