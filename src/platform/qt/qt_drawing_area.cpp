// The drawing areas of the windows on the desktop: the finished lines, painted in a fixed-pitch
// font one below the other over the window's client area, until the area is cleared. When the
// lines need more room than the area has, the area scrolls.
#include "qt_platform.h"

#include "form_window.h"
#include "framework/codepage.h"
#include "qt_fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace melodrion {

namespace {

constexpr int LeftMargin = 2;

// A line of nothing but "_" is a rule: it is drawn as far as the area reaches and never makes
// the drawing wider.
bool isRule(const QString& line)
{
    return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) { return c == QLatin1Char('_'); });
}

// A row of a drawing as a screen reader gets it: its fields, and the lines it takes.
struct PageRow {
    std::vector<std::pair<QString, QString>> fields;
    int firstLine = 0, lines = 0;
    // "Opus No 9", the first field, by which the row goes.
    QString key() const { return fields.empty() ? QString() : fields.front().first + QLatin1Char(' ') + fields.front().second; }
    QString spoken() const
    {
        QStringList parts;
        for (size_t i = 1; i < fields.size(); ++i)
            if (!fields[i].second.isEmpty())
                parts << fields[i].second;
        return key() + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
};

class DrawingWidget : public QWidget {
public:
    DrawingWidget(const std::vector<QString>& lines, const std::vector<PageRow>& rows) : m_lines(lines), m_rows(rows)
    {
        setObjectName(QStringLiteral("drawingArea"));
        setAccessibleName(QStringLiteral("Search results"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("leftMargin", LeftMargin);
        zoomTo(1.0);
    }

    int pitch() const { return m_pitch; }
    const std::vector<PageRow>& rows() const { return m_rows; }
    // Grows with every change of the rows.
    unsigned rowsVersion() const { return m_rowsVersion; }
    void rowsChanged()
    {
        ++m_rowsVersion;
        // What a screen reader is told of the page, and what a question over it says it asks about.
        QStringList keys;
        for (const PageRow& row : m_rows)
            keys << row.key();
        setProperty("pageRows", keys.join(QStringLiteral("; ")));
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&changed);
        }
    }

    // The room the lines take at a zoom, as wide as the widest and as tall as all of them: the
    // window shows that much whole (growing, or zooming out, as a page's lines come).
    QSize pageSizeAt(double zoom) const
    {
        qreal width = m_textWidth;
        if (zoom != m_zoom) {
            const QFontMetricsF metrics(fontAt(zoom));
            width = 0;
            for (const QString& line : m_lines)
                if (!isRule(line))
                    width = std::max(width, metrics.horizontalAdvance(trimmed(line)));
        }
        const int lines = static_cast<int>(m_lines.size());
        // A pixel or two to spare, so that rounding never brings a scroll bar.
        return {LeftMargin + static_cast<int>(std::ceil(width)) + 2, lines * pitchAt(zoom) + 2};
    }

    // The window's zoom: the font and the line pitch follow it.
    void zoomTo(double zoom)
    {
        if (m_metrics && zoom == m_zoom)
            return;
        m_zoom = zoom;
        setFont(fontAt(zoom));
        m_pitch = pitchAt(zoom);
        setProperty("linePitch", m_pitch);
        m_metrics.emplace(font());
        linesChanged(0);
    }

    // The lines changed: the drawing is as wide as its widest text line and as tall as its lines.
    void linesChanged(size_t firstNew)
    {
        if (firstNew == 0)
            m_textWidth = 0;
        for (size_t i = firstNew; i < m_lines.size(); ++i) {
            const QString& line = m_lines[i];
            if (!isRule(line))
                m_textWidth = std::max(m_textWidth, m_metrics->horizontalAdvance(trimmed(line)));
        }
        // The last line's rule is drawn just below its baseline, at the foot of the line.
        const int height = m_lines.empty() ? 0 : static_cast<int>(m_lines.size()) * m_pitch + 2;
        setMinimumSize(LeftMargin + static_cast<int>(std::ceil(m_textWidth)), height);
        update();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == ZoomChangedEvent) {
            if (auto* w = dynamic_cast<FormWindow*>(window()))
                zoomTo(w->zoom());
            return true;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const int ascent = static_cast<int>(std::ceil(m_metrics->ascent()));
        const int first = std::max(0, event->rect().top() / m_pitch);
        const int last = std::min<int>(static_cast<int>(m_lines.size()), event->rect().bottom() / m_pitch + 1);
        for (int i = first; i < last; ++i)
            p.drawText(LeftMargin, i * m_pitch + ascent, m_lines[static_cast<size_t>(i)]);
    }

private:
    static QFont fontAt(double zoom)
    {
        QFont f = drawingAreaFont();
        if (zoom != 1.0)
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * zoom))));
        return f;
    }
    static int pitchAt(double zoom) { return std::max(1, static_cast<int>(std::lround(DrawingLinePitch * zoom))); }
    static QString trimmed(const QString& line)
    {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        return line.left(end);
    }

    const std::vector<QString>& m_lines;
    const std::vector<PageRow>& m_rows;
    unsigned m_rowsVersion = 0;
    std::optional<QFontMetricsF> m_metrics;
    qreal m_textWidth = 0;
    double m_zoom = 1.0;
    int m_pitch = DrawingLinePitch;
};


