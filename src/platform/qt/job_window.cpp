#include "job_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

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
        QStringList words = QProcess::splitCommand(line);
        if (!words.isEmpty())
            commands << words;
    }
    auto* w = new JobWindow(QFileInfo(jobFile).fileName(), std::move(commands), workingDirectory);
    w->show();
    w->raise();
    w->activateWindow();
    QTimer::singleShot(0, w, [w] { w->next(); });
    return w;
}

JobWindow::JobWindow(const QString& name, QList<QStringList> commands, QString workingDirectory)
    : m_commands(std::move(commands)), m_dir(std::move(workingDirectory))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("jobWindow"));
    setWindowTitle(QStringLiteral("Melodrion 5.0x64 - ") + name);
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("jobOutput"));
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: #d0d0d0; }"));
    m_state = new QLabel(tr("Running %1 ...").arg(name), this);
    m_state->setObjectName(QStringLiteral("jobState"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setEnabled(false);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(m_text);
    layout->addWidget(m_state);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    resize(720, 360);
}

void JobWindow::append(const QString& text)
{
    m_output += text;
    m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(text);
    m_text->ensureCursorVisible();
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
        m_state->setText(tr("The job has ended."));
        emit finished(status);
        close();
        return;
    }
    m_state->setText(tr("The job FAILED with exit status %1. Close this window when you have read it.").arg(status));
    emit finished(status);
}

void JobWindow::closeEvent(QCloseEvent* event)
{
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
    return found.isEmpty() ? name : found;
}

} // namespace melodrion
