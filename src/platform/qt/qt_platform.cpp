#include "qt_platform.h"

#include "form_window.h"
#include "help_viewer.h"
#include "job_window.h"
#include "framework/errors.h"
#include "framework/registry.h"
#include "qt_keys.h"
#include "qt_printer.h"
#include "qt_text.h"
#include "window_fit.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QScreen>
#include <QStyle>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace melodrion {

QtPlatform::QtPlatform(PathMap paths)
    : m_paths(std::move(paths)),
      m_openFolder([](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); })
{
    // The program ends when the window objects say so, not when the last window hides (the
    // record window hides before the splash or the multi window shows).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_printer = std::make_unique<QtPrinter>(m_paths, [this](const QString& pdf) {
        // Told once a run, so it says where the printouts after this one go as well.
        QMessageBox box(QMessageBox::Information, QString::fromLatin1("Melodrion 5.0x64"),
                        QStringLiteral("No printer is installed. The printout was saved as\n%1\n\n"
                                       "Later printouts go to the same folder too:\n%2\n"
                                       "This note is not shown again until Melodrion is started anew.")
                            .arg(QDir::toNativeSeparators(pdf), QDir::toNativeSeparators(QFileInfo(pdf).absolutePath())),
                        QMessageBox::Ok, dialogParent());
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    });
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshNow(); });
    qApp->installEventFilter(this);
}

QtPlatform::~QtPlatform()
{
    if (qApp)
        qApp->removeEventFilter(this);
    for (auto& [form, window] : m_windows)
        delete window;
}

// --- calls into the program ---

void QtPlatform::run(const std::function<void()>& call)
{
    ++m_busy;
    try {
        call();
    } catch (const std::exception& e) {
        // Handlers treat their own failures; this is a fault that escaped them. Say so rather
        // than lose the program.
        QMessageBox::critical(dialogParent(), QString::fromLatin1("Melodrion 5.0x64"), QString::fromUtf8(e.what()));
    }
    --m_busy;
    if (m_busy == 0) {
        // The final caption and status of a handler always reach the screen.
        m_refreshTimer.stop();
        for (auto& [form, window] : m_windows)
            window->applyPending();
        m_sinceRefresh.restart();
        if (!m_deferred.empty() && !m_flushScheduled) {
            m_flushScheduled = true;
            QTimer::singleShot(0, this, [this] { flushDeferred(); });
        }
    }
}

void QtPlatform::later(std::function<void()> call)
{
    if (m_busy > 0) {
        m_deferred.push_back(std::move(call));
        return;
    }
    run(call);
}

void QtPlatform::flushDeferred()
{
    m_flushScheduled = false;
    while (!m_deferred.empty() && m_busy == 0) {
        auto call = std::move(m_deferred.front());
        m_deferred.pop_front();
        run(call);
    }
}

void QtPlatform::refreshSoon()
{
    // While a refresh is already due, the clock is read only every 64th change: a scan changes
    // the caption on every entry, and reading the clock each time would cost more than the scan.
    if (m_refreshTimer.isActive() && (++m_changesSinceClock & 63u) != 0)
        return;
    if (!m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= RefreshMs) {
        refreshNow();
    } else if (!m_refreshTimer.isActive()) {
        m_refreshTimer.start(std::max<int>(1, RefreshMs - static_cast<int>(m_sinceRefresh.elapsed())));
    }
}

void QtPlatform::refreshNow()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_refreshTimer.stop();
    bool changed = false;
    for (auto& [form, window] : m_windows)
        changed = window->applyPending() || changed;
    m_sinceRefresh.restart();
    // Inside a long loop the window repaints now, but keeps the user's input for later.
    if (changed && m_busy > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_refreshing = false;
}

// --- windows ---

FormWindow* QtPlatform::windowOf(const Form& form) const
{
    if (&form == m_lastForm)
        return m_lastWindow;
    auto it = m_windows.find(&form);
    m_lastForm = &form;
    m_lastWindow = it == m_windows.end() ? nullptr : it->second;
    return m_lastWindow;
}

QMainWindow* QtPlatform::window(const std::string& formName) const
{
    for (auto& [form, window] : m_windows)
        if (form->name() == formName)
            return window;
    return nullptr;
}

FormWindow* QtPlatform::formWindowFor(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    auto* top = dynamic_cast<FormWindow*>(widget->window());
    if (!top || !top->alive())
        return nullptr;
    return windowOf(top->form()) == top ? top : nullptr;
}

