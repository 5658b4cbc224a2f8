#include "form_window.h"

#include "qt_fonts.h"
#include "qt_platform.h"
#include "qt_text.h"
#include "window_fit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace melodrion {
namespace {

// What the window's outer size spends on the frame, in pixels: the form's width and height
// are outer sizes, as the window definitions give them, so the client area is what remains.
// These are the classic desktop's metrics; with them the record window's shrunk height ends
// just below the button row and its expanded height just below the lookup lists.
constexpr int BorderAllowance = 6;     // left and right, or top and bottom borders together
constexpr int TitleBarAllowance = 19;
constexpr int MenuBarAllowance = 20;
constexpr int StatusBarAllowance = 21;
// How far past the client area a control may end and still be meant to lie inside it.
constexpr int EdgeSlack = 3;

// Placeholders the window objects put into the status-bar panels that show live states.
const std::string CapsPanel = "CAPS", NumPanel = "NUM", DatePanel = "DATE";

QColor color(Rgb c) { return QColor(c.r, c.g, c.b); }

QString cssColor(const QColor& c) { return c.name(QColor::HexRgb); }

// The client area: it paints the window's decorative controls (rules) itself, so that they are
// no widgets a screen reader would find.
class ClientArea : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void(QPainter&)> paintDecoration;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (paintDecoration) {
            QPainter painter(this);
            paintDecoration(painter);
        }
    }
};

// A label, picture or image box that reports clicks. One that runs a command (the cover panel's
// picture, BACK, the caption that copies the cover) is a button to the keyboard and to a screen
// reader: it takes the focus, Space or Enter presses it, and it looks as before but for a dotted
// frame while it has the focus.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;
    bool command = false;

    void makeCommand()
    {
        command = true;
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool press = e->modifiers() == Qt::NoModifier &&
                           (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
        if (command && press && clicked) {
            clicked();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QLabel::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLabel::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent* e) override
    {
        QLabel::paintEvent(e);
        if (command && hasFocus()) {
            QPainter p(this);
            QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

// A clickable label that runs a command, as a screen reader sees it: a button it can press.
class CommandLabelAccessible : public QAccessibleWidget {
public:
    explicit CommandLabelAccessible(ClickLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            auto* label = static_cast<ClickLabel*>(widget());
            if (label->clicked && label->isEnabled())
                label->clicked();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* commandLabelAccessible(const QString&, QObject* object)
{
    if (auto* label = dynamic_cast<ClickLabel*>(object); label && label->command)
        return new CommandLabelAccessible(label);
    return nullptr;
}

QString buttonStyle(const Control& c)
{
    const QColor back = c.backColor ? color(*c.backColor) : QColor(224, 224, 224);
    const QColor fore = c.foreColor ? color(*c.foreColor) : QColor(Qt::black);
    return QStringLiteral("QPushButton{background-color:%1;color:%2;border:1px solid %3;padding:0px 2px;}"
                          "QPushButton:pressed{background-color:%4;}"
                          "QPushButton:focus{border:1px solid black;}"
                          "QPushButton:disabled{color:%5;}")
        .arg(cssColor(back), cssColor(fore), cssColor(back.darker(160)), cssColor(back.darker(125)),
             cssColor(back.darker(200)));
}

// A menu item's text and the key shown beside it: the item's shortcut, or the key its caption
// spells after a run of blanks ("E&xit        Alt+X"). Given as the action's shortcut, the key is
// shown in the menu's key column and told to a screen reader as the item's key, not in its name.
std::pair<QString, QKeySequence> menuTextAndKey(const MenuItem& m)
{
    QString text = qtText(m.caption);
    QString key = QString::fromStdString(m.shortcut);
    if (key.isEmpty()) {
        const qsizetype gap = text.indexOf(QStringLiteral("  "));
        if (gap > 0) {
            const QString tail = text.mid(gap).trimmed();
            const QKeySequence spelled(tail, QKeySequence::PortableText);
            if (!tail.isEmpty() && !tail.contains(QLatin1Char(' ')) && spelled.count() == 1 &&
                spelled.toString(QKeySequence::PortableText) == tail) {
                key = tail;
                text = text.left(gap);
            }
        }
    }
    const QKeySequence sequence(key, QKeySequence::PortableText);
    if (!key.isEmpty() && sequence.isEmpty())
        return {text + QLatin1Char('\t') + key, {}}; // a key Qt cannot spell: shown in the text
    return {text, sequence};
}

// The program routes the keys itself: the key is only shown, and reaches the item only from its
// open menu (where the program's routing does not stand).
void showMenuText(QAction* action, const MenuItem& m)
{
    const auto [text, key] = menuTextAndKey(m);
    if (action->text() != text)
        action->setText(text);
    if (action->shortcut() != key) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcut(key);
    }
}

QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toUpper();
        }
    }
    return {};
}

// A caption as a screen reader says it: without the access letter's "&" and the blanks around.
QString spokenText(const std::string& caption)
{
    QString t = qtText(caption);
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == QLatin1Char('&'))
            t.remove(i, 1); // "&&" keeps one "&"
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.simplified();
}

bool hasLetterOrDigit(const QString& t)
{
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The captions of the labels that stand left of a box on its rows, as a form's field labels do
// ("ORCHESTRA CONDUCTOR" for the box beside both).
QString labelsBeside(const Form& form, const Control& box)
{
    QStringList found;
    for (const auto& c : form.controls()) {
        if (c->kind != ControlKind::Label || c->caption.empty())
            continue;
        const Rect& r = c->rect;
        const bool rowOverlaps = r.top < box.rect.top + box.rect.height && box.rect.top < r.top + r.height;
        if (rowOverlaps && r.left + r.width <= box.rect.left + 60 && box.rect.left - (r.left + r.width) < 1500)
            found << spokenText(c->caption);
    }
    return found.join(QLatin1Char(' '));
}

// The name a screen reader gives a control: the name its window gives it for that, else its
// caption, else the labels beside it, else its tooltip.
QString accessibleNameOf(const Form& form, const Control& c)
{
    if (!c.accessibleName.empty())
        return qtText(c.accessibleName);
    const QString caption = spokenText(c.caption);
    const QString tip = spokenText(c.tooltip);
    if (hasLetterOrDigit(caption))
        return caption;
    if (c.kind == ControlKind::TextBox || c.kind == ControlKind::ComboBox) {
        const QString beside = labelsBeside(form, c);
        if (!beside.isEmpty())
            return beside;
    }
    if (!tip.isEmpty())
        return tip;
    return caption;
}

QFont zoomedFont(QFont font, double zoom)
{
    if (zoom == 1.0)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * zoom);
    return font;
}

// A message panel is named by the message it shows, as a label is by its text.
void nameByText(QLabel* panel)
{
    const QString text = panel->text().simplified();
    panel->setAccessibleName(text.isEmpty() ? QStringLiteral("No message") : text);
}

// The width a status-bar panel needs to show the whole text.
int panelWidth(const QLabel* panel, const QString& text)
{
    const QMargins m = panel->contentsMargins();
    return panel->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * panel->frameWidth() + 4;
}

} // namespace

