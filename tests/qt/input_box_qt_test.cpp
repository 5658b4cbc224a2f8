// The desktop's input boxes: each is wide enough for its whole title and every line of its
// prompt, within the screen, and has only a close button in its frame. Message boxes show
// their whole titles too, however short their text.
#include "program_fixture.h"

#include "multi/multi_search.h"
#include "search/find_family.h"

#include <QInputDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

struct Question {
    std::string prompt, title;
};

// Every question of the find table: the record window's finds and seeks, then the multi
// window's searches, and a few more of the longest the program asks.
std::vector<Question> questions()
{
    std::vector<Question> all;
    for (const auto& member : findFamily())
        for (const auto& in : member.inputs)
            all.push_back({in.prompt, in.title});
    for (const auto& member : multiFamily())
        for (const auto& in : member.inputs)
            all.push_back({in.prompt, in.title});
    all.push_back({"Find Melodrion Number:", "Melodrion 5.0x64: Find Melodrion Number"});
    all.push_back({"Type the Special Character(s) you used in Identity or\r\n"
                   "Click on <Cancel> to Count the Entire Collection:",
                   "Melodrion 5.0x64"});
    return all;
}

// The width a title needs at the least: its text in a bold face, and the close button beside it.
int titleNeeds(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 24;
}

} // namespace

class InputBoxQtTest : public QObject {
    Q_OBJECT

private slots:
    void everyInputBoxShowsItsWholeTitleAndPrompt()
    {
        RunningProgram p;
        const auto all = questions();
        QVERIFY(all.size() > 40);
        QString longest;
        for (const auto& q : all) {
            const QString title = utf8(codepage::toUtf8(q.title));
            if (title.size() > longest.size())
                longest = title;
            bool seen = false;
            whenModal([&](QWidget* modal) {
                seen = true;
                // The box goes away whatever the checks find.
                const auto close = qScopeGuard([modal] { modal->close(); });
                auto* box = qobject_cast<QInputDialog*>(modal);
                QVERIFY(box);
                const QString context = QStringLiteral("\"%1\": box %2 wide").arg(title).arg(box->width());
                QVERIFY2(box->width() >= titleNeeds(title), qPrintable(context));
                QVERIFY2(box->width() <= box->screen()->availableGeometry().width(), qPrintable(context));
                auto* label = box->findChild<QLabel*>();
                QVERIFY(label);
                for (const QString& line : utf8(codepage::toUtf8(q.prompt)).split(QStringLiteral("\r\n")))
                    QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(line),
                             qPrintable(context + QStringLiteral(", prompt line \"%1\"").arg(line)));
                const Qt::WindowFlags flags = box->windowFlags();
                QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
                QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
                QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
            });
            p.platform().askText(q.prompt, q.title);
            QVERIFY2(seen, q.title.c_str());
        }
        qInfo("longest title: %s", qPrintable(longest));
    }

    void messageBoxesShowTheirWholeTitles()
    {
        RunningProgram p;
        const std::vector<Question> boxes = {
            {"Shall I Export Collection by Composer in Files\r\n'Collection.doc' and 'ShortCollect.doc'?",
             "Melodrion 5.0x64 - Export by Composer"},
            {"Done.", "Melodrion 5.0x64 - Export by Identity"},
            {"?", "Melodrion 5.0x64 - Select Drive/Directory to Save BackUp Files"},
        };
        for (const auto& q : boxes) {
            const QString title = utf8(q.title);
            bool seen = false;
            whenModal([&](QWidget* modal) {
                seen = true;
                const auto close = qScopeGuard([modal] { modal->close(); });
                const QString context = QStringLiteral("\"%1\": box %2 wide").arg(title).arg(modal->width());
                QVERIFY2(modal->width() >= titleNeeds(title), qPrintable(context));
                QVERIFY2(modal->width() <= modal->screen()->availableGeometry().width(), qPrintable(context));
            });
            p.platform().showMessage(q.prompt, MsgButtons::OKCancel, MsgIcon::Question, q.title, false);
            QVERIFY2(seen, q.title.c_str());
        }
    }
};

MELODRION_QT_TEST_MAIN(InputBoxQtTest)
#include "input_box_qt_test.moc"