QWidget* QtPlatform::dialogParent() const
{
    if (FormWindow* active = formWindowFor(QApplication::activeWindow()))
        return active;
    for (auto it = m_shownOrder.rbegin(); it != m_shownOrder.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

QWidget* QtPlatform::ownerOf(const QWidget* box) const
{
    for (auto it = m_shownOrder.rbegin(); it != m_shownOrder.rend(); ++it)
        if (*it != box && (*it)->isVisible() && (*it)->alive())
            return *it;
    return nullptr;
}

void QtPlatform::stepZoom(int direction)
{
    const int percent = direction == 0 ? 100 : m_settings.nextStep(direction);
    if (percent == m_settings.zoomPercent())
        return;
    m_settings.setZoomPercent(percent);
    for (auto& [form, window] : m_windows)
        if (window->followsZoom())
            window->zoomChanged();
}

void QtPlatform::formLoaded(Form& form)
{
    if (FormWindow* old = windowOf(form)) {
        old->unload();
        m_shownOrder.erase(std::remove(m_shownOrder.begin(), m_shownOrder.end(), old), m_shownOrder.end());
    }
    auto* window = new FormWindow(*this, form);
    m_windows[&form] = window;
    m_lastForm = nullptr;
    window->setLockStates(m_capsLock, m_numLock);
}

void QtPlatform::formShown(Form& form)
{
    if (FormWindow* w = windowOf(form)) {
        m_shownOrder.erase(std::remove(m_shownOrder.begin(), m_shownOrder.end(), w), m_shownOrder.end());
        m_shownOrder.push_back(w);
        w->showForm();
    }
}

void QtPlatform::formUnloaded(Form& form)
{
    auto it = m_windows.find(&form);
    if (it == m_windows.end())
        return;
    FormWindow* w = it->second;
    m_windows.erase(it);
    m_lastForm = nullptr;
    m_shownOrder.erase(std::remove(m_shownOrder.begin(), m_shownOrder.end(), w), m_shownOrder.end());
    w->unload();
}

void QtPlatform::captionChanged(Form& form)
{
    if (FormWindow* w = windowOf(form)) {
        w->captionChanged();
        refreshSoon();
    }
}

void QtPlatform::statusChanged(Form& form, int panel)
{
    if (FormWindow* w = windowOf(form)) {
        w->statusChanged(panel);
        refreshSoon();
    }
}

void QtPlatform::sizeChanged(Form& form)
{
    if (FormWindow* w = windowOf(form))
        w->sizeChanged();
}

void QtPlatform::controlChanged(Form& form, const Control& c)
{
    if (FormWindow* w = windowOf(form))
        w->controlChanged(c);
}

void QtPlatform::menuChanged(Form& form, const MenuItem& m)
{
    if (FormWindow* w = windowOf(form))
        w->menuChanged(m);
}

void QtPlatform::focusChanged(Form& form, const Control& c)
{
    if (FormWindow* w = windowOf(form))
        w->focusChanged(c);
}

void QtPlatform::timersChanged(Form& form)
{
    if (FormWindow* w = windowOf(form))
        w->timersChanged();
}

void QtPlatform::programEnded()
{
    m_deferred.clear();
    QCoreApplication::quit();
}

// --- keys ---

void QtPlatform::trackLockKeys(const QEvent* event)
{
    // Qt tells nothing of the lock keys; the X11 state that comes with each key event does
    // (Lock is the Caps Lock bit, Mod2 the usual Num Lock bit).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto state = static_cast<const QKeyEvent*>(event)->nativeModifiers();
    const bool caps = (state & 0x02) != 0, num = (state & 0x10) != 0;
    if (caps == m_capsLock && num == m_numLock)
        return;
    m_capsLock = caps;
    m_numLock = num;
    for (auto& [form, window] : m_windows)
        window->setLockStates(caps, num);
}

bool QtPlatform::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        m_routedKey = nullptr;
        FormWindow* w = formWindowFor(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && w->zoomKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
        if (!w || !chordFromQt(key->key(), key->modifiers()))
            return false;
        // The key goes to the window object first, as a key press; no shortcut of Qt's may
        // take it before (the menu bar's own access letters come after, see menuBarKey).
        key->accept();
        return true;
    }
    case QEvent::KeyPress: {
        trackLockKeys(event);
        if (event == m_routedKey)
            return false; // the same press on its way up to the parent widgets
        FormWindow* w = formWindowFor(watched);
        if (!w)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The zoom is the desktop's own: no window object sees its keys.
        if (const auto zoom = w->zoomKey(key->key(), key->modifiers())) {
            if (m_busy == 0)
                stepZoom(*zoom);
            return true;
        }
        auto chord = chordFromQt(key->key(), key->modifiers());
        if (!chord)
            return false;
        m_routedKey = event;
        bool took = false;
        Form& form = w->form();
        QPointer<FormWindow> window(w);
        run([&] { took = form.key(*chord); });
        if (took)
            return true;
        if (window && window->alive() && window->menuBarKey(key->key(), key->modifiers()))
            return true;
        return false;
    }
    case QEvent::KeyRelease:
        m_routedKey = nullptr;
        trackLockKeys(event);
        return false;
    default:
        return false;
    }
}

