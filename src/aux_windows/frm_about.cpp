#include "frm_about.h"

#include "aux_windows/frm_about_names.h"
#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/keys.h"
#include "framework/registry.h"
#include "platform/number_text.h"
#include "storage/record_file.h"

#include <filesystem>

namespace melodrion {

using namespace about_window;

namespace {

constexpr const char* MsInfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr const char* MsInfoTool = "\\MSINFO32.EXE";
// The registry read fills a buffer of 1024 characters, its terminating zero included.
constexpr std::size_t RegistryBuffer = 1024;

Control label(const char* name, Rect r, std::string caption = {})
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Label;
    c.rect = r;
    c.caption = std::move(caption);
    c.transparent = true;
    return c;
}

Control rule(const char* name, Rect r, Rgb colour)
{
    Control c = label(name, r);
    c.transparent = false;
    c.backColor = colour;
    c.decorative = true;
    return c;
}

Control button(const char* name, Rect r, const char* caption, Rgb colour)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Button;
    c.rect = r;
    c.caption = caption;
    c.backColor = colour;
    return c;
}

// A command line that starts the tool at `path` as one word, blanks and all.
std::string commandFor(const std::string& path)
{
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

} // namespace

FrmAbout::FrmAbout(Application& app) : Form(app, Window)
{
    setBackColor({255, 255, 192});
    setBorderStyle(true, false, true, false);
    setMinButton(false);
    setStartPosition(StartPosition::Manual, 2340, 1935);
    // The controls are laid out on a client area of 5730 by 3555 twips: the window's outer size
    // adds the frame and title bar, so that System Info and the contact lines are not cut off.
    setSize(5730 + 90, 3555 + 375);
    setCaption("About ...");

    Control icon;
    icon.name = IconPicture;
    icon.accessibleName = "Melodrion";
    icon.kind = ControlKind::PictureBox;
    icon.rect = {120, 240, 0, 0};
    addControl(std::move(icon));
    addControl(label(TitleLabel, {1050, 240, 3885, 480}));
    addControl(label(VersionLabel, {1050, 780, 3885, 225}));
    addControl(label(CollectionSizeLabel, {1080, 1080, 3975, 255}));
    addControl(label(DescriptionLabel, {1050, 1440, 3885, 930}));
    // The contact lines, below the rule beside the buttons.
    addControl(label(DisclaimerLabel, {255, 2625, 3870, 825}));
    addControl(rule(ShadowRule, {90, 2445, 5654 - 90, 15}, {128, 128, 128}));
    addControl(rule(LightRule, {105, 2460, 5654 - 105, 30}, {255, 255, 255}));
    addControl(button(OkButton, {4245, 2625, 1260, 345}, "OK", {255, 255, 128}));
    addControl(button(SystemInfoButton, {4260, 3075, 1245, 345}, "&System Info...", {192, 192, 0}));

    onClick(OkButton, [this] { this->app().unload(*this); });
    onClick(SystemInfoButton, [this] { StartSysInfo(); });
}

void FrmAbout::onLoad()
{
    // The box counts what the file holds, without the one entry an empty catalogue shows. A
    // file that has gone since the record window opened it holds nothing.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(app().paths().host(RecordFileName), ec);
    const std::int32_t entries = RecordFile::countFor(ec ? 0 : bytes, false);

    setCaption("About ...");
    setControlCaption(VersionLabel, "Melodrion Version:  " + std::to_string(VersionMajor) + "." +
                                         std::to_string(VersionMinor) + "." + std::to_string(VersionRevision));
    setControlCaption(CollectionSizeLabel, "My Collection Version:   " + numberText(entries));
    setControlCaption(TitleLabel, "Melodrion\r\nMade by Melodrion Software for music lovers");
    setControlCaption(DescriptionLabel, "Catalog your Music Collection\r\n"
                                        "Enter music info from CDs, DVDs, LPs, Tapes\r\n"
                                        "Use a seperate entry for each music work");
    // Where a person finds the answers: the manual page, and the README where it is installed
    // beside the program's data (where the build was to install it, for a program not installed).
    std::filesystem::path readme = std::filesystem::path(MELODRION_DOC_DIR) / "README.md";
    if (const auto& data = app().paths().dataDir(); !data.empty()) {
        const auto beside = data.parent_path() / "doc" / "melodrion" / "README.md";
        if (std::filesystem::is_regular_file(beside, ec))
            readme = beside.lexically_normal();
    }
    setControlCaption(DisclaimerLabel, "Questions and suggestions are welcome:\r\n"
                                       "see the manual (man melodrion) and\r\n" +
                                           readme.string());

    // The program's icon is the compact disc of the media icons; without it the box shows none.
    try {
        loadPicture(IconPicture, app().paths().host("Cd.jpg").string());
        const Control& icon = control(IconPicture);
        setControlSize(IconPicture, icon.pictureWidth * 15, icon.pictureHeight * 15);
    } catch (const Failure&) {
    }
}

bool FrmAbout::keyDown(const KeyChord& chord)
{
    // OK is the box's default and cancel button.
    if (chord.ctrl || chord.shift || chord.alt || (chord.key != "Enter" && chord.key != "Esc"))
        return false;
    click(OkButton);
    return true;
}

bool FrmAbout::GetKeyValue(RegistryRoot root, const std::string& keyName, const std::string& valueName,
                           std::string& value)
{
    value.clear();
    if (root != RegistryRoot::LocalMachine)
        return false;
    auto read = app().platform().readRegistry(keyName, valueName);
    // A text that does not fit the buffer with its terminating zero is not read.
    if (!read || read->size() >= RegistryBuffer)
        return false;
    if (!read->empty() && read->back() == '\0')
        read->pop_back();
    value = std::move(*read);
    return true;
}

void FrmAbout::StartSysInfo()
{
    try {
        std::string tool;
        if (!GetKeyValue(RegistryRoot::LocalMachine, MsInfoKey, "PATH", tool)) {
            std::string folder;
            if (!GetKeyValue(RegistryRoot::LocalMachine, MsInfoLocationKey, "MSINFO", folder))
                throw Failure(Condition::FileNotFound, "no system-information tool in the registry");
            tool = folder + MsInfoTool;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(app().paths().host(tool), ec))
                throw Failure(Condition::FileNotFound, "File not found: " + tool);
        }
        const std::string hostPath = codepage::fromUtf8(app().paths().host(tool).string());
        app().platform().startCommand(commandFor(hostPath));
    } catch (const Failure&) {
        message(app(), SysInfoUnavailable, MsgIcon::None);
    }
}

} // namespace melodrion