FormWindow::FormWindow(QtPlatform& platform, Form& form) : QMainWindow(nullptr), m_platform(platform), m_form(form)
{
    static const bool commandLabels = [] {
        QAccessible::installFactory(commandLabelAccessible);
        return true;
    }();
    (void)commandLabels;
    setObjectName(QString::fromStdString(form.name()));
    setAttribute(Qt::WA_DeleteOnClose, false);

    Qt::WindowFlags flags = form.showInTaskbar() ? Qt::Window : Qt::Tool;
    if (!form.controlBox() && form.caption().empty()) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (form.controlBox())
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (form.controlBox() && form.minButton())
            flags |= Qt::WindowMinimizeButtonHint;
        if (form.maxButton())
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);

    auto* client = new ClientArea(this);
    client->paintDecoration = [this](QPainter& painter) {
        for (const auto& c : m_form.controls())
            if (c->decorative && c->visible)
                painter.fillRect(px(c->rect.left), px(c->rect.top), std::max(1, px(c->rect.width)),
                                 std::max(1, px(c->rect.height)), c->backColor ? color(*c->backColor) : QColor(Qt::black));
    };
    if (flags.testFlag(Qt::FramelessWindowHint))
        client->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_client = client;
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, color(form.backColor()));
    m_client->setPalette(pal);
    setCentralWidget(m_client);

    m_zoom = followsZoom() ? m_platform.zoom() : 1.0;
    if (!form.menus().empty())
        buildMenus();
    if (!form.statusPanels().empty())
        buildStatusBar();
    buildControls();
    // Built at the zoom, the menus and the status bar take its fonts too.
    if (m_zoom != 1.0)
        applyZoom(m_zoom);
    sizeChanged();
    timersChanged();
    applyPending();
}

FormWindow::~FormWindow()
{
    // The controls go first, while this window still knows it is gone: a widget may signal a
    // change as it is destroyed, and no such signal may reach a window object that has ended.
    m_unloaded = true;
    for (auto& [name, timer] : m_timers)
        timer->stop();
    delete m_client;
    m_widgets.clear();
}

bool FormWindow::followsZoom() const
{
    if (zoomable())
        return true;
    if (!m_form.backgroundPicture().empty())
        return false;
    return std::none_of(m_form.controls().begin(), m_form.controls().end(), [](const auto& c) {
        return c->stretch && (c->kind == ControlKind::Image || c->kind == ControlKind::PictureBox);
    });
}

int FormWindow::px(int twips) const
{
    if (m_zoom == 1.0)
        return pixels(twips);
    return static_cast<int>(std::lround(twips * m_zoom / TwipsPerPixel));
}

QSize FormWindow::clientArea() const
{
    // The classic frame's allowances are part of the outer twips, so they zoom with them.
    const auto zoomed = [this](int allowance) { return static_cast<int>(std::lround(allowance * m_zoom)); };
    int height = BorderAllowance;
    if (m_form.controlBox() || !m_form.caption().empty())
        height += TitleBarAllowance;
    if (!m_form.menus().empty())
        height += MenuBarAllowance;
    if (!m_form.statusPanels().empty())
        height += StatusBarAllowance;
    QSize client(std::max(1, px(m_form.width()) - zoomed(BorderAllowance)), std::max(1, px(m_form.height()) - zoomed(height)));
    // A control that the window definition lets end a pixel or two past the client area was
    // meant to end at its edge (the frame metrics it was drawn with differ from ours by that
    // much): the area holds it whole. Controls placed further out are beyond the edge on purpose.
    for (const auto& c : m_form.controls()) {
        const int right = px(c->rect.left + c->rect.width), bottom = px(c->rect.top + c->rect.height);
        if (right > client.width() && right - client.width() <= zoomed(EdgeSlack) && px(c->rect.left) < client.width())
            client.setWidth(right);
        if (bottom > client.height() && bottom - client.height() <= zoomed(EdgeSlack) && px(c->rect.top) < client.height())
            client.setHeight(bottom);
    }
    return client;
}

