#include "frm_cover_picture.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/keys.h"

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

} // namespace

void loadWholePicture(Form& form, const std::string& imageBox, const std::string& hostPath)
{
    form.loadPicture(imageBox, hostPath, true);
}

FrmCoverPicture::FrmCoverPicture(Application& app, std::string name) : Form(app, std::move(name))
{
    setBorderStyle(true, false);
    setSize(10485, 9960);
    setCaption(CoverWindowCaption);
    addControl(pictureBox("Image1", {120, 120, 10095, 8055})).accessibleName = "Cover picture";
    addControl(pictureBox("Image2", {0, 0, 6855, 9615})).accessibleName = "Cover picture";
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

// Esc closes the enlarged cover as its close box does, as a picture viewer's window closes.
bool FrmCoverPicture::keyDown(const KeyChord& chord)
{
    if (chord.key != "Esc" || chord.ctrl || chord.shift || chord.alt)
        return false;
    close();
    return true;
}

} // namespace melodrion
