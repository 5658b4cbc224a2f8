/*
 * Keeps the program's windows, the order they were shown in, and the way events and the program's
 * end travel. Events come in through deliver, which counts nesting in m_depth. end() takes
 * everything down and throws ProgramEnded, which passes through nested deliver calls and stops at
 * the outermost. Once m_ended is set, load, show and deliver do nothing.
 */
#include "application.h"

#include "errors.h"

#include <algorithm>

namespace melodrion {

Application::Application(Platform& platform, PathMap paths) : m_platform(platform), m_paths(std::move(paths)) {}

Application::~Application() = default;

Form& Application::add(std::unique_ptr<Form> form)
{
    // The design is kept before any load, because load puts it back each time the window opens.
    form->keepDesign();
    m_forms.push_back(std::move(form));
    return *m_forms.back();
}

Form* Application::findForm(const std::string& name)
{
    for (auto& f : m_forms)
        if (f->name() == name)
            return f.get();
    return nullptr;
}

Form& Application::form(const std::string& name)
{
    if (auto* f = findForm(name))
        return *f;
    throw Failure(Condition::General, "no window " + name);
}

void Application::load(Form& form)
{
    if (form.isLoaded() || m_ended)
        return;
    form.restoreDesign();
    // Marked before the load handler runs, so a handler that loads or shows its own window does
    // not start a second load.
    form.markLoaded(true);
    m_platform.formLoaded(form);
    form.onLoad();
}

void Application::show(Form& form)
{
    if (m_ended)
        return;
    load(form);
    // The load handler may have unloaded the window again, and then there is nothing to show.
    if (m_ended || !form.isLoaded())
        return;
    // Dropping the old entry first keeps a window in the list once, at its latest place.
    m_shownOrder.erase(std::remove(m_shownOrder.begin(), m_shownOrder.end(), &form), m_shownOrder.end());
    m_shownOrder.push_back(&form);
    m_platform.formShown(form);
}

void Application::unload(Form& form)
{
    if (!form.isLoaded())
        return;
    form.onUnload();
    // The handler may have left the window unloaded; going on would report it to the platform
    // twice.
    if (!form.isLoaded())
        return;
    form.markLoaded(false);
    for (auto& t : form.timers())
        t.enabled = false;
    m_shownOrder.erase(std::remove(m_shownOrder.begin(), m_shownOrder.end(), &form), m_shownOrder.end());
    m_platform.formUnloaded(form);
}

Form* Application::activeForm()
{
    for (auto it = m_shownOrder.rbegin(); it != m_shownOrder.rend(); ++it)
        if ((*it)->isLoaded())
            return *it;
    // A window loaded but never shown still counts, so it keeps deliver from ending the program.
    for (auto& f : m_forms)
        if (f->isLoaded())
            return f.get();
    return nullptr;
}

void Application::end()
{
    if (!m_ended) {
        // Set before the closers and the platform are called, so a call back into load or show
        // returns at once.
        m_ended = true;
        closeAllFiles();
        for (auto& f : m_forms) {
            if (f->isLoaded()) {
                f->markLoaded(false);
                for (auto& t : f->timers())
                    t.enabled = false;
                m_platform.formUnloaded(*f);
            }
        }
        m_shownOrder.clear();
        m_platform.programEnded();
    }
    throw ProgramEnded{};
}

void Application::deliver(const std::function<void()>& handler)
{
    if (m_ended)
        return;
    ++m_depth;
    try {
        handler();
    } catch (const ProgramEnded&) {
        --m_depth;
        // With a handler inside a handler, the inner failure brings the depth from 2 to 1 and is
        // rethrown; the outer one reaches 0 and shows the message.
        if (m_depth > 0)
            throw;
        return;
    } catch (const Failure& f) {
        --m_depth;
        if (m_depth > 0)
            throw;
        // A failure that no handler treats: say what it was and go on.
        message(*this, f.what(), MsgIcon::Error);
        return;
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
    if (m_depth == 0 && !m_ended && activeForm() == nullptr) {
        // The program ends when none of its windows remains.
        try {
            end();
        } catch (const ProgramEnded&) {
        }
    }
}

void Application::addOpenFileCloser(const void* owner, std::function<void()> closer)
{
    m_closers.emplace_back(owner, std::move(closer));
}

void Application::removeOpenFileCloser(const void* owner)
{
    m_closers.erase(std::remove_if(m_closers.begin(), m_closers.end(), [&](const auto& p) { return p.first == owner; }),
                    m_closers.end());
}

void Application::closeAllFiles()
{
    // Moved out first, so a closer that calls removeOpenFileCloser does not change the list being
    // walked.
    auto closers = std::move(m_closers);
    m_closers.clear();
    for (auto& c : closers)
        c.second();
}

MsgResult message(Application& app, const std::string& text, MsgIcon icon, MsgButtons buttons, bool secondDefault)
{
    return app.platform().showMessage(text, buttons, icon, ProductTitle, secondDefault);
}

} // namespace melodrion