void FormWindow::coreCall(const std::function<void()>& call)
{
    if (alive())
        m_platform.run(call);
}

// --- controls ---

void FormWindow::buildControls()
{
    if (!m_form.backgroundPicture().empty()) {
        const QImage picture(QString::fromStdString(m_form.backgroundPicture()));
        if (!picture.isNull()) {
            auto* back = new QLabel(m_client);
            back->setObjectName(QStringLiteral("backgroundPicture"));
            back->setAccessibleName(QStringLiteral("Background picture"));
            const QSize shown(static_cast<int>(std::lround(picture.width() * m_zoom)),
                              static_cast<int>(std::lround(picture.height() * m_zoom)));
            back->setPixmap(sharpPixmap(picture, shown, devicePixelRatioF()));
            back->setGeometry(0, 0, shown.width(), shown.height());
        }
    }
    for (const auto& c : m_form.controls()) {
        if (c->decorative)
            continue;
        QWidget* w = makeWidget(*c);
        w->setObjectName(QString::fromStdString(c->name));
        m_widgets[c->name] = w;
        apply(*c, w);
    }
}

QWidget* FormWindow::makeWidget(const Control& c)
{
    const std::string name = c.name;
    switch (c.kind) {
    case ControlKind::Button: {
        auto* b = new QPushButton(m_client);
        // Enter presses the button that has the focus, as Space does.
        b->setAutoDefault(true);
        b->setStyleSheet(buttonStyle(c));
        connect(b, &QPushButton::clicked, this, [this, name] { coreCall([&] { m_form.click(name); }); });
        return b;
    }
    case ControlKind::Label: {
        auto* l = new ClickLabel(m_client);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->clicked = [this, name] { coreCall([&] { m_form.click(name); }); };
        if (m_form.hasClickHandler(name))
            l->makeCommand();
        return l;
    }
    case ControlKind::TextBox: {
        if (c.multiLine) {
            auto* t = new QPlainTextEdit(m_client);
            t->setTabChangesFocus(true);
            t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            t->document()->setDocumentMargin(1);
            connect(t, &QPlainTextEdit::textChanged, this, [this, t, name] {
                if (m_updating == 0)
                    coreCall([&] { m_form.userEdit(name, coreLines(t->toPlainText())); });
            });
            return t;
        }
        auto* e = new QLineEdit(m_client);
        connect(e, &QLineEdit::textEdited, this,
                [this, name](const QString& text) { coreCall([&] { m_form.userEdit(name, coreText(text)); }); });
        return e;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(m_client);
        combo->setModel(new QStringListModel(combo));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(8);
        // Measuring tens of thousands of names for a size hint would cost more than loading them.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(1);
        if (auto* view = qobject_cast<QListView*>(combo->view()))
            view->setUniformItemSizes(true);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, name](const QString& text) { coreCall([&] { m_form.userEdit(name, coreText(text)); }); });
        connect(combo, &QComboBox::activated, this, [this, name](int index) {
            const auto& items = m_shownItems[name];
            if (m_updating != 0 || index < 0 || static_cast<size_t>(index) >= items.size())
                return;
            const std::string item = items[static_cast<size_t>(index)];
            coreCall([&] { m_form.select(name, item); });
        });
        return combo;
    }
    case ControlKind::Image:
    case ControlKind::PictureBox: {
        auto* l = new ClickLabel(m_client);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->clicked = [this, name] { coreCall([&] { m_form.click(name); }); };
        if (m_form.hasClickHandler(name))
            l->makeCommand();
        return l;
    }
    }
    return new QWidget(m_client);
}

// Tab goes only to the controls inside the window's visible area: a control that the window's
// size leaves outside (the collapsed record window's edit row and lookup lists) is no stop of the
// focus until the window grows to show it.
void FormWindow::keepFocusInSight(QWidget* w, const QSize& client)
{
    QVariant own = w->property("ownFocusPolicy");
    if (!own.isValid()) {
        own = int(w->focusPolicy());
        w->setProperty("ownFocusPolicy", own);
    }
    const QRect r = w->geometry();
    const int slack = static_cast<int>(std::lround(EdgeSlack * m_zoom));
    const bool inside = r.left() >= 0 && r.top() >= 0 && r.right() < client.width() + slack && r.bottom() < client.height() + slack;
    const auto policy = inside ? Qt::FocusPolicy(own.toInt()) : Qt::NoFocus;
    if (w->focusPolicy() != policy)
        w->setFocusPolicy(policy);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit() && combo->lineEdit()->focusPolicy() != policy)
        combo->lineEdit()->setFocusPolicy(policy);
}

void FormWindow::keepFocusInSight()
{
    const QSize client = clientArea();
    for (auto& [name, w] : m_widgets)
        keepFocusInSight(w, client);
}

