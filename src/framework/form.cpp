/*
 * Keeps the state of one window (controls, menus, status panels, timers, caption, size) and passes
 * changes between the program and the platform. Setters go from the program outwards: they write
 * the state first and tell the platform only once the form is loaded. userEdit, click, select,
 * timer and key come the other way, and handlers found by name are run through
 * Application::deliver. Controls, menus and timers must be added before handlers are bound to
 * them, and keepDesign must have run before restoreDesign has anything to put back. Looking up an
 * unknown control or menu item throws a Failure.
 */
#include "form.h"

#include "application.h"
#include "codepage.h"
#include "errors.h"
#include "keys.h"
#include "picture_info.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>

namespace melodrion {

Form::Form(Application& app, std::string name) : m_app(app), m_name(std::move(name)) {}

Form::~Form() = default;

// The controls are copied by value, so later changes to the live ones leave the design alone.
// Timers are not part of it: restoreDesign stops them instead. A second call replaces the first
// design whole.
void Form::keepDesign()
{
    Design d;
    for (const auto& c : m_controls)
        d.controls.push_back(*c);
    d.menus = m_menus;
    d.statusPanels = m_statusPanels;
    d.caption = m_caption;
    d.width = m_width;
    d.height = m_height;
    m_design = std::move(d);
}

// Puts the state back by plain assignment and tells the platform nothing, even when the form is
// loaded.
void Form::restoreDesign()
{
    if (!m_design)
        return;
    // Assigns into the existing Control objects instead of making new ones, because m_byName and
    // references held by callers point at them. Controls are matched by position, and one added
    // after the design was kept stays as it is.
    for (size_t i = 0; i < m_controls.size() && i < m_design->controls.size(); ++i)
        *m_controls[i] = m_design->controls[i];
    m_menus = m_design->menus;
    m_statusPanels = m_design->statusPanels;
    m_caption = m_design->caption;
    // The version rises even when the restored caption equals the present one, and the changed
    // range covers the whole text.
    ++m_captionVersion;
    m_captionChangedFrom = 0;
    m_captionChangedTo = m_caption.size();
    m_width = m_design->width;
    m_height = m_design->height;
    for (auto& t : m_timers)
        t.enabled = false;
}

void Form::setCaption(const std::string& caption)
{
    // A scan sets the caption for every entry it examines, with a counter near the end that
    // changes every time: the end is compared first, the whole text only when that is equal.
    const std::size_t n = caption.size();
    // The equal length and the minimum of 16 are tested first, so that n - 16 cannot wrap below
    // zero and both reads stay inside their strings. With two captions of 40 bytes, bytes 24 to 39
    // are compared; shorter captions go straight to the full comparison.
    const bool endsDiffer = n == m_caption.size() && n >= 16 &&
                            std::memcmp(caption.data() + n - 16, m_caption.data() + n - 16, 16) != 0;
    if (!endsDiffer && caption == m_caption)
        return;
    m_caption = caption;
    ++m_captionVersion;
    // The length may have changed too, so the range is the whole new caption and not just the
    // bytes that differ.
    m_captionChangedFrom = 0;
    m_captionChangedTo = m_caption.size();
    if (m_loaded)
        m_app.platform().captionChanged(*this);
}

void Form::setCaption(CountingCaption& counting, const std::string& head, std::int32_t counter, std::int32_t count)
{
    // Each write to m_caption in this class raises m_captionVersion. A caption set by other means
    // since the last call therefore reaches make with a different version from the one last given
    // to made, and made must be told the current version on both paths.
    if (!counting.make(m_caption, m_captionVersion, head, counter, count)) {
        counting.made(m_captionVersion); // the caption is already what it would make
        return;
    }
    counting.made(++m_captionVersion);
    m_captionChangedFrom = counting.changedFrom();
    m_captionChangedTo = counting.changedTo();
    if (m_loaded)
        m_app.platform().captionChanged(*this);
}

void Form::setWidth(int twips) { setSize(twips, m_height); }
void Form::setHeight(int twips) { setSize(m_width, twips); }

// Both sizes are stored before the single call, so the platform never sees a new width with the
// old height. setWidth and setHeight come through here with the other size unchanged.
void Form::setSize(int widthTwips, int heightTwips)
{
    if (widthTwips == m_width && heightTwips == m_height)
        return;
    m_width = widthTwips;
    m_height = heightTwips;
    if (m_loaded)
        m_app.platform().sizeChanged(*this);
}

Control* Form::findControl(const std::string& name)
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const Control* Form::findControl(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// Setters call this before they change anything, so a wrong name throws and leaves the form as it
// was.
Control& Form::control(const std::string& name)
{
    if (auto* c = findControl(name))
        return *c;
    throw Failure(Condition::General, m_name + " has no control " + name);
}

const Control& Form::control(const std::string& name) const
{
    if (auto* c = findControl(name))
        return *c;
    throw Failure(Condition::General, m_name + " has no control " + name);
}

bool Form::hasControl(const std::string& name) const { return findControl(name) != nullptr; }

Control& Form::addControl(Control c)
{
    // Each control has its own allocation, so its address holds while the vector grows; m_byName
    // and the returned reference depend on that. If a name is added twice, both controls stay in
    // the list but lookups find the later one.
    m_controls.push_back(std::make_unique<Control>(std::move(c)));
    Control& added = *m_controls.back();
    m_byName[added.name] = &added;
    return added;
}

void Form::controlChanged(const Control& c)
{
    if (m_loaded)
        m_app.platform().controlChanged(*this, c);
}

void Form::setText(const std::string& name, const std::string& text)
{
    Control& c = control(name);
    // The limit counts bytes, which are characters in Windows-1253; zero means no limit. With
    // maxLength 5, "abcdefg" becomes "abcde". The comparison below uses the cut text, so a longer
    // text that cuts to what is already there counts as no change.
    std::string t = c.maxLength > 0 && text.size() > static_cast<size_t>(c.maxLength) ? text.substr(0, c.maxLength)
                                                                                        : text;
    if (t == c.text)
        return;
    c.text = std::move(t);
    controlChanged(c);
}

const std::string& Form::text(const std::string& name) const { return control(name).text; }

// Like the setters after it that compare first, it returns early on an equal value, so repeated
// calls cost no platform update.
void Form::setControlCaption(const std::string& name, const std::string& caption)
{
    Control& c = control(name);
    if (c.caption == caption)
        return;
    c.caption = caption;
    controlChanged(c);
}

void Form::setVisible(const std::string& name, bool visible)
{
    Control& c = control(name);
    if (c.visible == visible)
        return;
    c.visible = visible;
    controlChanged(c);
}

void Form::setEnabled(const std::string& name, bool enabled)
{
    Control& c = control(name);
    if (c.enabled == enabled)
        return;
    c.enabled = enabled;
    controlChanged(c);
}

void Form::setControlSize(const std::string& name, int widthTwips, int heightTwips)
{
    Control& c = control(name);
    if (c.rect.width == widthTwips && c.rect.height == heightTwips)
        return;
    c.rect.width = widthTwips;
    c.rect.height = heightTwips;
    controlChanged(c);
}

void Form::setBorder(const std::string& name, bool border)
{
    Control& c = control(name);
    if (c.border == border)
        return;
    c.border = border;
    controlChanged(c);
}

void Form::setAccessibleName(const std::string& name, const std::string& spoken)
{
    Control& c = control(name);
    if (c.accessibleName == spoken)
        return;
    c.accessibleName = spoken;
    controlChanged(c);
}

bool Form::showsUnchanged(const std::string& name, const std::string& hostPath)
{
    const Control& c = control(name);
    // The stored stamp must exist before the two are compared: a missing file gives an empty
    // stamp, and two empty ones would compare equal.
    return c.picture == hostPath && c.pictureStamp && fileStamp(hostPath) == c.pictureStamp;
}

// All the checks that can throw come before the first write to the control, which is what leaves
// the box unchanged on failure.
void Form::loadPicture(const std::string& name, const std::string& hostPath, bool whole)
{
    Control& c = control(name);
    // Taken before the picture is read, so if the file changes in between, the box keeps the older
    // stamp and a later comparison can notice the change.
    const std::optional<FileStamp> stamp = fileStamp(hostPath);
    if (!stamp) {
        std::error_code ec;
        auto parent = std::filesystem::path(hostPath).parent_path();
        // The error code keeps is_directory from throwing; a folder that cannot be examined counts
        // as missing. "pics/a.jpg" without a pics folder gives PathNotFound, while a bare "a.jpg"
        // has no parent to test and gives FileNotFound.
        bool dirMissing = !parent.empty() && !std::filesystem::is_directory(parent, ec);
        throw Failure(dirMissing ? Condition::PathNotFound : Condition::FileNotFound,
                      "File not found: " + hostPath);
    }
    // A file is read and checked once while it stays as it was: every move shows a media icon
    // again. The same file, unchanged, in the same box is still what the box shows.
    const auto facts = m_app.pictureFacts().get(hostPath, *stamp, [&] {
        // Both facts are worked out whatever `whole` says, and `whole` is applied only to the
        // result, so the same facts serve both kinds of call.
        return Application::PictureFacts{m_app.platform().pictureSize(hostPath), jpegCutShort(hostPath)};
    });
    if (!facts.size || (whole && facts.cutShort))
        throw Failure(Condition::General, "Invalid picture: " + hostPath);
    // Stands after the check above, so a cut-short picture already shown still fails when it is
    // asked for with `whole`.
    if (c.picture == hostPath && c.pictureStamp == stamp)
        return;
    c.picture = hostPath;
    c.pictureWidth = facts.size->width;
    c.pictureHeight = facts.size->height;
    c.pictureStamp = stamp;
    controlChanged(c);
}

void Form::clearPicture(const std::string& name)
{
    Control& c = control(name);
    if (c.picture.empty())
        return;
    c.picture.clear();
    c.pictureWidth = c.pictureHeight = 0;
    // Without a stamp showsUnchanged answers false, so a cleared box never passes for one that
    // still shows its file.
    c.pictureStamp.reset();
    controlChanged(c);
}

void sortItems(std::vector<std::string>& items)
{
    // Collectors' lists run to tens of thousands of names and are sorted at every load: the sort
    // orders indices by key, and each name then moves once.
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& i : items)
        keys.push_back(codepage::sortKey(i));
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    // The keys stay where they are and only the indices move. If three items should come out as
    // second, third, first, order ends as 1, 2, 0. Being stable, the sort leaves items with equal
    // keys in their earlier order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    // Each index occurs once in order, so no name is read after it was moved away.
    for (std::uint32_t k : order)
        sorted.push_back(std::move(items[k]));
    items = std::move(sorted);
}

// Stores the list in the order given, without sorting. A list that addItem will extend must
// already be in sortKey order, as sortItems leaves it.
void Form::setItems(const std::string& name, std::vector<std::string> items)
{
    Control& c = control(name);
    c.items = std::move(items);
    controlChanged(c);
}

void Form::addItem(const std::string& name, const std::string& item)
{
    Control& c = control(name);
    std::string key = codepage::sortKey(item);
    // The binary search needs the list sorted by the same key. upper_bound puts the new item after
    // those with an equal key, as if it had been appended and stably sorted; duplicates are kept.
    auto pos = std::upper_bound(c.items.begin(), c.items.end(), key,
                                [](const std::string& k, const std::string& i) { return k < codepage::sortKey(i); });
    c.items.insert(pos, item);
    controlChanged(c);
}

void Form::clearSelection(const std::string& name) { setText(name, ""); }

// Focus is not kept in the form's state: before the load, a call only checks that the control
// exists.
void Form::setFocus(const std::string& name)
{
    Control& c = control(name);
    if (m_loaded)
        m_app.platform().focusChanged(*this, c);
}

// Returns the first item of that name. The reference points into the vector, so it must not be
// kept across an addMenu.
MenuItem& Form::menu(const std::string& name)
{
    for (auto& m : m_menus)
        if (m.name == name)
            return m;
    throw Failure(Condition::General, m_name + " has no menu item " + name);
}

bool Form::hasMenu(const std::string& name) const
{
    return std::any_of(m_menus.begin(), m_menus.end(), [&](const MenuItem& m) { return m.name == name; });
}

void Form::addMenu(MenuItem m) { m_menus.push_back(std::move(m)); }

void Form::addMenus(const std::vector<MenuLine>& lines)
{
    // The name of the menu declared last, which the items and separators after it take as their
    // parent. A menu mnuFile followed by an item mnuEnd gives mnuEnd the parent mnuFile, so a list
    // has to begin with a menu.
    std::string parent;
    for (const MenuLine& l : lines) {
        switch (l.kind) {
        case MenuLine::Kind::Menu:
            addMenu({l.name, l.caption, "", "", true, true, false});
            parent = l.name;
            break;
        case MenuLine::Kind::Item: addMenu({l.name, l.caption, l.shortcut, parent, true, true, false}); break;
        case MenuLine::Kind::Separator: addMenu({"", "-", "", parent, true, true, true}); break;
        }
    }
}

void Form::setMenuEnabled(const std::string& name, bool enabled)
{
    MenuItem& m = menu(name);
    if (m.enabled == enabled)
        return;
    m.enabled = enabled;
    if (m_loaded)
        m_app.platform().menuChanged(*this, m);
}

void Form::setStatus(int panel, const std::string& text)
{
    // A panel out of range is ignored, not thrown. With three panels, 3 writes index 2, while 0
    // and 4 do nothing.
    if (panel < 1 || panel > static_cast<int>(m_statusPanels.size()))
        return;
    m_statusPanels[panel - 1] = text;
    statusChanged(panel);
}

void Form::statusChanged(int panel)
{
    if (m_loaded)
        m_app.platform().statusChanged(*this, panel);
}

void Form::addTimer(Timer t) { m_timers.push_back(std::move(t)); }

// An unknown name does nothing here, unlike in onTimer. The platform is told only when a timer
// really changes.
void Form::setTimerEnabled(const std::string& name, bool enabled)
{
    for (auto& t : m_timers)
        if (t.name == name && t.enabled != enabled) {
            t.enabled = enabled;
            if (m_loaded)
                m_app.platform().timersChanged(*this);
        }
}

// A handler bound to a name the window does not have would never run: the misspelling is
// refused as the window is made, where a test sees it, instead of a command that does nothing.
void Form::onClick(const std::string& name, std::function<void()> handler)
{
    // The empty name is refused by itself, because separators have empty names and hasMenu would
    // find one. Binding the same name again replaces the earlier handler.
    if (name.empty() || (!findControl(name) && !hasMenu(name)))
        throw NoSuchName(m_name + " has no control or menu item " + name + " to bind a click to");
    m_clickHandlers[name] = std::move(handler);
}

void Form::onSelect(const std::string& name, std::function<void()> handler)
{
    const Control* c = findControl(name);
    if (!c || c->kind != ControlKind::ComboBox)
        throw NoSuchName(m_name + " has no list " + name + " to bind a choice to");
    m_selectHandlers[name] = std::move(handler);
}

void Form::onTimer(const std::string& name, std::function<void()> handler)
{
    bool known = false;
    for (const auto& t : m_timers)
        known = known || t.name == name;
    if (!known)
        throw NoSuchName(m_name + " has no timer " + name + " to bind to");
    m_timerHandlers[name] = std::move(handler);
}

void Form::userEdit(const std::string& name, const std::string& text)
{
    Control& c = control(name);
    if (c.readOnly)
        return;
    // Only a cut text is sent back, since the front end then shows more than was kept: with
    // maxLength 4, "abcde" is stored as "abcd" and told. Text that fits is already on the screen.
    if (c.maxLength > 0 && text.size() > static_cast<size_t>(c.maxLength)) {
        c.text = text.substr(0, c.maxLength);
        controlChanged(c);
    } else {
        c.text = text;
    }
}

void Form::click(const std::string& name)
{
    // A control that is disabled or hidden takes no click, even when the click comes from the
    // program and not from the front end.
    if (const Control* c = findControl(name); c && (!c->enabled || !c->visible))
        return;
    for (const auto& m : m_menus)
        if (m.name == name && !m.enabled)
            return;
    auto it = m_clickHandlers.find(name);
    if (it == m_clickHandlers.end())
        return;
    // The handler is copied out of the map, so that it stays alive while it runs even if it binds
    // another handler to the same name.
    auto handler = it->second;
    m_app.deliver(handler);
}

void Form::select(const std::string& list, const std::string& item)
{
    Control& c = control(list);
    // The choice is stored and told before the handler runs, so the handler reads the new text.
    // Choosing the item already shown still runs the handler.
    c.text = item;
    controlChanged(c);
    auto it = m_selectHandlers.find(list);
    if (it == m_selectHandlers.end())
        return;
    auto handler = it->second;
    m_app.deliver(handler);
}

void Form::timer(const std::string& name)
{
    auto it = m_timerHandlers.find(name);
    if (it == m_timerHandlers.end())
        return;
    auto handler = it->second;
    m_app.deliver(handler);
}

namespace {

// Finds the letter after the first single "&", in upper case; "&&" stands for a plain ampersand
// and is stepped over. "Save && E&xit" gives X. An "&" at the very end marks nothing, and a
// caption without a mark gives 0.
char accessLetter(const std::string& caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which Greek letters have where char is signed.
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        }
    }
    return 0;
}

} // namespace