// A field of a row: a text of its own, read as "Composer: Beethoven, Ludwig van".
class FieldAccessible : public QAccessibleInterface {
public:
    FieldAccessible(QAccessibleInterface* row, QString name, QString text)
        : m_row(row), m_name(std::move(name)), m_text(std::move(text))
    {
    }
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_row->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_row; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_name + QStringLiteral(": ") + m_text;
        if (t == QAccessible::Value)
            return m_text;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_row->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

private:
    QAccessibleInterface* m_row;
    QString m_name, m_text;
};

// A row of the page: an item of its list, its fields its children.
class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(QAccessibleInterface* page, const DrawingWidget* widget, size_t index)
        : m_page(page), m_widget(widget), m_index(index)
    {
        const PageRow& row = widget->rows()[index];
        m_name = row.spoken();
        m_firstLine = row.firstLine;
        m_lines = row.lines;
        for (const auto& [name, text] : row.fields)
            m_fields.push_back(QAccessible::registerAccessibleInterface(new FieldAccessible(this, name, text)));
    }
    ~RowAccessible() override
    {
        for (QAccessible::Id id : m_fields)
            QAccessible::deleteAccessibleInterface(id);
    }
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_page->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_page; }
    QAccessibleInterface* child(int i) const override
    {
        return i >= 0 && i < childCount() ? QAccessible::accessibleInterface(m_fields[static_cast<size_t>(i)]) : nullptr;
    }
    int childCount() const override { return static_cast<int>(m_fields.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (QAccessible::accessibleInterface(m_fields[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_name : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const int pitch = m_widget->pitch();
        const QRect local(0, m_firstLine * pitch, m_widget->width(), m_lines * pitch);
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        const QRect seen = m_widget->visibleRegion().boundingRect();
        const int pitch = m_widget->pitch();
        s.invisible = !seen.intersects(QRect(0, m_firstLine * pitch, m_widget->width(), m_lines * pitch));
        s.offscreen = s.invisible;
        return s;
    }

private:
    QAccessibleInterface* m_page;
    const DrawingWidget* m_widget;
    size_t m_index;
    QString m_name;
    int m_firstLine = 0, m_lines = 0;
    std::vector<QAccessible::Id> m_fields;
};

// The drawing as a list whose items are its rows (the entries of a page), kept in step with them.
class PageAccessible : public QAccessibleWidget {
public:
    explicit PageAccessible(DrawingWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}
    ~PageAccessible() override { dropRows(); }

    int childCount() const override
    {
        follow();
        return static_cast<int>(m_rows.size());
    }
    QAccessibleInterface* child(int i) const override
    {
        follow();
        return i >= 0 && i < static_cast<int>(m_rows.size()) ? QAccessible::accessibleInterface(m_rows[static_cast<size_t>(i)])
                                                             : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        follow();
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (QAccessible::accessibleInterface(m_rows[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        follow();
        for (QAccessible::Id id : m_rows)
            if (QAccessibleInterface* row = QAccessible::accessibleInterface(id); row && row->rect().contains(x, y))
                return row;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            follow();
            return m_rows.empty() ? QString() : QStringLiteral("%1 entries: %2").arg(m_rows.size()).arg(page()->property("pageRows").toString());
        }
        return QAccessibleWidget::text(t);
    }

private:
    const DrawingWidget* page() const { return static_cast<const DrawingWidget*>(widget()); }
    // The interfaces are made anew when the rows changed since they were last made.
    void follow() const
    {
        if (m_version == page()->rowsVersion() && m_made)
            return;
        auto* self = const_cast<PageAccessible*>(this);
        self->dropRows();
        for (size_t i = 0; i < page()->rows().size(); ++i)
            self->m_rows.push_back(QAccessible::registerAccessibleInterface(new RowAccessible(self, page(), i)));
        self->m_version = page()->rowsVersion();
        self->m_made = true;
    }
    void dropRows()
    {
        for (QAccessible::Id id : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    std::vector<QAccessible::Id> m_rows;
    unsigned m_version = 0;
    bool m_made = false;
};

QAccessibleInterface* pageAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("melodrion::DrawingWidget") || object->objectName() == QLatin1String("drawingArea"))
        if (auto* widget = dynamic_cast<DrawingWidget*>(object))
            return new PageAccessible(widget);
    return nullptr;
}

class QtDrawingArea : public DrawingArea {
public:
    explicit QtDrawingArea(std::function<QWidget*()> client) : m_client(std::move(client))
    {
        static const bool installed = [] {
            QAccessible::installFactory(pageAccessible);
            return true;
        }();
        (void)installed;
    }

    void clear() override
    {
        m_lines.clear();
        m_rows.clear();
        m_rowStart = 0;
        m_y = 0;
        refresh(0);
        if (m_widget && m_scroll)
            m_widget->rowsChanged();
    }
    bool keepsRows() const override { return true; }
    void describeRow(std::vector<RowField> fields) override
    {
        PageRow row;
        for (auto& f : fields) {
            QString text = QString::fromStdString(codepage::toUtf8(f.text)).trimmed();
            text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
            text.replace(QLatin1Char('\n'), QStringLiteral(", "));
            row.fields.emplace_back(QString::fromStdString(codepage::toUtf8(f.name)), text.simplified());
        }
        row.firstLine = static_cast<int>(m_rowStart);
        row.lines = static_cast<int>(m_lines.size() - m_rowStart);
        m_rowStart = m_lines.size();
        m_rows.push_back(std::move(row));
        if (m_widget && m_scroll)
            m_widget->rowsChanged();
    }
    void setFont(const std::string&, double) override {}
    void setForeColor(Rgb) override {}
    void setCurrentY(int twips) override { m_y = twips; }
    int currentY() const override { return m_y; }

protected:
    void emitLine(const std::string& line) override
    {
        m_lines.push_back(QString::fromStdString(codepage::toUtf8(line)));
        m_y += 195;
        refresh(m_lines.size() - 1);
    }

private:
    // The lines are the area's; the widget that shows them belongs to the window on screen now,
    // which is a new one after every load. It fills the client area and grows with the window.
    void refresh(size_t firstNew)
    {
        QWidget* client = m_client();
        if (!client)
            return;
        if (!m_scroll || m_scroll->parentWidget() != client) {
            m_scroll = new QScrollArea(client);
            m_scroll->setObjectName(QStringLiteral("drawingScroll"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setWidgetResizable(true);
            m_scroll->setFocusPolicy(Qt::NoFocus);
            m_scroll->viewport()->setBackgroundRole(QPalette::Window);
            m_widget = new DrawingWidget(m_lines, m_rows);
            if (auto* w = dynamic_cast<FormWindow*>(client->window())) {
                m_widget->zoomTo(w->zoom());
                QPointer<DrawingWidget> page(m_widget);
                w->setContentMeasure([page](double zoom) { return page ? page->pageSizeAt(zoom) : QSize(); });
            }
            m_scroll->setWidget(m_widget);
            auto* layout = new QVBoxLayout(client);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_scroll);
            m_scroll->show();
            m_widget->rowsChanged();
            firstNew = 0;
        }
        m_scroll->raise();
        m_widget->linesChanged(firstNew);
        // The window opens, and grows or zooms out within the screen, large enough for the whole
        // page: every "Opus No =" of it is in view before the page's question is answered.
        if (auto* w = dynamic_cast<FormWindow*>(client->window()))
            w->contentChanged();
    }

    std::function<QWidget*()> m_client;
    std::vector<QString> m_lines;
    std::vector<PageRow> m_rows;
    size_t m_rowStart = 0; // the first line of the next row
    QPointer<QScrollArea> m_scroll;
    DrawingWidget* m_widget = nullptr;
    int m_y = 0;
};

} // namespace

DrawingArea& QtPlatform::drawingArea(Form& form)
{
    auto& area = m_drawingAreas[&form];
    if (!area)
        area = std::make_unique<QtDrawingArea>([this, &form]() -> QWidget* {
            FormWindow* w = windowOf(form);
            return w ? w->findChild<QWidget*>(QStringLiteral("client")) : nullptr;
        });
    return *area;
}

} // namespace melodrion