void FormWindow::apply(const Control& c, QWidget* w)
{
    ++m_updating;
    w->setGeometry(px(c.rect.left), px(c.rect.top), px(c.rect.width), px(c.rect.height));
    if (m_shownOnce)
        keepFocusInSight(w, clientArea());
    w->setFont(zoomedFont(screenFont(c.font), m_zoom));
    const QString tip = qtText(c.tooltip);
    if (w->toolTip() != tip)
        w->setToolTip(tip);
    const QString spoken = accessibleNameOf(m_form, c);
    if (w->accessibleName() != spoken) {
        w->setAccessibleName(spoken);
        // A list's edit field is a text of its own to a screen reader: it takes the list's name.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(spoken);
    }

    switch (c.kind) {
    case ControlKind::Button: applyButton(c, static_cast<QPushButton*>(w)); break;
    case ControlKind::Label: applyLabel(c, static_cast<QLabel*>(w)); break;
    case ControlKind::TextBox: applyTextBox(c, w); break;
    case ControlKind::ComboBox: applyComboBox(c, static_cast<QComboBox*>(w)); break;
    case ControlKind::Image:
    case ControlKind::PictureBox: applyPictureBox(c, static_cast<QLabel*>(w)); break;
    }
    w->setEnabled(c.enabled);
    w->setVisible(c.visible);
    --m_updating;
}

void FormWindow::applyButton(const Control& c, QPushButton* b)
{
    const QString caption = qtText(c.caption);
    if (b->text() != caption) {
        b->setText(caption);
        // The access letter is shown, but the program presses the button itself (after the
        // window's own key handling), so Qt must not.
        b->setShortcut(QKeySequence());
    }
}

void FormWindow::applyLabel(const Control& c, QLabel* l)
{
    const QString caption = qtText(c.caption);
    if (l->text() != caption)
        l->setText(caption);
    const Qt::Alignment across = c.centered ? Qt::AlignHCenter : c.rightAligned ? Qt::AlignRight : Qt::AlignLeft;
    l->setAlignment(across | Qt::AlignTop);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c.foreColor ? color(*c.foreColor) : QColor(Qt::black));
    if (!c.transparent && c.backColor)
        pal.setColor(QPalette::Window, color(*c.backColor));
    l->setPalette(pal);
    l->setAutoFillBackground(!c.transparent && c.backColor);
    // Over a picture, a transparent label's text gets a halo of the window's colour, so that
    // it stays readable where the picture is busy behind it.
    if (c.transparent && !m_form.backgroundPicture().empty() && !l->graphicsEffect()) {
        auto* halo = new QGraphicsDropShadowEffect(l);
        halo->setOffset(0, 0);
        halo->setBlurRadius(8);
        halo->setColor(color(m_form.backColor()));
        l->setGraphicsEffect(halo);
    }
}

// A text box is a line edit, or a plain text edit when it has several lines.
void FormWindow::applyTextBox(const Control& c, QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, c.foreColor ? color(*c.foreColor) : QColor(Qt::black));
    pal.setColor(QPalette::Base, c.backColor ? color(*c.backColor) : QColor(Qt::white));
    w->setPalette(pal);
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setReadOnly(c.readOnly);
        const QString text = qtLines(c.text);
        if (t->toPlainText() != text) {
            int cursor = t->textCursor().position();
            t->setPlainText(text);
            QTextCursor tc = t->textCursor();
            tc.setPosition(std::min<int>(cursor, static_cast<int>(text.size())));
            t->setTextCursor(tc);
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(c.readOnly);
        e->setMaxLength(c.maxLength > 0 ? c.maxLength : 32767);
        const QString text = qtText(c.text);
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0);
        }
    }
}

void FormWindow::applyComboBox(const Control& c, QComboBox* combo)
{
    applyItems(c, combo);
    const QString text = qtText(c.text);
    if (combo->currentText() != text) {
        combo->setEditText(text);
        combo->lineEdit()->setCursorPosition(0);
    }
    if (c.maxLength > 0)
        combo->lineEdit()->setMaxLength(c.maxLength);
}

