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

class DrawingWidget : public QWidget {
public:
    explicit DrawingWidget(const std::vector<QString>& lines) : m_lines(lines)
    {
        setObjectName(QStringLiteral("drawingArea"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(drawingAreaFont());
        setProperty("linePitch", DrawingLinePitch);
        setProperty("leftMargin", LeftMargin);
        m_metrics.emplace(font());
    }

    // The lines changed: the drawing is as wide as its widest text line and as tall as its lines.
    void linesChanged(size_t firstNew)
    {
        if (firstNew == 0)
            m_textWidth = 0;
        for (size_t i = firstNew; i < m_lines.size(); ++i) {
            const QString& line = m_lines[i];
            if (isRule(line))
                continue;
            qsizetype end = line.size();
            while (end > 0 && line[end - 1] == QLatin1Char(' '))
                --end;
            m_textWidth = std::max(m_textWidth, m_metrics->horizontalAdvance(line.left(end)));
        }
        // The last line's rule is drawn just below its baseline, at the foot of the line.
        const int height = m_lines.empty() ? 0 : static_cast<int>(m_lines.size()) * DrawingLinePitch + 2;
        setMinimumSize(LeftMargin + static_cast<int>(std::ceil(m_textWidth)), height);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const int ascent = static_cast<int>(std::ceil(m_metrics->ascent()));
        const int first = std::max(0, event->rect().top() / DrawingLinePitch);
        const int last = std::min<int>(static_cast<int>(m_lines.size()), event->rect().bottom() / DrawingLinePitch + 1);
        for (int i = first; i < last; ++i)
            p.drawText(LeftMargin, i * DrawingLinePitch + ascent, m_lines[static_cast<size_t>(i)]);
    }

private:
    const std::vector<QString>& m_lines;
    std::optional<QFontMetricsF> m_metrics;
    qreal m_textWidth = 0;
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
            m_scroll->setWidget(m_widget);
            auto* layout = new QVBoxLayout(client);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_scroll);
            m_scroll->show();
            firstNew = 0;
        }
        m_scroll->raise();
        m_widget->linesChanged(firstNew);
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