// --- modal boxes ---

namespace {

// A message or a one-line question has a close button and nothing to minimise or maximise.
constexpr Qt::WindowFlags OneQuestionFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The program's own paths a message names ("C:\Program Files\Melodrion400\..."): each runs from
// its drive letter to the end of its line, less a closing full stop or comma.
std::vector<std::string> programPathsIn(const std::string& prompt)
{
    std::vector<std::string> found;
    size_t lineStart = 0;
    while (lineStart <= prompt.size()) {
        size_t lineEnd = prompt.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = prompt.size();
        const std::string line = prompt.substr(lineStart, lineEnd - lineStart);
        for (size_t at = 0; at + 3 <= line.size(); ++at) {
            if ((line[at] == 'C' || line[at] == 'c') && line[at + 1] == ':' && line[at + 2] == '\\' &&
                (at == 0 || line[at - 1] == ' ' || line[at - 1] == '"' || line[at - 1] == '<')) {
                std::string path = line.substr(at);
                while (!path.empty() && (path.back() == ' ' || path.back() == '.' || path.back() == ',' ||
                                         path.back() == '"' || path.back() == '>'))
                    path.pop_back();
                found.push_back(path);
                break;
            }
        }
        lineStart = lineEnd + 2;
    }
    return found;
}

// The nearest folder of a host path that exists: the path itself, or the first of its parents.
QString nearestFolder(const QString& hostPath)
{
    QFileInfo info(hostPath);
    if (info.isDir())
        return info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    while (!dir.exists() && !dir.isRoot())
        if (!dir.cdUp())
            break;
    return dir.absolutePath();
}

} // namespace

namespace {

// The width a window needs to show its whole title: the text in a bold title face, and beside it
// the window icon and the title bar's buttons with their margins.
int titleBarWidth(const QWidget& window, const QString& title)
{
    QFont face = QApplication::font("QMdiSubWindowTitleBar");
    face.setBold(true);
    const int button = std::max(18, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return QFontMetrics(face).horizontalAdvance(title) + 3 * button + 24;
}

// The width a box needs for its whole title, or `atLeast` if that is more, at most the screen's.
int titleWidthOnScreen(const QWidget& box, int atLeast = 0)
{
    int width = std::max(atLeast, titleBarWidth(box, box.windowTitle()));
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 32);
    return width;
}

// A box's texts at the zoom of the window it stands over (the user's zoom over none), as large as
// that window's.
void zoomLikeItsWindow(QWidget& box, double userZoom)
{
    const auto* owner = dynamic_cast<const FormWindow*>(box.parentWidget());
    const double zoom = owner ? owner->zoom() : userZoom;
    if (zoom == 1.0)
        return;
    QFont font = box.font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom))));
    else
        font.setPointSizeF(font.pointSizeF() * zoom);
    box.setFont(font);
}

// A message box sizes itself to its text alone; a spacer across its grid's last row makes it at
// least as wide as its title, within the screen.
void widenToTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    int width = titleWidthOnScreen(box);
    const QMargins m = grid->contentsMargins();
    width -= m.left() + m.right();
    if (width > 0)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// A question over a page stands where it hides none of the page's key column (the "Opus No" at