void FormWindow::applyPictureBox(const Control& c, QLabel* l)
{
    l->setFrameStyle(c.border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    // A stretched box shows its picture as large as the box holds it, its shape kept, whole
    // and centred; the others show it at its own size (zoomed with the window).
    l->setScaledContents(false);
    l->setAlignment(c.stretch ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    applyPicture(c, l);
}

void FormWindow::applyItems(const Control& c, QComboBox* combo)
{
    auto& shown = m_shownItems[c.name];
    if (shown == c.items)
        return;
    // The items come in the core's order, already sorted: the widget never sorts.
    size_t first = 0;
    while (first < shown.size() && first < c.items.size() && shown[first] == c.items[first])
        ++first;
    const bool oneAdded = c.items.size() == shown.size() + 1 &&
                          std::equal(shown.begin() + static_cast<std::ptrdiff_t>(first), shown.end(),
                                     c.items.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    // A plain list of strings as the model: one item object per name would cost more than
    // reading and sorting the lists (and as much again to free them at the end).
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (oneAdded) {
        combo->insertItem(static_cast<int>(first), qtText(c.items[first]));
    } else {
        QStringList list;
        list.reserve(static_cast<qsizetype>(c.items.size()));
        for (const auto& item : c.items)
            list.append(qtText(item));
        if (model)
            model->setStringList(list);
        else
            combo->addItems(list);
    }
    shown = c.items;
    combo->setCurrentIndex(-1);
}

void FormWindow::applyPicture(const Control& c, QLabel* label)
{
    std::string key;
    const qreal ratio = devicePixelRatioF();
    if (!c.picture.empty()) {
        QFileInfo info(QString::fromStdString(c.picture));
        key = c.picture + '\n' + std::to_string(info.size()) + '\n' +
              std::to_string(info.lastModified().toMSecsSinceEpoch()) + '\n' + std::to_string(label->width()) + 'x' +
              std::to_string(label->height()) + '@' + std::to_string(m_zoom) + '/' + std::to_string(ratio) +
              (c.stretch ? "s" : "");
    }
    auto& shown = m_shownPictures[c.name];
    if (shown == key)
        return;
    shown = key;
    if (key.empty()) {
        label->clear();
        label->setProperty("picturePath", QString());
        return;
    }
    QImageReader reader(QString::fromStdString(c.picture));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const int frame = 2 * label->frameWidth();
    const QSize box(std::max(1, label->width() - frame), std::max(1, label->height() - frame));
    const QSize natural(static_cast<int>(std::lround(image.width() * m_zoom)),
                        static_cast<int>(std::lround(image.height() * m_zoom)));
    QSize size = c.stretch ? fittedSize(image.size(), box) : natural;
    if (c.stretch && !c.growsPicture && size.width() > natural.width())
        size = fittedSize(image.size(), natural);
    label->setPixmap(sharpPixmap(image, size, ratio));
    label->setProperty("picturePath", QString::fromStdString(c.picture));
}

QString FormWindow::shownPicture(const std::string& control) const
{
    QWidget* w = widget(control);
    return w ? w->property("picturePath").toString() : QString();
}

QWidget* FormWindow::widget(const std::string& control) const
{
    auto it = m_widgets.find(control);
    return it == m_widgets.end() ? nullptr : it->second;
}

void FormWindow::controlChanged(const Control& c)
{
    if (QWidget* w = widget(c.name))
        apply(c, w);
    else if (c.decorative)
        m_client->update();
}

void FormWindow::focusChanged(const Control& c)
{
    QWidget* w = widget(c.name);
    if (!w)
        return;
    if (isVisible())
        w->setFocus(Qt::OtherFocusReason);
    else
        m_pendingFocus = w;
}

// --- menus ---

void FormWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);
    std::set<std::string> parents;
    for (const auto& m : m_form.menus())
        if (!m.parent.empty())
            parents.insert(m.parent);

    const auto bindItem = [this](QAction* action, const std::string& name) {
        connect(action, &QAction::triggered, this, [this, name, action] {
            // A check mark is the window object's to set, not the click's to toggle.
            if (action->isCheckable())
                action->setChecked(m_form.menu(name).checked);
            coreCall([&] { m_form.click(name); });
        });
    };
    for (const auto& m : m_form.menus()) {
        const std::string name = m.name;
        QAction* action = nullptr;
        if (m.parent.empty()) {
            if (parents.count(m.name)) {
                QMenu* menu = bar->addMenu(qtText(m.caption));
                menu->setObjectName(QString::fromStdString(m.name));
                m_menus[m.name] = menu;
                action = menu->menuAction();
            } else {
                action = bar->addAction(qtText(m.caption));
                bindItem(action, name);
            }
        } else {
            auto parent = m_menus.find(m.parent);
            if (parent == m_menus.end())
                continue;
            if (m.separator) {
                parent->second->addSeparator()->setVisible(m.visible);
                continue;
            }
            if (parents.count(m.name)) {
                QMenu* sub = parent->second->addMenu(qtText(m.caption));
                sub->setObjectName(QString::fromStdString(m.name));
                m_menus[m.name] = sub;
                action = sub->menuAction();
            } else {
                action = parent->second->addAction(QString());
                showMenuText(action, m);
                bindItem(action, name);
            }
        }
        action->setObjectName(QString::fromStdString(m.name));
        action->setCheckable(m.checked);
        action->setChecked(m.checked);
        action->setEnabled(m.enabled);
        action->setVisible(m.visible);
        if (!m.name.empty())
            m_actions[m.name] = action;
    }
    addZoomItems();
}

// The zoom belongs to the desktop, not to the window objects: its items are ours, at the foot of
// the window's View menu, and their keys are taken before the program sees them (see
// QtPlatform::eventFilter).
void FormWindow::addZoomItems()
{
    auto view = m_menus.find("mnuView");
    if (!zoomable() || view == m_menus.end())
        return;
    QMenu* menu = view->second;
    menu->addSeparator();
    const struct { const char* name; const char* text; const char* key; int step; } items[] = {
        {"zoomIn", "Zoom &In", "Ctrl++", +1}, {"zoomOut", "Zoom &Out", "Ctrl+-", -1}, {"zoomReset", "&Actual Size", "Ctrl+0", 0}};
    for (const auto& item : items) {
        QAction* a = menu->addAction(QString::fromLatin1(item.text));
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcut(QKeySequence(QString::fromLatin1(item.key), QKeySequence::PortableText));
        a->setObjectName(QString::fromLatin1(item.name));
        const int step = item.step;
        connect(a, &QAction::triggered, this, [this, step] {
            if (!m_platform.running())
                m_platform.stepZoom(step);
        });
    }
}

std::optional<int> FormWindow::zoomKey(int key, Qt::KeyboardModifiers modifiers) const
{
    if (!zoomable())
        return std::nullopt;
    // Ctrl++ arrives as Ctrl+Shift+= or Ctrl++ depending on the keyboard; the keypad's keys too.
    const Qt::KeyboardModifiers mods = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::ControlModifier)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return +1;
    case Qt::Key_Minus:
        return -1;
    case Qt::Key_0:
        if (modifiers & Qt::ShiftModifier)
            return std::nullopt;
        return 0;
    default:
        return std::nullopt;
    }
}

