#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QElapsedTimer;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QProcess;
class QPushButton;

namespace melodrion {

// A job file (".bat") of ours run in a window of its own: one command line a line, run one after
// the other in the working directory, each started without a shell, their output shown as it comes.
// Blank lines and lines starting with "#" are skipped. The first command that fails ends the job
// with its exit status (127 when it cannot start, 255 when it was killed). A line "Written N of M
// entries" (as the sort program writes) moves the window's progress bar. The window shows the end;
// after a success it stays a moment with the job's last line, then closes by itself ("the black
// window goes off"); after a failure it stays until closed so that what went wrong can be read.
class JobWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the job file; fails (returns null) when it cannot be read.
    static JobWindow* start(const QString& jobFile, const QString& workingDirectory, QString* error);

    // What the job wrote, its standard output and error mixed as they came, and the end line.
    QString output() const { return m_output; }

    // After a success the window stays this long at least, and in all at least ShownAtLeastMs:
    // the end of a quick job can be read too.
    static constexpr int LingerMs = 1500;
    static constexpr int ShownAtLeastMs = 2500;

signals:
    void finished(int status);

protected:
    // A running job's window stays: the user waits for its end, as the program does.
    void closeEvent(QCloseEvent* event) override;

private:
    JobWindow(const QString& name, QList<QStringList> commands, QString workingDirectory);
    void next();
    void append(const QString& text);
    void showProgress(const QString& text);
    void end(int status);
    static QString programFor(const QString& name);

    QList<QStringList> m_commands;
    QString m_dir;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_state = nullptr;
    QProgressBar* m_progress = nullptr;
    QString m_lastLine;
    qint64 m_shownAt = 0;
    QPushButton* m_close = nullptr;
    QString m_output;
    bool m_ended = false;
};

} // namespace melodrion