// the right of each entry): below the page's last line where the window has room for it there,
// else at the window's lower left corner.
void placeBesideThePage(QWidget& box, QScrollArea& page)
{
    box.adjustSize();
    QWidget* window = page.window();
    const QSize frame = box.frameGeometry().size() - box.geometry().size();
    const QSize outer = box.size() + (frame.isValid() ? frame : QSize()) + QSize(8, 32);
    const QWidget* lines = page.widget();
    const QPoint pageTop = lines->mapToGlobal(QPoint(0, 0));
    const int pageBottom = std::min(pageTop.y() + lines->minimumHeight(), page.viewport()->mapToGlobal(QPoint(0, page.viewport()->height())).y());
    const QRect view(page.viewport()->mapToGlobal(QPoint(0, 0)), page.viewport()->size());
    QPoint at;
    if (view.bottom() - pageBottom >= outer.height() + 4)
        at = QPoint(view.center().x() - outer.width() / 2, pageBottom + 4);
    else
        at = QPoint(view.left(), view.bottom() - outer.height());
    if (const QScreen* screen = window->screen())
        at = keptInside(QRect(at, outer), screen->availableGeometry());
    box.move(at);
}

// While a question waits over a window whose drawing is taller than its view (a page of the multi
// window on a small screen), the keys that page through a text and the mouse wheel, given to the
// question, scroll the drawing: every line of the page can be read before it is answered.
class PageScroller : public QObject {
public:
    // Sees the keys and wheel turns of every widget of the box (the focused button gets them).
    PageScroller(QWidget* box, QScrollArea* page) : QObject(box), m_box(box), m_page(page)
    {
        qApp->installEventFilter(this);
        // The window under a question takes no mouse: where the page is taller than its view, the
        // box has a scroll bar of its own that moves it.
        QScrollBar* pageBar = page->verticalScrollBar();
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (pageBar->maximum() <= 0 || !grid)
            return;
        auto* bar = new QScrollBar(Qt::Vertical, box);
        bar->setObjectName(QStringLiteral("pageScroll"));
        bar->setAccessibleName(QStringLiteral("Page"));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(pageBar->minimum(), pageBar->maximum());
        bar->setSingleStep(pageBar->singleStep());
        bar->setPageStep(pageBar->pageStep());
        bar->setValue(pageBar->value());
        connect(bar, &QScrollBar::valueChanged, pageBar, &QScrollBar::setValue);
        connect(pageBar, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
        connect(pageBar, &QScrollBar::rangeChanged, bar, &QScrollBar::setRange);
        grid->addWidget(bar, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    ~PageScroller() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_page || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_box)
            return false;
        QScrollBar* down = m_page->verticalScrollBar();
        QScrollBar* across = m_page->horizontalScrollBar();
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const bool sideways = wheel->angleDelta().x() != 0 || (wheel->modifiers() & Qt::ShiftModifier);
            QScrollBar* bar = sideways ? across : down;
            const int turn = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
            bar->setValue(bar->value() - turn / 120 * 3 * bar->singleStep());
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        QScrollBar* bar = down;
        switch (key->key()) {
        case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
        case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
        case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
        case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
        case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
        case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
        // Left and right move between the buttons, unless the page is wider than its view.
        case Qt::Key_Left: action = QAbstractSlider::SliderSingleStepSub; bar = across; break;
        case Qt::Key_Right: action = QAbstractSlider::SliderSingleStepAdd; bar = across; break;
        default: return false;
        }
        if (bar == across && across->maximum() == 0)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key is ours, not a button's shortcut
            return true;
        }
        bar->triggerAction(action);
        return true;
    }

private:
    QWidget* m_box;
    QPointer<QScrollArea> m_page;
};

} // namespace