void FormWindow::menuChanged(const MenuItem& m)
{
    auto it = m_actions.find(m.name);
    if (it == m_actions.end())
        return;
    QAction* a = it->second;
    if (m_menus.count(m.name)) {
        if (a->text() != qtText(m.caption))
            a->setText(qtText(m.caption));
    } else {
        showMenuText(a, m);
    }
    a->setCheckable(m.checked);
    a->setChecked(m.checked);
    a->setEnabled(m.enabled);
    a->setVisible(m.visible);
}

bool FormWindow::menuBarKey(int key, Qt::KeyboardModifiers modifiers)
{
    QMenuBar* bar = m_form.menus().empty() ? nullptr : menuBar();
    if (!bar)
        return false;
    const auto usable = [](QAction* a) { return a->isVisible() && a->isEnabled() && !a->isSeparator(); };
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        for (QAction* a : bar->actions())
            if (usable(a)) {
                bar->setActiveAction(a);
                return true;
            }
        return false;
    }
    if (modifiers == Qt::AltModifier && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        const QChar letter(key);
        for (QAction* a : bar->actions())
            if (usable(a) && mnemonic(a->text()) == letter) {
                bar->setActiveAction(a);
                return true;
            }
    }
    return false;
}

// --- status bar ---

void FormWindow::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    bar->setToolTip(qtText(m_form.statusTooltip()));
    bar->setAccessibleName(QStringLiteral("Status bar"));
    setStatusBar(bar);
    // The panels stand in the window's order, left to right. The message panel takes the room
    // the others leave and never more: a long message is cut, while the key-state and date
    // panels keep the width of their whole text.
    const auto& panels = m_form.statusPanels();
    for (size_t i = 0; i < panels.size(); ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        l->setContentsMargins(2, 0, 2, 0);
        const std::string& text = panels[i];
        if (text == CapsPanel || text == NumPanel) {
            l->setText(QString::fromStdString(text));
            l->setAlignment(Qt::AlignCenter);
            l->setMinimumWidth(std::max(48, panelWidth(l, l->text())));
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            l->setEnabled(false);
            bar->addWidget(l);
        } else if (text == DatePanel) {
            l->setAlignment(Qt::AlignCenter);
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            bar->addWidget(l);
        } else if (i == 1) {
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(l, 1);
        } else {
            // Fixed, so that the layout keeps the panel's room: a panel the layout may shrink
            // is still drawn at its minimum width, under the message panel beside it.
            l->setMinimumWidth(40);
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            bar->addWidget(l);
        }
        // Panels named by what they show, as the window's status tooltip says of the message panel.
        if (text == CapsPanel)
            l->setAccessibleName(QStringLiteral("Caps Lock"));
        else if (text == NumPanel)
            l->setAccessibleName(QStringLiteral("Num Lock"));
        else if (text == DatePanel)
            l->setAccessibleName(QStringLiteral("Date"));
        else {
            l->setAccessibleDescription(qtText(m_form.statusTooltip()));
            nameByText(l);
        }
        m_panels.push_back(l);
        m_dirtyPanels.insert(static_cast<int>(i) + 1);
    }
    updateDatePanel();
    m_dateTimer = new QTimer(this);
    m_dateTimer->setInterval(60 * 1000);
    connect(m_dateTimer, &QTimer::timeout, this, [this] { updateDatePanel(); });
    m_dateTimer->start();
}

void FormWindow::updateDatePanel()
{
    const auto& panels = m_form.statusPanels();
    for (size_t i = 0; i < panels.size() && i < m_panels.size(); ++i)
        if (panels[i] == DatePanel) {
            const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            m_panels[i]->setText(date);
            m_panels[i]->setFixedWidth(std::max(90, panelWidth(m_panels[i], date)));
        }
}

void FormWindow::setLockStates(bool capsLock, bool numLock)
{
    const auto& panels = m_form.statusPanels();
    for (size_t i = 0; i < panels.size() && i < m_panels.size(); ++i) {
        if (panels[i] == CapsPanel)
            m_panels[i]->setEnabled(capsLock);
        else if (panels[i] == NumPanel)
            m_panels[i]->setEnabled(numLock);
    }
}

bool FormWindow::applyPending()
{
    bool changed = false;
    if (m_captionDirty) {
        m_captionDirty = false;
        const QString title = qtText(m_form.caption());
        if (title != windowTitle()) {
            setWindowTitle(title);
            changed = true;
        }
    }
    const auto& panels = m_form.statusPanels();
    for (int panel : m_dirtyPanels) {
        const size_t i = static_cast<size_t>(panel - 1);
        if (i >= panels.size() || i >= m_panels.size())
            continue;
        if (panels[i] == CapsPanel || panels[i] == NumPanel || panels[i] == DatePanel)
            continue;
        const QString text = qtText(panels[i]);
        if (m_panels[i]->text() != text) {
            m_panels[i]->setText(text);
            nameByText(m_panels[i]);
            changed = true;
        }
    }
    m_dirtyPanels.clear();
    return changed;
}