bool Form::key(const KeyChord& chord)
{
    bool took = false;
    // The lambda writes to the local `took`, so deliver must have run it before returning. A click
    // found in here delivers its own handler inside this delivery.
    m_app.deliver([&] {
        if (keyDown(chord)) {
            took = true;
            return;
        }
        const std::string text = chord.text();
        for (const auto& m : m_menus) {
            if (!m.separator && !m.shortcut.empty() && m.shortcut == text) {
                // The key counts as taken even when the item is disabled, so it does not go on to
                // the buttons. The match is on exact text, so shortcuts must be spelled as
                // chord.text() writes them.
                took = true;
                if (m.enabled)
                    click(m.name);
                return;
            }
        }
        if (chord.alt && !chord.ctrl && chord.key.size() == 1) {
            for (const auto& c : m_controls) {
                // accessLetter answers in upper case, so the chord's key must be upper case to
                // match. The first visible, enabled button in the order they were added wins.
                if (c->kind == ControlKind::Button && c->visible && c->enabled && accessLetter(c->caption) == chord.key[0]) {
                    took = true;
                    click(c->name);
                    return;
                }
            }
        }
    });
    return took;
}

void Form::close()
{
    m_app.deliver([&] { m_app.unload(*this); });
}

} // namespace melodrion
