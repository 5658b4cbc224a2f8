// The media icon beside the Identity field, the cover panel and the enlarged covers.
#include "covers.h"

#include "catalogue/cover_key.h"
#include "cover_windows/frm_cover_picture.h"
#include "frm_istoriki.h"
#include "framework/application.h"
#include "framework/errors.h"
#include "record_window/cover_windows/frm_cover_picture_names.h"
#include "record_window/frm_istoriki_names.h"

#include <memory>

namespace melodrion {

namespace {

constexpr int PanelPictureWidth = 241 * 15;
constexpr int PanelPictureHeight = 361 * 15;
constexpr int PanelWidePictureHeight = 210 * 15;

std::string_view identity(const FrmIstoriki& w) { return w.cursor().entry().field(Field::Identity); }

std::string coverLine(const FrmIstoriki& w) { return "Cover of " + coverCaptionKey(identity(w)); }

// The host path of a cover file; a key that would leave the Covers folder has none.
std::string coverHostPath(const FrmIstoriki& w, const std::string& programPath, const std::string& key)
{
    if (!coverKeyInsideFolder(key))
        throw Failure(Condition::FileNotFound, "File not found: " + programPath);
    return w.app().paths().host(programPath).string();
}

bool missingFile(const Failure& f)
{
    return f.condition() == Condition::FileNotFound || f.condition() == Condition::PathNotFound;
}

void closePanel(FrmIstoriki& w)
{
    w.setControlCaption(record_window::CoverCaption, coverLine(w));
    w.setWidth(NarrowWidth);
    w.app().show(w);
    w.setControlCaption(record_window::ImageButton, "IMAGE");
    w.setMenuEnabled(record_window::CoverImageItem, false);
    w.CoverShown = 0;
}

// Loads the current entry's front cover into the panel. A missing file warns and closes the
// panel; a damaged picture leaves the panel open with no picture. The box never keeps the
// previous entry's picture.
// Returns whether the panel is still open.
bool loadPanelPicture(FrmIstoriki& w)
{
    const std::string key = coverKey(identity(w));
    const std::string path = frontCoverPath(key);
    try {
        loadWholePicture(w, record_window::CoverPicture, coverHostPath(w, path, key));
    } catch (const Failure& f) {
        w.clearPicture(record_window::CoverPicture);
        if (!missingFile(f))
            return true;
        message(w.app(), "CD,DVD,LP or Tape Cover Image:\r\n" + path + "\r\nwas not found.", MsgIcon::Warning);
        closePanel(w);
        return false;
    }
    const Control& box = w.control(record_window::CoverPicture);
    if (box.pictureHeight < box.pictureWidth)
        w.setControlSize(record_window::CoverPicture, PanelPictureWidth, PanelWidePictureHeight);
    return true;
}

// Opens the panel over the widened window and loads the current entry's front cover into it.
bool widenAndLoadPanel(FrmIstoriki& w)
{
    w.setMenuEnabled(record_window::CoverImageItem, true);
    w.setWidth(WideWidth);
    w.app().show(w);
    w.setControlCaption(record_window::ImageButton, "TEXT");
    return loadPanelPicture(w);
}

void imageOrText(FrmIstoriki& w)
{
    w.setControlCaption(record_window::CoverCaption, "");
    w.setControlSize(record_window::CoverPicture, PanelPictureWidth, PanelPictureHeight);
    if (w.CoverShown != 0) {
        closePanel(w);
        return;
    }
    if (!widenAndLoadPanel(w))
        return;
    w.CoverShown = 1;
    w.setControlCaption(record_window::CoverCaption, coverLine(w));
}

FrmCoverPicture& coverWindow(FrmIstoriki& w, const char* name) { return w.app().get<FrmCoverPicture>(name); }

// Shows a cover file in an enlarged window; any failure gives the window's own warning and
// unloads it.
void enlarge(FrmIstoriki& w, FrmCoverPicture& win, const std::string& programPath, const std::string& key,
             const char* failureMessage)
{
    try {
        win.place(coverHostPath(w, programPath, key));
    } catch (const Failure&) {
        win.hideCopyButtons();
        message(w.app(), failureMessage, MsgIcon::Warning);
        w.app().unload(win);
    }
}

void enlargeFront(FrmIstoriki& w)
{
    FrmCoverPicture& win = coverWindow(w, cover_window::FrontWindow);
    w.app().show(win);
    w.setControlCaption(record_window::CoverCaption, "");
    win.clearPictures();
    w.setControlCaption(record_window::CoverCaption, coverLine(w));
    win.setCaption(std::string(CoverWindowCaption) + " - " + w.control(record_window::CoverCaption).caption);
    const std::string key = coverKey(identity(w));
    enlarge(w, win, frontCoverPath(key), key, "Image Loading Error");
}

// The caption follows the panel's line as it stands; the file follows the current entry.
void showBack(FrmIstoriki& w)
{
    FrmCoverPicture& win = coverWindow(w, cover_window::BackWindow);
    w.app().show(win);
    win.clearPictures();
    win.setCaption(std::string(CoverWindowCaption) + " - " + w.control(record_window::CoverCaption).caption + " Back");
    const std::string key = coverKey(identity(w));
    enlarge(w, win, backCoverPath(key), key, "Back Cover image does not exist");
}

} // namespace

void ShowCoverImage(FrmIstoriki& w)
{
    w.setControlCaption(record_window::CoverCaption, "");
    w.clearPicture(record_window::CoverPicture);
    w.setControlSize(record_window::CoverPicture, PanelPictureWidth, PanelPictureHeight);
    if (!widenAndLoadPanel(w))
        return;
    w.setControlCaption(record_window::CoverCaption, coverLine(w));
}

void installCovers(FrmIstoriki& w)
{
    FrmIstoriki* p = &w;
    w.onClick(record_window::ImageButton, [p] { imageOrText(*p); });
    w.onClick(record_window::CoverImageItem, [p] {
        if (p->CoverShown == 1) {
            p->setMenuEnabled(record_window::CoverImageItem, true);
            ShowCoverImage(*p);
        }
    });
    w.onClick(record_window::CoverPicture, [p] { enlargeFront(*p); });
    w.onClick(record_window::BackCoverLabel, [p] { showBack(*p); });
    w.onClick(record_window::CoverCaption, [p] { copyCoverPicture(*p, record_window::CoverPicture); });
}

// A failure here ends ShowCR's last step quietly: a missing or unreadable icon file leaves the
// previous picture (with the border already given).
void showMediaIcon(FrmIstoriki& w)
{
    const std::string_view id = identity(w);
    if (const char* file = mediaIconFile(id)) {
        w.setBorder(record_window::MediaIcon, true);
        loadWholePicture(w, record_window::MediaIcon, w.app().paths().host(file).string());
        w.setAccessibleName(record_window::MediaIcon, std::string("Medium: ") + mediaIconName(id));
        return;
    }
    w.setBorder(record_window::MediaIcon, false);
    w.clearPicture(record_window::MediaIcon);
    w.setAccessibleName(record_window::MediaIcon, "Medium");
}

void addCoverWindows(Application& app)
{
    app.add(std::make_unique<FrmCoverPicture>(app, cover_window::FrontWindow));
    app.add(std::make_unique<FrmCoverPicture>(app, cover_window::BackWindow));
}

} // namespace melodrion