MsgResult QtPlatform::showMessage(const std::string& prompt, MsgButtons buttons, MsgIcon icon,
                                  const std::string& title, bool secondDefault)
{
    QMessageBox::Icon qIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None: qIcon = QMessageBox::NoIcon; break;
    case MsgIcon::Information: qIcon = QMessageBox::Information; break;
    case MsgIcon::Warning: qIcon = QMessageBox::Warning; break;
    case MsgIcon::Question: qIcon = QMessageBox::Question; break;
    case MsgIcon::Error: qIcon = QMessageBox::Critical; break;
    }
    std::vector<std::pair<QMessageBox::StandardButton, MsgResult>> order;
    switch (buttons) {
    case MsgButtons::OK: order = {{QMessageBox::Ok, MsgResult::OK}}; break;
    case MsgButtons::OKCancel: order = {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
    case MsgButtons::YesNo: order = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}}; break;
    case MsgButtons::YesNoCancel:
        order = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    }
    QMessageBox box(qIcon, qtText(title), qtLines(prompt), QMessageBox::NoButton, dialogParent());
    box.setWindowFlags(OneQuestionFrame);
    zoomLikeItsWindow(box, zoom());
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> made;
    for (auto& [button, result] : order)
        made.push_back(box.addButton(button));
    box.setDefaultButton(static_cast<QPushButton*>(made[secondDefault && made.size() > 1 ? 1 : 0]));
    // The message keeps the program's own path; below it the box says where that is on this
    // computer, and a button opens the folder without closing the box.
    const std::vector<std::string> programPaths = programPathsIn(prompt);
    if (!programPaths.empty()) {
        QStringList lines;
        QString folder;
        for (const auto& path : programPaths) {
            const QString host = QString::fromStdString(m_paths.host(path).string());
            lines << host;
            if (folder.isEmpty())
                folder = nearestFolder(host);
        }
        box.setInformativeText(QStringLiteral("On this computer:\n") + lines.join(QLatin1Char('\n')));
        auto* open = box.addButton(QStringLiteral("Open &Folder"), QMessageBox::ActionRole);
        open->setObjectName(QStringLiteral("openFolder"));
        // Its click is ours alone: the box's own handling would close the box.
        QObject::disconnect(open, &QAbstractButton::clicked, nullptr, nullptr);
        connect(open, &QAbstractButton::clicked, this, [this, folder] {
            if (m_openFolder)
                m_openFolder(folder);
        });
    }
    widenToTitle(box);
    // A screen reader names the box by its title, the program's name: what it says is its message,
    // and over a page of the multi window, the page it asks about.
    QString description = qtLines(prompt);
    if (QWidget* parent = box.parentWidget())
        if (auto* page = parent->findChild<QScrollArea*>(QStringLiteral("drawingScroll"))) {
            new PageScroller(&box, page);
            const QString rows = page->widget() ? page->widget()->property("pageRows").toString() : QString();
            if (!rows.isEmpty())
                description += QStringLiteral("\nThe page it asks about: ") + rows;
        }
    box.setAccessibleDescription(description);
    if (QWidget* parent = box.parentWidget())
        if (auto* page = parent->findChild<QScrollArea*>(QStringLiteral("drawingScroll")); page && page->widget())
            placeBesideThePage(box, *page);
    if (buttons == MsgButtons::OK)
        box.setEscapeButton(made[0]);
    else if (buttons == MsgButtons::OKCancel || buttons == MsgButtons::YesNoCancel)
        box.setEscapeButton(made.back());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked)
            return order[i].second;
    // Closed without a button (Esc where no button stands for it): the last button's answer.
    return order.back().second;
}

std::string QtPlatform::askText(const std::string& prompt, const std::string& title)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowFlags(OneQuestionFrame);
    zoomLikeItsWindow(dialog, zoom());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(qtText(title));
    dialog.setLabelText(qtLines(prompt));
    dialog.setAccessibleDescription(qtLines(prompt));
    dialog.setTextValue(QString());
    // Wide enough for the whole title and every line of the prompt, within the screen.
    dialog.adjustSize();
    dialog.resize(titleWidthOnScreen(dialog, dialog.sizeHint().width()), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return coreText(dialog.textValue());
}

namespace {

// "Text (*.txt)|*.txt|All|*.*" as Qt writes it: "Text (*.txt);;All (*.*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(patterns);
        else
            description = QStringLiteral("%1 (%2)").arg(description.left(description.indexOf(QLatin1Char('('))).trimmed(), patterns);
        out << description;
    }
    if (out.isEmpty() && !filter.isEmpty())
        out << filter;
    return out.join(QStringLiteral(";;"));
}

constexpr unsigned OverwritePrompt = 0x2;
constexpr unsigned FileMustExist = 0x1000;

} // namespace

