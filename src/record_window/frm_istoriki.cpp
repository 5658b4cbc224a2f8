#include "frm_istoriki.h"

#include "covers.h"

#include "catalogue/catalogue_folder.h"

#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/file_set.h"
#include "framework/keys.h"
#include "framework/text_files.h"
#include "framework/write_steps.h"
#include "platform/number_text.h"
#include "record_window/cover_windows/frm_cover_picture_names.h"
#include "record_window/frm_istoriki_names.h"
#include "record_window/splash/frm_splash_names.h"

#include <filesystem>
#include <system_error>

namespace melodrion {

namespace {
constexpr const char* CaptionHead = "Melodrion 5.0x64 - My Music Collection - ";
}

const char* boxOf(Field f)
{
    static constexpr const char* boxes[] = {record_window::IdentityBox, record_window::ComposerBox, record_window::TitleBox, record_window::OrchestraBox, record_window::SoloistsBox, record_window::CoverBox};
    return boxes[static_cast<int>(f)];
}

FrmIstoriki::FrmIstoriki(Application& app, std::shared_ptr<Catalogue> catalogue)
    : Form(app, record_window::Window), m_catalogue(std::move(catalogue)), m_cursor(*m_catalogue)
{
    setBackColor({255, 255, 192});
    setBorderStyle(true, false);
    setSize(LoadWidth, ShrunkHeight);
    buildControls();
    buildMenus();

    onClick(record_window::ExitButton, [this] { exitProgram(false); });
    onClick(record_window::ExitItem, [this] { exitProgram(true); });
    for (const char* pic : {record_window::EditRowLeftPicture, record_window::EditRowRightPicture, record_window::FieldsPicture})
        onClick(pic, [this] { this->app().show(this->app().form(splash_window::Window)); });

    installBrowsing(*this);
    installLookupLists(*this);
    installCovers(*this);
}

FrmIstoriki::~FrmIstoriki() = default;

void FrmIstoriki::closeRecordFile()
{
    if (m_cursor.holdsFile()) {
        app().removeOpenFileCloser(this);
        m_cursor.closeFile();
    }
}

std::string FrmIstoriki::plainCaption() const
{
    return CaptionHead + std::string("Opus No: ") + numberText(m_cursor.number()) + "  of " + numberText(m_cursor.count());
}

void FrmIstoriki::setPlainCaption()
{
    static const std::string head = CaptionHead + std::string("Opus No: ");
    setCaption(m_plainCaption, head, m_cursor.number(), m_cursor.count());
}

void FrmIstoriki::storeBoxes(CatalogRecord& record) const
{
    for (size_t f = 0; f < FieldCount; ++f)
        record.store(static_cast<Field>(f), text(boxOf(static_cast<Field>(f))));
}

void FrmIstoriki::showInBoxes(const CatalogRecord& record)
{
    for (size_t f = 0; f < FieldCount; ++f)
        setText(boxOf(static_cast<Field>(f)), record.shown(static_cast<Field>(f)));
}

void FrmIstoriki::ShowCR()
{
    m_cursor.read();
    showInBoxes(m_cursor.entry());
    // From here on a failure ends quietly: the boxes already show the entry.
    try {
        setCaption(plainCaption());
    } catch (const Failure&) {
        return;
    }
    // An icon file that is missing or unreadable leaves the box empty rather than showing the
    // medium of the entry shown before.
    try {
        showMediaIcon(*this);
    } catch (const Failure&) {
        setBorder(record_window::MediaIcon, false);
        clearPicture(record_window::MediaIcon);
        setAccessibleName(record_window::MediaIcon, "Medium");
    }
    // Every way of arriving at an entry ends here, so the open panel follows the entry shown,
    // whichever command moved.
    if (CoverShown == 1)
        ShowCoverImage(*this);
}

void FrmIstoriki::SaveCR()
{
    CatalogRecord record = m_cursor.entry();
    storeBoxes(record);
    m_cursor.save(record);
}

void FrmIstoriki::ShowSRN()
{
    static const std::string head = CaptionHead + std::string("Searching Opus No: ");
    setCaption(m_searchCaption, head, m_cursor.searched(), m_cursor.count());
}

namespace {

// The start-up's failure messages name the lists that are missing or empty and the folder they are
// in, so that the user knows what to restore and where.
std::string withListsNamed(std::string text, const char* what, const std::vector<std::string>& lists,
                           const PathMap& paths)
{
    if (lists.empty())
        return text;
    text += std::string("\r\n\r\n") + what + ":";
    for (const auto& name : lists)
        text += " " + name;
    std::error_code ec;
    auto folder = std::filesystem::absolute(paths.host("."), ec).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    text += "\r\nin the catalogue folder " + codepage::fromUtf8(folder.string());
    return text;
}

std::string missingFilesMessage(const PathMap& paths)
{
    return withListsNamed("One or More Files are Missing. Melodrion Will End", "Missing",
                          missingListFiles(paths.host(".")), paths);
}

std::string internalErrorMessage(const PathMap& paths)
{
    return withListsNamed("Internal Error. Replace Files with your Back Up or Re-Install.", "Empty",
                          emptyListFiles(paths.host(".")), paths);
}

} // namespace

void FrmIstoriki::onLoad()
{
    // A start that ends on an error leaves no new empty record file behind.
    const auto recordPath = app().paths().host(RecordFileName);
    std::error_code ec;
    const bool hadRecordFile = std::filesystem::exists(std::filesystem::symlink_status(recordPath, ec));
    auto discardNewRecordFile = [&] {
        closeRecordFile();
        std::error_code sizeError;
        if (!hadRecordFile && std::filesystem::is_regular_file(recordPath, sizeError) &&
            std::filesystem::file_size(recordPath, sizeError) == 0 && !sizeError)
            steps::unlink(recordPath.c_str());
    };
    try {
        loadSteps();
    } catch (const ProgramEnded&) {
        throw;
    } catch (const CatalogueBusy& busy) {
        std::error_code abs;
        auto folder = std::filesystem::absolute(busy.folder(), abs).lexically_normal();
        if (!folder.has_filename())
            folder = folder.parent_path();
        const bool window = busy.holder().use == CatalogueUse::Window;
        message(app(),
                "This catalogue is in use by " + codepage::fromUtf8(busy.holder().described()) + ":\r\n" +
                    codepage::fromUtf8(folder.string()) + "\r\nOnly one program may write a catalogue at a time: " +
                    (window ? "work in that window, or close it and start again." : "start again once it has ended.") +
                    " Melodrion Will End",
                MsgIcon::Error);
        app().end();
    } catch (const LockFailure& f) {
        message(app(), codepage::fromUtf8(f.what()) + ".\r\nMelodrion Will End", MsgIcon::Error);
        app().end();
    } catch (const WriteFailure& f) {
        // Said as it is, so that nobody restores a back-up over a catalogue that is whole.
        std::error_code abs;
        const auto shown = std::filesystem::absolute(f.file(), abs).lexically_normal();
        const std::string named = "The record file " + codepage::fromUtf8(shown.string());
        if (hadRecordFile)
            message(app(),
                    named + " cannot be opened for writing: " + f.reason() +
                        ".\r\nThe catalogue in it is not damaged and needs no Back Up: make the file writable (or "
                        "start Melodrion where you may write) and start again. Melodrion Will End",
                    MsgIcon::Error);
        else
            message(app(),
                    named + " cannot be created: " + f.reason() +
                        ".\r\nMake its folder writable (or start Melodrion where you may write) and start again. "
                        "Melodrion Will End",
                    MsgIcon::Error);
        discardNewRecordFile();
        app().end();
    } catch (const Failure& f) {
        if (f.condition() == Condition::FileNotFound) {
            message(app(), missingFilesMessage(app().paths()), MsgIcon::Error);
            closeRecordFile();
        } else {
            message(app(), internalErrorMessage(app().paths()), MsgIcon::Error);
        }
        discardNewRecordFile();
        app().end();
    } catch (const std::exception&) {
        message(app(), internalErrorMessage(app().paths()), MsgIcon::Error);
        discardNewRecordFile();
        app().end();
    }
}

void FrmIstoriki::loadSteps()
{
    const PathMap& paths = app().paths();
    for (const char* dir : {"C:\\Program Files", InstallDir, CoversDir})
        ensureDirectory(paths.host(dir));
    setVisible(record_window::EditRowLeftPicture, false);
    setVisible(record_window::EditRowRightPicture, false);
    setSize(LoadWidth, ShrunkHeight);
    setMenuEnabled(record_window::CoverImageItem, false);
    // Every load opens the window narrow, the panel out of sight: the flag says so too, so that
    // IMAGE opens the panel and the moves do not bring it back unasked.
    CoverShown = 0;

    // The lock comes before the record file is opened: taking it settles what a killed writer
    // left, and a second window on a catalogue open elsewhere ends here, having read nothing.
    m_catalogue->lockForWindow(paths.host("."));
    closeRecordFile();
    m_cursor.start(paths.host(RecordFileName));
    app().addOpenFileCloser(this, [this] { m_cursor.closeFile(); });

    loadLookupLists(*this);
    ShowCR();

    // The three decorative pictures are ours to choose; a missing one leaves its box empty.
    const std::pair<const char*, const char*> pictures[] = {
        {record_window::EditRowLeftPicture, "picture1.jpg"}, {record_window::EditRowRightPicture, "picture2.jpg"}, {record_window::FieldsPicture, "picture3.jpg"}};
    for (auto [box, file] : pictures) {
        try {
            loadPicture(box, paths.host(file).string());
        } catch (const Failure&) {
        }
    }

    if (m_cursor.sortedBy() == 1)
        setControlCaption(record_window::ResortNotice, "In this Session your Collection was last Re-Sorted by Identity");
    else if (m_cursor.sortedBy() == 2)
        setControlCaption(record_window::ResortNotice, "In this Session your Collection was last Re-Sorted by Composer");
}

void FrmIstoriki::unloadCoverWindows()
{
    for (const char* name : {cover_window::FrontWindow, cover_window::BackWindow})
        if (Form* f = app().findForm(name))
            app().unload(*f);
}

void FrmIstoriki::exitProgram(bool fromMenu)
{
    // A failed save reaches the user as a message and the program stays, so nothing typed is lost.
    SaveCR();
    closeRecordFile();
    if (fromMenu)
        unloadCoverWindows();
    app().end();
}

void FrmIstoriki::onUnload()
{
    // The close box: nothing is saved.
    unloadCoverWindows();
    closeRecordFile();
}

bool FrmIstoriki::keyDown(const KeyChord& chord)
{
    if (!chord.alt || chord.ctrl || chord.shift)
        return false;
    if (chord.key == "Right" || chord.key == "PageDown") {
        click(record_window::NextButton);
        return true;
    }
    if (chord.key == "Left" || chord.key == "PageUp") {
        click(record_window::PreviousButton);
        return true;
    }
    if (chord.key == "X") {
        exitProgram(false);
        return true;
    }
    return false;
}

} // namespace melodrion
