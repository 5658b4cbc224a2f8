#pragma once

#include "file_checks.h"
#include "form.h"
#include "paths.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace melodrion {

// Thrown by Application::end() to unwind the running handler; caught where events are delivered.
struct ProgramEnded {};

constexpr const char* ProductTitle = "Melodrion 5.0x64";

// The running program: its windows (one object each, living for the whole run so that their
// variables survive an unload), the platform and the path mapping.
class Application {
public:
    Application(Platform& platform, PathMap paths);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Platform& platform() { return m_platform; }
    const PathMap& paths() const { return m_paths; }
    // What was found of the picture files shown, kept while their files stay as they were.
    struct PictureFacts {
        std::optional<PictureSize> size; // nullopt: no picture the platform can show
        bool cutShort = false;           // its picture data ends before the picture's end
    };
    FileChecks<PictureFacts>& pictureFacts() { return m_pictureFacts; }

    // Registers a window object; the application owns it.
    Form& add(std::unique_ptr<Form> form);
    Form& form(const std::string& name);
    Form* findForm(const std::string& name);
    template <class T> T& get(const std::string& name) { return dynamic_cast<T&>(form(name)); }
    const std::vector<std::unique_ptr<Form>>& forms() const { return m_forms; }

    // Loads a window when it is not loaded (its load handler runs), shows it, unloads it.
    void load(Form& form);
    void show(Form& form);
    void unload(Form& form);
    // The active window: the last one shown that is still loaded.
    Form* activeForm();

    // Ends the program: every window unloaded at once (no unload handlers), every file closed.
    // Unwinds the running handler.
    [[noreturn]] void end();
    bool ended() const { return m_ended; }

    // Runs an event handler; a program end inside it stops there. Any other failure that no
    // handler treated is shown to the user and the program goes on.
    void deliver(const std::function<void()>& handler);

    // Files other windows keep open register a closer here, so "close every open file" reaches them.
    void addOpenFileCloser(const void* owner, std::function<void()> closer);
    void removeOpenFileCloser(const void* owner);
    void closeAllFiles();

    // The program's start: the record window loads and shows.
    std::function<void(Application&)> startUp;

private:
    Platform& m_platform;
    PathMap m_paths;
    FileChecks<PictureFacts> m_pictureFacts;
    std::vector<std::unique_ptr<Form>> m_forms;
    std::vector<Form*> m_shownOrder;
    std::vector<std::pair<const void*, std::function<void()>>> m_closers;
    bool m_ended = false;
    int m_depth = 0;
};

// Shows a message with the product title.
MsgResult message(Application& app, const std::string& text, MsgIcon icon, MsgButtons buttons = MsgButtons::OK,
                  bool secondDefault = false);

} // namespace melodrion
