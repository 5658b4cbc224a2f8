#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace melodrion {

// The desktop's help viewer: one window that shows a help file. A help file is an HTML text in
// UTF-8; its contents page is the place named by the anchor "contents" (the top when it has
// none). A file that cannot be read is reported in the viewer itself.
class HelpViewer : public QWidget {
public:
    HelpViewer();

    // Shows the file at its contents page and brings the viewer to the front. A viewer that is
    // not on screen yet opens centred over `asking`, the window the person asked from (if any),
    // within the screen.
    void openContents(const QString& hostPath, const QWidget* asking = nullptr);

    QTextBrowser* browser() const { return m_browser; }

private:
    void goToContents();

    QTextBrowser* m_browser = nullptr;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QString m_file;
};

} // namespace melodrion
