// The drawing areas of the windows on the desktop: the finished lines, painted in a fixed-pitch
// font one below the other over the window's client area, until the area is cleared. When the
// lines need more room than the area has, the area scrolls.
#include "qt_platform.h"

#include "form_window.h"
#include "framework/codepage.h"
#include "qt_fonts.h"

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

// The lines of a page of the largest entries: eight entries of seven lines, the Soloists field
// over the three lines its box shows.
constexpr int LargestPageLines = 8 * 7;

class DrawingWidget : public QWidget {
public:
    explicit DrawingWidget(const std::vector<QString>& lines) : m_lines(lines)
    {
        setObjectName(QStringLiteral("drawingArea"));
        setAccessibleName(QStringLiteral("Search results"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("leftMargin", LeftMargin);
        zoomTo(1.0);
    }

    int pitch() const { return m_pitch; }

    // The room the lines take at a zoom, as wide as the widest and as tall as all of them or a page
    // of the largest entries, whichever is more: the window shows that much whole.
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
        const int lines = std::max<int>(static_cast<int>(m_lines.size()), LargestPageLines);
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
    std::optional<QFontMetricsF> m_metrics;
    qreal m_textWidth = 0;
    double m_zoom = 1.0;
    int m_pitch = DrawingLinePitch;
};

class QtDrawingArea : public DrawingArea {
public:
    explicit QtDrawingArea(std::function<QWidget*()> client) : m_client(std::move(client)) {}

    void clear() override
    {
        m_lines.clear();
        m_y = 0;
        refresh(0);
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
            m_widget = new DrawingWidget(m_lines);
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
