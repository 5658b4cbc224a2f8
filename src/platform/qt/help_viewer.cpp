/*
 * Shows an HTML help file in a text browser, with buttons for its contents page and for going
 * back. openContents places and raises the window and stores the file's path; goToContents turns
 * that path into a URL with an anchor, so the path must be set first. Loading a page makes the
 * browser signal a source change, and the handler connected in the constructor then sets the
 * window title.
 */
#include "help_viewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace melodrion {

HelpViewer::HelpViewer() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("helpViewer"));
    resize(640, 560);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setAccessibleName(QStringLiteral("Help text"));
    m_browser->setOpenExternalLinks(false);
    m_contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_back->setObjectName(QStringLiteral("helpBack"));
    // Disabled until the browser signals that there is a page to go back to.
    m_back->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    // Esc closes the help as it closes a desktop's help window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(m_contents, &QPushButton::clicked, this, [this] { goToContents(); });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QFileInfo(m_file).fileName() : title);
    });
}

void HelpViewer::openContents(const QString& hostPath, const QWidget* asking)
{
    // A viewer already on screen keeps its place.
    if (!isVisible() && asking && asking->isVisible()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(asking->frameGeometry().center());
        if (const QScreen* screen = asking->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one, as std::clamp
            // requires. In an area from 0 to 1919 a viewer 640 wide gets a left edge between 0 and
            // 1279; one wider than the area starts at its left edge.
            frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
            frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
    const QFileInfo info(hostPath);
    m_file = info.absoluteFilePath();
    if (!info.isFile() || !info.isReadable()) {
        m_browser->clearHistory();
        // Set as plain text, so that characters such as & or < in the path show as they are.
        m_browser->setPlainText(QStringLiteral("Cannot find the help file %1.").arg(m_file));
        m_contents->setEnabled(false);
        setWindowTitle(QStringLiteral("Help"));
    } else {
        m_contents->setEnabled(true);
        m_browser->clearHistory();
        goToContents();
    }
    show();
    raise();
    activateWindow();
}

void HelpViewer::goToContents()
{
    QUrl url = QUrl::fromLocalFile(m_file);
    url.setFragment(QStringLiteral("contents"));
    // The same file again is read again: it may have changed since it was shown.
    if (m_browser->source().matches(url, QUrl::RemoveFragment))
        m_browser->reload();
    // For a file that is already the source this just moves to the anchor, so the reload has to
    // come first.
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

} // namespace melodrion
