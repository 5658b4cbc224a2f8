// The drawing areas of the windows on the desktop: the finished lines, painted in a fixed-pitch
// font one below the other over the window's client area, until the area is cleared.
#include "qt_platform.h"

#include "form_window.h"
#include "platform/codepage.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace melodrion {

namespace {

class DrawingWidget : public QWidget {
public:
    DrawingWidget(QWidget* parent, const std::vector<QString>& lines) : QWidget(parent), m_lines(lines)
    {
        setObjectName(QStringLiteral("drawingArea"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        int y = fm.ascent();
        for (const auto& line : m_lines) {
            if (y - fm.ascent() > height())
                break;
            p.drawText(2, y, line);
            y += fm.height();
        }
    }

private:
    const std::vector<QString>& m_lines;
};

class QtDrawingArea : public DrawingArea {
public:
    explicit QtDrawingArea(std::function<QWidget*()> client) : m_client(std::move(client)) {}

    void clear() override
    {
        m_lines.clear();
        m_y = 0;
        refresh();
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
        refresh();
    }

private:
    // The lines are the area's; the widget that shows them belongs to the window on screen now,
    // which is a new one after every load.
    void refresh()
    {
        QWidget* client = m_client();
        if (!client)
            return;
        if (!m_widget || m_widget->parentWidget() != client) {
            m_widget = new DrawingWidget(client, m_lines);
            m_widget->show();
        }
        m_widget->setGeometry(client->rect());
        m_widget->raise();
        m_widget->update();
    }

    std::function<QWidget*()> m_client;
    std::vector<QString> m_lines;
    QPointer<QWidget> m_widget;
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
