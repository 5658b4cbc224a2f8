/*
 * Shows one enlarged cover in whichever of two overlapping boxes suits its shape, and copies it to
 * the clipboard on request. The constructor lays out both boxes and their buttons; place then
 * loads a file, picks the box by the picture's proportions and shows the matching button. A window
 * used again needs clearPictures before place, because a wide picture does not clear the tall box.
 */
#include "frm_cover_picture.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "framework/keys.h"
#include "record_window/cover_windows/frm_cover_picture_names.h"

#include <string>

namespace melodrion {

using namespace cover_window;

namespace {

// Both boxes are made alike, so a cover is drawn by the same rules whichever one it lands in.
Control pictureBox(const char* name, Rect r)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Image;
    c.rect = r;
    c.stretch = true;
    // The enlarged cover is the picture itself: never blown up past its pixels.
    c.growsPicture = false;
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
    // The final true asks for a picture cut short to be refused rather than drawn in part.
    form.loadPicture(imageBox, hostPath, true);
}

FrmCoverPicture::FrmCoverPicture(Application& app, std::string name) : Form(app, std::move(name))
{
    setBorderStyle(true, false);
    setSize(10485, 9960);
    setCaption(CoverWindowCaption);
    addControl(pictureBox(WidePicture, {120, 120, 10095, 8055})).accessibleName = "Cover picture";
    // The tall picture's box takes the whole client area, so that the picture stands centred in it.
    addControl(pictureBox(TallPicture, {0, 0, 10395, 9615})).accessibleName = "Cover picture";
    // The wide box ends at 120 + 8055 = 8175, so this button at 9000 lies below it. The other
    // button stands upright in the lower right corner, over the tall box.
    addControl(copyButton(CopyWideButton, {9000, 9000, 1215, 615}));
    addControl(copyButton(CopyTallButton, {9480, 8280, 735, 1335}));
    onClick(CopyWideButton, [this] { copyCoverPicture(*this, WidePicture); });
    onClick(CopyTallButton, [this] { copyCoverPicture(*this, TallPicture); });
}

void FrmCoverPicture::clearPictures()
{
    clearPicture(WidePicture);
    clearPicture(TallPicture);
}

void FrmCoverPicture::hideCopyButtons()
{
    setVisible(CopyWideButton, false);
    setVisible(CopyTallButton, false);
}

void FrmCoverPicture::place(const std::string& hostPath)
{
    // The picture's size is known only once it is loaded, so the wide box is tried first. A failed
    // load throws before either button changes.
    loadWholePicture(*this, WidePicture, hostPath);
    const Control& wide = control(WidePicture);
    // An 800 by 600 picture stays here. A 600 by 800 one, or a square one, is cleared from this
    // box and loaded again into the tall one.
    if (wide.pictureHeight < wide.pictureWidth) {
        setVisible(CopyWideButton, true);
        setVisible(CopyTallButton, false);
        return;
    }
    clearPicture(WidePicture);
    loadWholePicture(*this, TallPicture, hostPath);
    setVisible(CopyWideButton, false);
    setVisible(CopyTallButton, true);
}

void copyCoverPicture(Form& form, const std::string& imageBox)
{
    const Control& box = form.control(imageBox);
    // Returns before the message, so the user is not told of a copy that did not happen.
    if (box.picture.empty())
        return;
    form.app().platform().copyPictureToClipboard(box.picture, {box.pictureWidth, box.pictureHeight});
    message(form.app(), "This Cover Image was copied to the Clipboard", MsgIcon::Information);
}

// Esc closes the enlarged cover as its close box does, as a picture viewer's window closes.
bool FrmCoverPicture::keyDown(const KeyChord& chord)
{
    // Only a plain Esc closes the window; with Ctrl, Shift or Alt held, false reports the key as
    // not handled.
    if (chord.key != "Esc" || chord.ctrl || chord.shift || chord.alt)
        return false;
    close();
    return true;
}

} // namespace melodrion
