/*
 * Brings an input, named by a path or "-", into memory as one read-only mapping of UTF-8 text. The
 * constructor opens it, looks at up to four first bytes to settle the encoding, and then either
 * maps the file itself or has spool write a UTF-8 copy and maps that. Both ways end in mapWhole,
 * whose mapping text() views and release() and the destructor work on. Descriptors opened on the
 * way are closed once the mapping stands, since a mapping outlives them.
 */
#include "input_text.h"

#include "framework/errors.h"
#include "framework/write_steps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace melodrion::exchange {

namespace {

// Closes its descriptor when the scope ends, by a return or a throw. Setting fd to -1 hands the
// descriptor on instead, and 0, where the constructor puts standard input, is left open.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd > 0)
            ::close(fd);
    }
};

// Reads up to `want` bytes, fewer only at the end.
std::size_t readSome(int fd, char* to, std::size_t want, const std::string& name)
{
    // A pipe may give less than was asked while more is to come, so reading goes on until the
    // buffer is full or read returns 0. The converting loop in spool relies on this to take a
    // short count as the end.
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, to + got, want - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("cannot read " + name, errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Null for UTF-8 tells spool to copy the bytes without a converter. Plain "UTF-16" names no byte
// order, so iconv takes it from the mark, which the constructor has made sure is there.
const char* iconvName(Encoding e)
{
    switch (e) {
    case Encoding::Utf16: return "UTF-16";
    case Encoding::Windows1253: return "CP1253";
    case Encoding::Windows1252: return "CP1252";
    case Encoding::Latin1: return "ISO-8859-1";
    case Encoding::Utf8: break;
    }
    return nullptr;
}

// An unnamed file for the copy: nothing of it outlives the program, however it ends.
int unnamedFile(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // Not every file system takes O_TMPFILE. The fallback makes a named file and unlinks it at
    // once; mkostemp writes the chosen name over the X's, so the pattern must be a string that can
    // be changed.
    std::string pattern = (folder / ".melodrion-input.XXXXXX").string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        steps::unlink(pattern.c_str());
    return fd;
}

// Gathers small writes to a descriptor it does not own. Destruction writes nothing, so the last
// put must be followed by flush or the tail is lost.
class CopyOut {
public:
    CopyOut(int fd, std::string what) : m_fd(fd), m_what(std::move(what)) { m_buffer.reserve(1 << 20); }
    void put(const char* p, std::size_t n)
    {
        // Flushing first keeps the bytes in order and the buffer within its reserve: with room for
        // 1,048,576 bytes and 1,000,000 held, a put of 100,000 empties the buffer and is then
        // stored. A put as large as the whole buffer goes straight out.
        if (m_buffer.size() + n > m_buffer.capacity())
            flush();
        if (n >= m_buffer.capacity())
            writeAll(p, n);
        else
            m_buffer.insert(m_buffer.end(), p, p + n);
    }
    void flush()
    {
        writeAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    std::size_t written() const { return m_written; }

private:
    void writeAll(const char* p, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(m_fd, p, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(m_what, errno);
            }
            p += w;
            n -= static_cast<std::size_t>(w);
            m_written += static_cast<std::size_t>(w);
        }
    }
    int m_fd;
    std::string m_what;
    std::vector<char> m_buffer;
    std::size_t m_written = 0;
};

} // namespace

InputText::InputText(const std::string& name, const Options& options)
    : m_name(name == "-" ? "standard input" : name)
{
    Descriptor in;
    in.fd = 0;
    if (name != "-") {
        in.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0)
            throwErrno("cannot read " + name, errno);
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throwErrno("cannot read " + m_name, errno);
    // A folder can be opened for reading without an error, so it has to be turned away here.
    if (S_ISDIR(st.st_mode))
        throw Failure(Condition::General, "cannot read " + m_name + ": it is a folder");

    // The first bytes tell a byte-order mark.
    char start[4];
    std::size_t started = 0;
    const bool mappable = S_ISREG(st.st_mode);
    if (mappable) {
        // pread leaves the file position alone, so spool can still read this file from there.
        // Bytes read from a pipe are gone and have to be passed to spool as its start.
        const ssize_t n = ::pread(in.fd, start, sizeof start, 0);
        started = n > 0 ? static_cast<std::size_t>(n) : 0;
    } else {
        started = readSome(in.fd, start, sizeof start, m_name);
    }
    const std::string_view head(start, started);
    const bool utf16Mark = head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF";
    m_encoding = options.encoding ? *options.encoding : utf16Mark ? Encoding::Utf16 : Encoding::Utf8;
    if (m_encoding == Encoding::Utf16 && !utf16Mark)
        throw Failure(Condition::General, m_name + ": UTF-16 without a byte-order mark at its start (which of its two "
                                                   "byte orders it is cannot be told)");

    if (m_encoding == Encoding::Utf8 && mappable) {
        // mmap refuses a length of zero, so an empty file is left unmapped and text() is an empty
        // view.
        if (st.st_size > 0)
            mapWhole(in.fd, static_cast<std::size_t>(st.st_size));
    } else {
        if (mappable)
            started = 0; // the copy reads the file from its start
        // Closing this descriptor at the end of the block does not lose the copy: the mapping
        // keeps the nameless file alive until munmap.
        Descriptor copy;
        copy.fd = spool(in.fd, options, head.substr(0, started));
        struct stat cs {};
        if (::fstat(copy.fd, &cs) != 0)
            throwErrno("cannot read " + m_name, errno);
        if (cs.st_size > 0)
            mapWhole(copy.fd, static_cast<std::size_t>(cs.st_size));
    }
    // Only the view moves past the mark. m_map stays at the start of the mapping, where munmap and
    // release need it.
    if (std::string_view(m_data, m_size).substr(0, 3) == "\xEF\xBB\xBF") {
        m_data += 3;
        m_size -= 3;
    }
}

void InputText::mapWhole(int fd, std::size_t size)
{
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        throwErrno("cannot read " + m_name, errno);
    ::madvise(p, size, MADV_SEQUENTIAL);
    m_map = p;
    m_mapSize = size;
    m_data = static_cast<const char*>(p);
    m_size = size;
}

// Returns a descriptor the caller must close; guard closes it if anything throws before that.
// `start` holds bytes already taken from fd, which go ahead of what is read next.
int InputText::spool(int fd, const Options& options, std::string_view start)
{
    int out = unnamedFile(options.spoolFolder);
    if (out < 0)
        out = unnamedFile(std::filesystem::temp_directory_path());
    if (out < 0)
        throwErrno("cannot keep a copy of " + m_name + " in " + options.spoolFolder.string(), errno);
    Descriptor guard{out};
    CopyOut copy(out, "cannot keep a copy of " + m_name + " in " + options.spoolFolder.string());
    std::vector<char> block(1 << 20);
    std::memcpy(block.data(), start.data(), start.size());
    std::size_t have = start.size();
    const char* from = iconvName(m_encoding);
    if (!from) {
        copy.put(block.data(), have);
        for (;;) {
            const std::size_t n = readSome(fd, block.data(), block.size(), m_name);
            if (n == 0)
                break;
            copy.put(block.data(), n);
        }
        copy.flush();
        guard.fd = -1;
        return out;
    }
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throwErrno(std::string("cannot read ") + encodingTitle(m_encoding), errno);
    struct Close {
        iconv_t cd;
        ~Close() { ::iconv_close(cd); }
    } close{cd};
    // A byte the encoding does not hold is put down as a mark that no UTF-8 holds, where it stands.
    const std::size_t unit = m_encoding == Encoding::Utf16 ? 2 : 1;
    // A one-byte character of these encodings takes at most three bytes in UTF-8, and a surrogate
    // pair turns four bytes into four, so four out for each one in is room enough.
    std::vector<char> converted(block.size() * 4);
    bool end = false;
    // Each turn fills the block behind the bytes left from the last one, converts what it can and
    // moves the rest to the front. After the last read a cut sequence is marked and skipped too,
    // so nothing is left over and the loop ends.
    while (!end || have > 0) {
        if (!end) {
            const std::size_t n = readSome(fd, block.data() + have, block.size() - have, m_name);
            end = n < block.size() - have;
            have += n;
        }
        char* inp = block.data();
        std::size_t inLeft = have;
        while (inLeft > 0) {
            char* outp = converted.data();
            std::size_t outLeft = converted.size();
            const std::size_t r = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
            copy.put(converted.data(), converted.size() - outLeft);
            if (r != static_cast<std::size_t>(-1))
                break;
            // The output is full but inp has moved on: the next call continues from there into an
            // emptied buffer.
            if (errno == E2BIG)
                continue;
            if (errno == EINVAL && !end)
                break; // a sequence cut by the block's end: read on
            // EILSEQ, or a sequence cut by the input's end
            copy.put(&NotInTheEncoding, 1);
            // Skipping a whole unit keeps UTF-16 in step. The lone last byte of an odd-length
            // input leaves inLeft at 1, so just that one is skipped.
            const std::size_t skip = std::min(unit, inLeft);
            inp += skip;
            inLeft -= skip;
        }
        // If a full block of 1,048,576 bytes ends on the first half of a surrogate pair, 2 bytes
        // move to the front and the next read asks for 1,048,574.
        std::memmove(block.data(), inp, inLeft);
        have = inLeft;
        if (end && have == 0)
            break;
    }
    copy.flush();
    guard.fd = -1;
    return out;
}

void InputText::release(std::size_t offset) const
{
    if (!m_map)
        return;
    // Offsets count from the text but pages from the mapping, so a skipped mark is added back.
    // Rounding down keeps a page that still holds unread text. With 4096-byte pages, a 3-byte mark
    // and nothing released yet, offset 8,388,604 gives 2047 pages, short of the stretch, and
    // nothing happens; 8,388,605 gives 2048, which are let go.
    const std::size_t mapped = static_cast<std::size_t>(m_data - static_cast<const char*>(m_map)) + offset;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t upTo = std::min(mapped, m_mapSize) / page * page;
    // Letting go of pages makes the system stop every thread of the program for a moment (to
    // forget the pages' addresses); it is done a few megabytes at a time.
    constexpr std::size_t Stretch = 8 << 20;
    if (upTo < m_released + Stretch)
        return;
    ::madvise(static_cast<char*>(m_map) + m_released, upTo - m_released, MADV_DONTNEED);
    m_released = upTo;
}

InputText::~InputText()
{
    if (m_map)
        ::munmap(m_map, m_mapSize);
}

} // namespace melodrion::exchange
