/*
 * Runs the command lines of a job file one after another as child processes and shows their output
 * in a window. start parses the file into a queue and schedules next, which launches one command
 * and returns; the signals of that process then feed append and lead either to next again or to
 * end, so the window thread does not block. m_ended marks the end of the job: until it is set the
 * window refuses to close, and from then on output no longer overwrites the state line.
 */
#include "job_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDateTime>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace melodrion {

JobWindow* JobWindow::start(const QString& jobFile, const QString& workingDirectory, QString* error)
{
    QFile file(QDir(workingDirectory).filePath(jobFile));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    QList<QStringList> commands;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Double quotes group words, so a line such as copy "my file" gives two words. Empty lists
        // are dropped because next takes the first word without checking.
        QStringList words = QProcess::splitCommand(line);
        if (!words.isEmpty())
            commands << words;
    }
    auto* w = new JobWindow(QFileInfo(jobFile).fileName(), std::move(commands), workingDirectory);
    w->show();
    w->raise();
    w->activateWindow();
    // Deferred to the event loop, so the caller can connect to finished before even an empty job
    // ends.
    QTimer::singleShot(0, w, [w] { w->next(); });
    return w;
}

JobWindow::JobWindow(const QString& name, QList<QStringList> commands, QString workingDirectory)
    : m_commands(std::move(commands)), m_dir(std::move(workingDirectory))
{
    // Closing deletes the window, so a pointer returned by start must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("jobWindow"));
    setWindowTitle(QStringLiteral("Melodrion 5.0x64 - ") + name);
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("jobOutput"));
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("Job output"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: #d0d0d0; }"));
    m_state = new QLabel(tr("Running %1 ...").arg(name), this);
    m_state->setObjectName(QStringLiteral("jobState"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("jobProgress"));
    m_progress->setAccessibleName(QStringLiteral("Job progress"));
    m_progress->setRange(0, 0); // busy until the job tells how far it is
    m_shownAt = QDateTime::currentMSecsSinceEpoch();
    m_close = new QPushButton(tr("Close"), this);
    m_close->setEnabled(false);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addWidget(m_state);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    resize(720, 360);
}

void JobWindow::append(const QString& text)
{
    m_output += text;
    // Text is inserted at the cursor, which a click in the output may have moved, so it goes back
    // to the end first.
    m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(text);
    m_text->ensureCursorVisible();
    showProgress(text);
}

// The last whole line the job wrote stands under the output, and its count of entries written moves
// the bar.
void JobWindow::showProgress(const QString& text)
{
    static const QRegularExpression written(QStringLiteral("Written (\\d+) of (\\d+) entries"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        m_lastLine = line;
        const QRegularExpressionMatch m = written.match(line);
        if (m.hasMatch()) {
            const qint64 done = m.captured(1).toLongLong(), total = m.captured(2).toLongLong();
            m_progress->setRange(0, 1000);
            // The share is scaled to thousandths: 300 of 1200 entries gives 300 * 1000 / 1200 =
            // 250. A total of 0 counts as complete, which also avoids dividing by zero.
            m_progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
        }
    }
    if (!m_ended && !m_lastLine.isEmpty())
        m_state->setText(m_lastLine);
}

void JobWindow::next()
{
    if (m_commands.isEmpty()) {
        end(0);
        return;
    }
    QStringList words = m_commands.takeFirst();
    const QString name = words.takeFirst();
    auto* process = new QProcess(this);
    process->setWorkingDirectory(m_dir);
    process->setProgram(programFor(name));
    process->setArguments(words);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, this,
            [this, process] { append(QString::fromLocal8Bit(process->readAll())); });
    connect(process, &QProcess::finished, this, [this, process, name](int code, QProcess::ExitStatus how) {
        // Output still buffered is taken first, so that m_lastLine is up to date when end writes
        // the state. The process is deleted later because this handler runs inside its own signal.
        append(QString::fromLocal8Bit(process->readAll()));
        process->deleteLater();
        if (how == QProcess::CrashExit) {
            append(tr("%1 was killed\n").arg(name));
            end(255);
        } else if (code != 0) {
            end(code);
        } else {
            next();
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError e) {
        // A process that fails to start emits no finished signal, so the job has to end here. A
        // crash is reported here too, but finished follows it and handles it.
        if (e != QProcess::FailedToStart)
            return;
        append(tr("%1 could not be started: %2\n").arg(name, process->errorString()));
        process->deleteLater();
        end(127);
    });
    process->start();
}

void JobWindow::end(int status)
{
    if (m_ended)
        return;
    m_ended = true;
    m_commands.clear();
    m_close->setEnabled(true);
    if (status == 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(1000);
        m_state->setText(m_lastLine.isEmpty() ? tr("The job has ended.") : tr("The job has ended: %1").arg(m_lastLine));
        emit finished(status);
        const qint64 shown = QDateTime::currentMSecsSinceEpoch() - m_shownAt;
        // The longer of the two waits wins: a job that ends after 400 ms stays another 2100 ms,
        // while one that ran for 10 seconds stays 1500 ms.
        const int stay = static_cast<int>(std::max<qint64>(LingerMs, ShownAtLeastMs - shown));
        QTimer::singleShot(stay, this, [this] { close(); });
        return;
    }
    // Ends the busy display of a job that reported no count; a value already reached stays,
    // showing how far the job got.
    m_progress->setRange(0, 1000);
    m_state->setText(tr("The job FAILED with exit status %1. Close this window when you have read it.").arg(status));
    emit finished(status);
}

void JobWindow::closeEvent(QCloseEvent* event)
{
    // Closing would delete the window and with it the child QProcess, which kills a command that
    // is still running.
    if (!m_ended)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// A bare program name is looked for beside the running program first (our own tools), then on PATH.
QString JobWindow::programFor(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString found = QStandardPaths::findExecutable(name);
    // A name found nowhere is returned unchanged, so that starting it fails and the job ends with
    // status 127 and a message.
    return found.isEmpty() ? name : found;
}

} // namespace melodrion