// --- size, timers, lifecycle ---

QRect FormWindow::availableArea() const
{
    const QScreen* at = isVisible() ? screen() : nullptr;
    if (!at)
        at = QGuiApplication::primaryScreen();
    return at ? at->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
}

namespace {
// The frame the desktop last put round one of our windows: a window not yet shown gets the same.
QSize lastFrameExtra;
bool frameExtraKnown = false;
} // namespace

QSize FormWindow::frameExtra() const
{
    if (isVisible()) {
        const QSize extra = frameGeometry().size() - geometry().size();
        if (extra.width() > 0 || extra.height() > 0 || QGuiApplication::platformName() != QLatin1String("xcb")) {
            lastFrameExtra = extra.expandedTo(QSize(0, 0));
            frameExtraKnown = true;
        }
    }
    if (frameExtraKnown)
        return lastFrameExtra;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // Before any window of ours was framed: a title bar and thin borders, as most desktops draw.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return {8, std::max(title, 24) + 8};
}

void FormWindow::applyZoom(double zoom)
{
    m_zoom = zoom;
    const QFont base = QApplication::font(this);
    if (!m_form.menus().empty()) {
        menuBar()->setFont(zoomedFont(QApplication::font(menuBar()), zoom));
        for (auto& [name, menu] : m_menus)
            menu->setFont(zoomedFont(QApplication::font(menu), zoom));
    }
    if (!m_form.statusPanels().empty()) {
        statusBar()->setFont(zoomedFont(base, zoom));
        for (QLabel* panel : m_panels)
            panel->setFont(zoomedFont(base, zoom));
        updateDatePanel();
    }
    for (const auto& c : m_form.controls())
        if (QWidget* w = widget(c->name))
            apply(*c, w);
    // The drawing area of the multi window zooms its lines too.
    if (QWidget* drawing = findChild<QWidget*>(QStringLiteral("drawingArea"))) {
        QEvent zoomed(ZoomChangedEvent);
        QCoreApplication::sendEvent(drawing, &zoomed);
    }
}

QSize FormWindow::outerSizeAt(double zoom, QSize* content)
{
    if (zoom != m_zoom)
        applyZoom(zoom);
    QSize client = clientArea();
    const QSize inside = m_contentAt && !m_form.fixedBorder() ? m_contentAt(zoom) : QSize();
    client = client.expandedTo(inside);
    // The menu bar folds onto a second line when the window is narrower than its menus.
    const auto barsAt = [this](int width) {
        int bars = 0;
        if (!m_form.menus().empty()) {
            bars += std::max(menuBar()->heightForWidth(width), menuBar()->sizeHint().height());
        }
        if (!m_form.statusPanels().empty())
            bars += statusBar()->sizeHint().height();
        return bars;
    };
    if (content)
        *content = inside.isEmpty() ? QSize() : QSize(inside.width(), inside.height() + barsAt(inside.width()));
    return {client.width(), client.height() + barsAt(client.width())};
}

double FormWindow::leastFitZoom() const
{
    // On a screen of twice the pixels the window may go down to half its zoom: its texts are
    // then as large on the screen as at the designed size on a plain one.
    return std::min(1.0, std::max(0.5, 1.0 / std::max<qreal>(1.0, devicePixelRatioF())));
}

void FormWindow::sizeChanged()
{
    // The window is drawn at the user's zoom, or as much less as it takes for its frame to fit
    // the screen's available area: a window too large for the screen would hide its lower rows
    // and its status bar where nobody can reach them.
    const QRect area = availableArea();
    const QSize extra = frameExtra();
    const QSize room(std::max(1, area.width() - extra.width()), std::max(1, area.height() - extra.height()));
    double zoom = followsZoom() ? m_platform.zoom() : 1.0;
    QSize content;
    QSize outer = outerSizeAt(zoom, &content);
    const auto shrunk = [](double zoom, double shrink) { return std::floor(zoom * shrink * 100.0 - 0.5) / 100.0; };
    if (m_form.fixedBorder()) {
        for (int round = 0; round < 6 && (outer.width() > room.width() || outer.height() > room.height()); ++round) {
            zoom = shrunk(zoom, std::min(double(room.width()) / outer.width(), double(room.height()) / outer.height()));
            if (zoom < 0.3)
                break;
            outer = outerSizeAt(zoom);
        }
        setFixedSize(outer);
    } else {
        // A window with content to show whole (a page that a question asks about) is drawn at
        // the largest zoom at which the screen holds the content; its designed size may go
        // beyond the screen, the content may not.
        const double least = leastFitZoom();
        const auto fits = [&](const QSize& c) { return c.width() <= room.width() && c.height() <= room.height(); };
        double tooLarge = 0;
        for (int round = 0; round < 8 && !content.isEmpty() && zoom > least && !fits(content); ++round) {
            tooLarge = zoom;
            const double shrink = std::min(double(room.width()) / content.width(), double(room.height()) / content.height());
            zoom = std::max(least, std::min(zoom - 0.01, shrunk(zoom, shrink)));
            outer = outerSizeAt(zoom, &content);
        }
        // The bars and the fonts do not shrink in step with the zoom: the largest zoom that fits
        // lies between the one found and the last that did not.
        if (tooLarge > 0 && fits(content)) {
            double found = zoom;
            for (int round = 0; round < 8 && tooLarge - found > 0.011; ++round) {
                const double middle = std::round((found + tooLarge) * 50.0) / 100.0;
                if (middle <= found || middle >= tooLarge)
                    break;
                QSize c;
                outerSizeAt(middle, &c);
                (fits(c) ? found : tooLarge) = middle;
            }
            outer = outerSizeAt(found, &content);
        }
        // A sizable window opens at its size, within the screen, and may be made smaller, down to
        // a usable remainder, or larger.
        outer = outer.boundedTo(room);
        setMinimumSize(std::min(outer.width(), 240), std::min(outer.height(), 160));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (!isMaximized() && !isFullScreen()) {
            resize(outer);
            // The bars' heights at a new zoom are known only once laid out: what they take beyond
            // the reckoning is added, within the screen.
            if (m_contentAt && isVisible() && layout()) {
                layout()->activate();
                const QSize inside = m_contentAt(m_zoom);
                const QSize missing(std::max(0, inside.width() - m_client->width()),
                                    std::max(0, inside.height() - m_client->height()));
                if (missing.width() > 0 || missing.height() > 0)
                    resize((size() + missing).boundedTo(room));
            }
        }
    }
    if (m_shownOnce && isVisible())
        keepOnScreen();
    keepFocusInSight();
}