std::string QtPlatform::fileDialog(DialogKind kind, const std::string& title, const std::string& filter,
                                   unsigned flags, const std::string& initial)
{
    // The desktop's own dialog where it has one (a GNOME, KDE or portal platform theme), Qt's
    // otherwise: title, filter, initial name and the overwrite question reach both alike.
    QFileDialog dialog(dialogParent(), qtText(title));
    zoomLikeItsWindow(dialog, zoom());
    dialog.setNameFilter(qtFilter(qtText(filter)));
    if (kind == DialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & OverwritePrompt) == 0);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((flags & FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    // The initial name is a host path (an earlier answer) or a bare name.
    const QString start = QString::fromStdString(initial);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isAbsolute() || start.contains(QLatin1Char('/'))) {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        } else {
            dialog.selectFile(start);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void QtPlatform::beep() { QApplication::beep(); }

// --- pictures ---

std::optional<PictureSize> QtPlatform::pictureSize(const std::string& hostPath)
{
    QImageReader reader(QString::fromStdString(hostPath));
    if (!reader.canRead())
        return std::nullopt;
    const QSize declared = reader.size();
    // A damaged file can have a sound header: only a picture that decodes counts.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QSize size = declared.isValid() ? declared : image.size();
    return PictureSize{size.width(), size.height()};
}

void QtPlatform::copyPictureToClipboard(const std::string& hostPath, PictureSize)
{
    QImage image(QString::fromStdString(hostPath));
    if (image.isNull())
        throw Failure(Condition::General, "Invalid picture: " + hostPath);
    QGuiApplication::clipboard()->setImage(image);
}

Printer& QtPlatform::printer() { return *m_printer; }

// --- outside programs ---

namespace {

bool isJobFile(const QString& program) { return program.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive); }

} // namespace

void QtPlatform::startCommand(const std::string& commandLine)
{
    QStringList words = QProcess::splitCommand(qtText(commandLine));
    if (words.isEmpty())
        throw Failure(Condition::FileNotFound, "File not found: " + commandLine);
    QString program = words.takeFirst();
    if (isJobFile(program)) {
        startJob(commandLine);
        return;
    }
    // A bare name is a file of the working directory, as on the desktop the program came from.
    if (!program.contains(QLatin1Char('/')) && QFileInfo::exists(program))
        program = QFileInfo(program).absoluteFilePath();
    QProcess process;
    process.setProgram(program);
    process.setArguments(words);
    process.setWorkingDirectory(QDir::currentPath());
    // A program of ours (System Info) opens centred over the window it was started from.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (const QWidget* owner = dialogParent()) {
        const QPoint centre = owner->frameGeometry().center();
        env.insert(QStringLiteral("MELODRION_OWNER_CENTRE"), QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y()));
    }
    process.setProcessEnvironment(env);
    if (!process.startDetached())
        throw Failure(Condition::FileNotFound, "File not found: " + commandLine);
}

void QtPlatform::startJob(const std::string& commandLine)
{
    const QStringList words = QProcess::splitCommand(qtText(commandLine));
    if (words.isEmpty() || !isJobFile(words.first())) {
        // Not a job file: an outside program, which says nothing of how it ends.
        startCommand(commandLine);
        m_jobEnd = {};
        m_jobEnded = true;
        return;
    }
    QString error;
    JobWindow* job = JobWindow::start(words.first(), QDir::currentPath(), &error);
    if (!job)
        throw Failure(Condition::FileNotFound, "File not found: " + commandLine + " (" + coreText(error) + ")");
    m_job = job;
    m_jobEnded = false;
    connect(job, &JobWindow::finished, this, [this, job](int status) {
        // The end of the output is what tells why a job failed.
        m_jobEnd = {status, coreLines(job->output().right(4000))};
        m_jobEnded = true;
    });
}

JobEnd QtPlatform::waitForJob()
{
    if (!m_jobEnded && m_job) {
        QEventLoop loop;
        connect(m_job, &JobWindow::finished, &loop, &QEventLoop::quit);
        connect(m_job, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (!m_jobEnded)
            loop.exec();
    }
    return m_jobEnd;
}

void QtPlatform::openHelp(const std::string& hostPath)
{
    if (!m_helpViewer)
        m_helpViewer = std::make_unique<HelpViewer>();
    m_helpViewer->openContents(QString::fromStdString(hostPath), dialogParent());
}

std::optional<std::string> QtPlatform::readRegistry(const std::string& key, const std::string& value)
{
    return readRegistryFile(registryFileFor(m_paths.driveRoot()), key, value);
}

// --- clock ---

DateTime QtPlatform::now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), t.time().second()};
}

namespace {

// The first character of a format that is not a field letter: the locale's separator.
char separatorOf(const QString& format, char fallback)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter())
            continue;
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            return static_cast<char>(c.unicode());
        return fallback;
    }
    return fallback;
}

} // namespace

char QtPlatform::dateSeparator() const { return separatorOf(QLocale().dateFormat(QLocale::ShortFormat), '/'); }

char QtPlatform::timeSeparator() const { return separatorOf(QLocale().timeFormat(QLocale::ShortFormat), ':'); }

} // namespace melodrion
