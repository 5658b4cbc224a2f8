#include "frm_cover_picture.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/file_checks.h"
#include "platform/text_files.h"

#include <cstring>
#include <span>
#include <string>

namespace melodrion {

namespace {

Control pictureBox(const char* name, Rect r)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Image;
    c.rect = r;
    c.stretch = true;
    return c;
}

Control copyButton(const char* name, Rect r)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Button;
    c.caption = "COPY";
    c.rect = r;
    c.font = {"MS Sans Serif", 8.25, true, false};
    return c;
}

// Whether a JPEG file is cut: its first scan at the top level is not followed by the
// end-of-picture marker. Inside the scan data a 0xFF byte is always followed by 0x00 or a restart
// marker, so the first FF D9 after the scan starts is the picture's end. Segments before the scan
// (an EXIF thumbnail with its own end marker among them) are stepped over by their lengths. A
// file that cannot be read or is no JPEG file is left to the picture loading to judge.
bool cutShort(const std::string& hostPath)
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

} // namespace

void loadWholePicture(Form& form, const std::string& imageBox, const std::string& hostPath)
{
    if (form.showsUnchanged(imageBox, hostPath))
        return;
    // Each file is looked through once while it stays as it was: the media icons come again and
    // again. One that is missing is left to the picture loading to tell.
    static FileChecks<bool> cut;
    const std::optional<FileStamp> stamp = fileStamp(hostPath);
    if (stamp && cut.get(hostPath, *stamp, [&] { return cutShort(hostPath); }))
        throw Failure(Condition::General, "Invalid picture: " + hostPath);
    form.loadPicture(imageBox, hostPath);
}

FrmCoverPicture::FrmCoverPicture(Application& app, std::string name) : Form(app, std::move(name))
{
    setBorderStyle(true, false);
    setSize(10485, 9960);
    setCaption(CoverWindowCaption);
    addControl(pictureBox("Image1", {120, 120, 10095, 8055}));
    addControl(pictureBox("Image2", {0, 0, 6855, 9615}));
    addControl(copyButton("Command1", {9000, 9000, 1215, 615}));
    addControl(copyButton("Command2", {9480, 8280, 735, 1335}));
    onClick("Command1", [this] { copyCoverPicture(*this, "Image1"); });
    onClick("Command2", [this] { copyCoverPicture(*this, "Image2"); });
}

void FrmCoverPicture::clearPictures()
{
    clearPicture("Image1");
    clearPicture("Image2");
}

void FrmCoverPicture::hideCopyButtons()
{
    setVisible("Command1", false);
    setVisible("Command2", false);
}

void FrmCoverPicture::place(const std::string& hostPath)
{
    loadWholePicture(*this, "Image1", hostPath);
    const Control& wide = control("Image1");
    if (wide.pictureHeight < wide.pictureWidth) {
        setVisible("Command1", true);
        setVisible("Command2", false);
        return;
    }
    clearPicture("Image1");
    loadWholePicture(*this, "Image2", hostPath);
    setVisible("Command1", false);
    setVisible("Command2", true);
}

void copyCoverPicture(Form& form, const std::string& imageBox)
{
    const Control& box = form.control(imageBox);
    if (box.picture.empty())
        return;
    form.app().platform().copyPictureToClipboard(box.picture, {box.pictureWidth, box.pictureHeight});
    message(form.app(), "This Cover Image was copied to the Clipboard", MsgIcon::Information);
}

} // namespace melodrion