void FormWindow::contentChanged()
{
    if (!m_contentAt || m_form.fixedBorder() || isMaximized() || isFullScreen())
        return;
    const QSize inside = m_contentAt(m_zoom);
    if (inside.width() <= m_client->width() && inside.height() <= m_client->height())
        return;
    // Not shown yet, the window takes its size when it is sized to open.
    if (isVisible())
        sizeChanged();
}

void FormWindow::keepOnScreen()
{
    const QRect frame(pos(), size() + frameExtra());
    const QPoint at = keptInside(frame, availableArea());
    if (at != pos())
        move(at);
}

void FormWindow::timersChanged()
{
    for (const auto& t : m_form.timers()) {
        QTimer*& timer = m_timers[t.name];
        if (!timer) {
            timer = new QTimer(this);
            const std::string name = t.name;
            connect(timer, &QTimer::timeout, this, [this, name] {
                QPointer<FormWindow> self(this);
                // A tick that falls inside a running handler waits for it, as a tick cannot
                // interrupt the program's one thread.
                m_platform.later([self, name] {
                    if (self && self->alive())
                        self->m_form.timer(name);
                });
            });
        }
        const bool run = t.enabled && t.intervalMs > 0 && alive();
        if (!run) {
            timer->stop();
        } else if (!timer->isActive() || timer->interval() != t.intervalMs) {
            timer->start(t.intervalMs);
        }
    }
}

void FormWindow::showForm()
{
    applyPending();
    if (!m_shownOnce) {
        m_shownOnce = true;
        sizeChanged();
        placeFirstTime();
    }
    show();
    raise();
    activateWindow();
    if (m_pendingFocus) {
        m_pendingFocus->setFocus(Qt::OtherFocusReason);
        m_pendingFocus = nullptr;
    }
}

void FormWindow::placeFirstTime()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = size() + frameExtra();
    // A box (a window kept out of the task bar, as the about box) stands centred over the window
    // it belongs to, the window of ours shown last.
    if ((!m_form.showInTaskbar() && m_form.controlBox()) || m_form.startPosition() == StartPosition::CentreOwner) {
        if (QWidget* owner = m_platform.ownerOf(this)) {
            move(centredOver(frame, owner->frameGeometry(), owner->screen() ? owner->screen()->availableGeometry() : area));
            return;
        }
    }
    switch (m_form.startPosition()) {
    case StartPosition::PlatformDefault:
        return; // the desktop places it, inside the screen
    case StartPosition::Manual:
        move(keptInside(QRect(screen->geometry().topLeft() + QPoint(px(m_form.startLeft()), px(m_form.startTop())), frame),
                        area));
        return;
    case StartPosition::CentreScreen:
    case StartPosition::CentreOwner: // with no window of ours shown
        break;
    }
    QPoint at = keptInside(QRect(area.center() - QPoint(frame.width() / 2, frame.height() / 2), frame), area);
    // A window that would open exactly over another of ours (the back cover over the front
    // one) steps down and right as the desktop cascades windows, so both stay in reach.
    int step = 0;
    std::vector<QPoint> taken;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = dynamic_cast<FormWindow*>(w);
        if (!other || other == this || !other->isVisible())
            continue;
        taken.push_back(other->pos());
        step = std::max(step, other->geometry().top() - other->frameGeometry().top());
    }
    if (step <= 0)
        step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 4;
    for (int tries = 0; tries < 16 && std::find(taken.begin(), taken.end(), at) != taken.end(); ++tries)
        at += QPoint(step, step);
    move(keptInside(QRect(at, frame), area));
}

void FormWindow::unload()
{
    m_unloaded = true;
    for (auto& [name, timer] : m_timers)
        timer->stop();
    hide();
    deleteLater();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The window goes away only when the window object unloads (its unload handler may refuse).
    event->ignore();
    if (!alive() || !m_form.controlBox())
        return;
    QPointer<FormWindow> self(this);
    m_platform.later([self] {
        if (self && self->alive())
            self->m_form.close();
    });
}

} // namespace melodrion
