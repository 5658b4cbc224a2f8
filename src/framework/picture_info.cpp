#include "picture_info.h"

#include "platform/platform.h"
#include "text_files.h"

#include <cstring>
#include <span>
#include <string>

namespace melodrion {

std::optional<PictureSize> jpegSize(const std::string& hostPath)
{
    // Read in one piece: a picture is shown at every move, and a byte-by-byte stream read of a
    // cover costs far more than the picture's check.
    std::string bytes;
    try {
        bytes = readFileBytes(hostPath);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    size_t i = 2;
    while (i + 4 <= data.size()) {
        if (data[i] != 0xFF)
            return std::nullopt;
        unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        size_t len = (static_cast<size_t>(data[i + 2]) << 8) | data[i + 3];
        if (len < 2 || i + 2 + len > data.size())
            return std::nullopt;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (len < 7)
                return std::nullopt;
            int h = (data[i + 5] << 8) | data[i + 6];
            int w = (data[i + 7] << 8) | data[i + 8];
            // A picture must also carry its scan data to be shown.
            if (w <= 0 || h <= 0)
                return std::nullopt;
            size_t j = i + 2 + len;
            bool scan = false;
            while (j + 4 <= data.size()) {
                if (data[j] != 0xFF)
                    break;
                unsigned char m = data[j + 1];
                if (m == 0xDA) {
                    scan = true;
                    break;
                }
                size_t l = (static_cast<size_t>(data[j + 2]) << 8) | data[j + 3];
                if (l < 2)
                    break;
                j += 2 + l;
            }
            if (!scan)
                return std::nullopt;
            return PictureSize{w, h};
        }
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        i += 2 + len;
    }
    return std::nullopt;
}

// Whether a JPEG file is cut: its first scan at the top level is not followed by the
// end-of-picture marker. Inside the scan data a 0xFF byte is always followed by 0x00 or a restart
// marker, so the first FF D9 after the scan starts is the picture's end. Segments before the scan
// (an EXIF thumbnail with its own end marker among them) are stepped over by their lengths. A
// file that cannot be read or is no JPEG file is left to the picture loading to judge.
bool jpegCutShort(const std::string& hostPath)
{
    std::string bytes;
    try {
        bytes = readFileBytes(hostPath);
    } catch (const std::exception&) {
        return false;
    }
    const std::span<const unsigned char> d(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (d.size() < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const size_t length = (static_cast<size_t>(d[i + 2]) << 8) | d[i + 3];
        i += 2 + length;
        if (marker != 0xDA)
            continue;
        // The scan data is most of the file: its FF bytes are found with memchr.
        while (i + 1 < d.size()) {
            const void* ff = std::memchr(d.data() + i, 0xFF, d.size() - 1 - i);
            if (!ff)
                return true;
            i = static_cast<size_t>(static_cast<const unsigned char*>(ff) - d.data());
            if (d[i + 1] == 0xD9)
                return false;
            ++i;
        }
        return true;
    }
    return true;
}

} // namespace melodrion
