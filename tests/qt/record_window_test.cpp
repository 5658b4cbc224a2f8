// The record window on real Qt widgets: what the binding shows and what it sends back.
#include "program_fixture.h"

#include "framework/keys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace melodrion;
using namespace melodrion::qttest;

// Drives the record window the way a person would, by keys, clicks and menu actions, and compares
// what the Qt widgets show with the form object behind them and with the files on disk. Each test
// body builds its own RunningProgram, so it starts at entry 1 of a fresh three-entry collection
// and inherits nothing from the case before. Bodies with a twin ending in _data run once per row
// of that table and fetch their columns by name. Boxes block the call that opens them, so their
// answer is set up with whenModal before that call.
class RecordWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsEntryOneWithItsCaption()
    {
        RunningProgram p;
        QMainWindow* w = p.window();
        // QVERIFY leaves the test on failure, so the lines below can use w without a null check of
        // their own.
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // The 1 and the 3 come from the fixture: the program opens on the first of the entries in
        // threeEntries(). A change to that list changes this caption and the field texts below.
        QCOMPARE(w->windowTitle(), QStringLiteral("Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  3"));
        QCOMPARE(p.widget<QLineEdit>("txtEpo")->text(), QStringLiteral("CD-0001 DG"));
        QCOMPARE(p.widget<QLineEdit>("txtOno")->text(), QStringLiteral("Beethoven, Ludwig van"));
        QCOMPARE(p.widget<QLineEdit>("txtTitlos")->text(), QStringLiteral("Symphony No. 5"));
        QCOMPARE(p.widget<QLineEdit>("txtSp")->text(), QStringLiteral("Deutsche Grammophon"));
        // The lookup matches both the object name and the widget class, so this fails if the box
        // exists but is a single-line edit.
        QVERIFY(p.widget<QPlainTextEdit>("txtEkdot"));
        QCOMPARE(p.widget<QLineEdit>("txtOno")->maxLength(), 45);
        QCOMPARE(p.widget<QPushButton>("cmdExit")->text(), QStringLiteral("E&XIT"));
        QCOMPARE(p.widget<QPushButton>("cmdExit")->toolTip(), QStringLiteral("End Melodrion"));
        // The status bar's live panels and the message panel.
        QCOMPARE(w->statusBar()->findChild<QLabel*>(QStringLiteral("panel3"))->text(), QStringLiteral("CAPS"));
        QCOMPARE(w->statusBar()->findChild<QLabel*>(QStringLiteral("panel4"))->text(), QStringLiteral("NUM"));
        // Only the difference is checked: the panel must no longer read DATE, and what it shows
        // instead is left open.
        QVERIFY(w->statusBar()->findChild<QLabel*>(QStringLiteral("panel5"))->text() != QStringLiteral("DATE"));
    }

    void listsKeepTheCoresOrder()
    {
        RunningProgram p;
        auto* combo = p.widget<QComboBox>("Combo1");
        const auto& items = p.form().control("Combo1").items;
        // Comparing the counts first also keeps the loop in range, since a mismatch ends the test
        // before items is indexed.
        QCOMPARE(combo->count(), static_cast<int>(items.size()));
        for (int i = 0; i < combo->count(); ++i)
            QCOMPARE(combo->itemText(i), utf8(codepage::toUtf8(items[static_cast<size_t>(i)])));
        QVERIFY(combo->isEditable());
        // An editable combo box can show a text that is none of its items, so the heading is
        // checked apart from the list.
        QCOMPARE(combo->currentText(), QStringLiteral("COMPOSERS"));
    }

    // The window's twips are outer sizes: the shrunk view ends below the button row, the
    // expanded one shows the lookup lists, the wide one the cover panel.
    void viewsShowWhatTheirSizeHolds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("listsShown");
        QTest::addColumn<bool>("coverShown");
        QTest::newRow("shrunk") << 11250 << 5500 << false << false;
        QTest::newRow("expanded") << 11250 << 9200 << true << false;
        // Fifty twips narrower than the row above, with the same result expected: the small
        // difference must push none of the checked buttons and lists over the edge.
        QTest::newRow("narrow expanded") << 11200 << 9200 << true << false;
        QTest::newRow("wide") << 15000 << 5500 << false << true;
        QTest::newRow("wide expanded") << 15000 << 9200 << true << true;
    }
    void viewsShowWhatTheirSizeHolds()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, listsShown);
        QFETCH(bool, coverShown);
        RunningProgram p;
        // A change made directly on the form object goes through platform().run, as the fixture
        // does with startProgram. It has to come before the client area is measured below.
        p.platform().run([&] { p.form().setSize(width, height); });
        QWidget* client = p.window()->centralWidget();
        // Geometry is compared instead of isVisible(), because Qt still calls a child visible when
        // it lies beyond its parent's edge. A control's geometry is relative to its parent, so it
        // can be held against this rectangle, which starts at 0,0.
        const QRect area = client->rect();
        const auto within = [&](const char* name) { return area.contains(p.widget<QWidget>(name)->geometry()); };
        QVERIFY(within("cmdExit"));
        QVERIFY(within("Command5"));
        QVERIFY(within("CmdLast"));
        // The comparison works both ways: in an expanded view each control must lie wholly inside,
        // in a shrunk one it must not. A control cut by the edge also counts as not inside, which
        // is why the shrunk view gets a further check below.
        for (const char* name : {"cmdPaste", "cmdNew", "Combo1", "Combo2", "Combo9", "Command2", "Command9"})
            QVERIFY2(within(name) == listsShown, name);
        // Nothing of the edit row peeks into the shrunk view.
        if (!listsShown)
            QVERIFY(p.widget<QWidget>("cmdPaste")->geometry().top() >= area.bottom());
        // The cover panel runs down past the shrunk view's edge; across, it is all in or all out.
        for (const char* name : {"Image2", "Label19", "Label20"}) {
            const QRect r = p.widget<QWidget>(name)->geometry();
            // QRect::right() is the last column inside the rectangle: for an area 750 pixels wide
            // it is 749, so a control starting at 750 is the first that lies wholly outside. Only
            // the horizontal edges are compared.
            if (coverShown)
                QVERIFY2(r.right() <= area.right(), name);
            else
                QVERIFY2(r.left() > area.right(), name);
        }
    }

    // Each menu shortcut reaches its item through the window object, once; Qt's shortcut of the
    // item stands only inside its open menu and otherwise just shows the key.
    void menuShortcutsReachTheirItems_data()
    {
        // Key and modifiers travel as plain ints and are cast back to their Qt types in the body.
        // The types named here must match those given to QFETCH.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("runs");
        QTest::newRow("F3 Save") << int(Qt::Key_F3) << int(Qt::NoModifier) << "mnuSave" << true;
        QTest::newRow("Shift+Del Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "mnuDelete" << true;
        QTest::newRow("Ctrl+Shift+F6 ID+Composer")
            << int(Qt::Key_F6) << int(Qt::ControlModifier | Qt::ShiftModifier) << "mnuIDComposer" << true;
        QTest::newRow("Ctrl+R Print Collection") << int(Qt::Key_R) << int(Qt::ControlModifier) << "mnuPrintCollection"
                                                 << true;
        // For a disabled item the handler must not run, but the checks after the count still
        // apply: its action exists and shows its key.
        QTest::newRow("Ctrl+G disabled Cover Image") << int(Qt::Key_G) << int(Qt::ControlModifier) << "mnuCoverImage"
                                                     << false;
    }
    void menuShortcutsReachTheirItems()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, item);
        QFETCH(bool, runs);
        RunningProgram p;
        int ran = 0;
        p.form().onClick(item.toStdString(), [&] { ++ran; });
        // Typed with the focus in a text box, as a person would.
        p.widget<QLineEdit>("txtOno")->setFocus();
        // The key is sent to the window itself, not to the focused box. The exact count matters: 0
        // would mean the key was lost, 2 that both Qt's shortcut and the program's routing ran the
        // item.
        QTest::keyClick(p.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ran, runs ? 1 : 0);

        auto* action = p.window()->menuBar()->findChild<QAction*>(item);
        QVERIFY(action);
        // The menu shows the key as the item's own (a screen reader tells it apart from the
        // name), and it still runs the command once: the program's routing, not Qt's.
        const std::string shortcut = p.form().menu(item.toStdString()).shortcut;
        // PortableText gives the same spelling on every platform and in every language, so it can
        // be compared with the shortcut text the form keeps.
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), QString::fromStdString(shortcut));
        QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
        // Qt reads what follows a tab in an action's text as its shortcut column. A key written
        // there would be part of the text and not the action's own shortcut.
        QVERIFY(!action->text().contains(QLatin1Char('\t')));
    }

    // Alt and a button's access letter press the button through the window object; Alt and a
    // menu's letter, which no button takes, open that menu.
    void accessLettersPressTheirButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Alt+S SAVE OPUS") << int(Qt::Key_S) << "cmdCorrect";
        QTest::newRow("Alt+Y IDENTITY") << int(Qt::Key_Y) << "cmdFindISBN";
        QTest::newRow("Alt+U OPUS #") << int(Qt::Key_U) << "cmdFindcode";
    }
    void accessLettersPressTheirButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        RunningProgram p;
        int ran = 0;
        p.form().onClick(button.toStdString(), [&] { ++ran; });
        QTest::keyClick(p.window(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(ran, 1);
    }

    void enterPressesTheFocusedButton()
    {
        RunningProgram p;
        int ran = 0;
        p.form().onClick("cmdFindcode", [&] { ++ran; });
        auto* button = p.widget<QPushButton>("cmdFindcode");
        button->setFocus();
        // By default a push button outside a dialog has autoDefault off and is pressed by Space,
        // not Enter, so this press must not be taken as something Qt gives for nothing.
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(ran, 1);
    }

    // Keys the window object does not take reach the menu bar: a menu's access letter with Alt
    // opens that menu, F10 the first one.
    void menuBarKeysOpenTheMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+D Find") << int(Qt::Key_D) << int(Qt::AltModifier) << "mnuFind";
        QTest::newRow("Alt+W View") << int(Qt::Key_W) << int(Qt::AltModifier) << "mnuView";
        QTest::newRow("F10 File") << int(Qt::Key_F10) << int(Qt::NoModifier) << "mnuFile";
    }
    void menuBarKeysOpenTheMenus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        RunningProgram p;
        QTest::keyClick(p.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // activeAction() is null while no menu is open or highlighted, hence the check before its
        // name is read. The name compared is that of the menu's action in the bar.
        QAction* active = p.window()->menuBar()->activeAction();
        QVERIFY(active);
        QCOMPARE(active->objectName(), menu);
    }

    void menuItemsClickThroughTheObject()
    {
        RunningProgram p;
        int ran = 0;
        p.form().onClick("mnuNext", [&] { ++ran; });
        // trigger() runs the action without opening its menu, and does nothing on a disabled one,
        // so mnuNext has to be enabled in the starting state.
        p.window()->menuBar()->findChild<QAction*>(QStringLiteral("mnuNext"))->trigger();
        QCOMPARE(ran, 1);
    }

    void typingReachesTheBoxes()
    {
        RunningProgram p;
        auto* box = p.widget<QLineEdit>("txtTitlos");
        box->clear();
        // Plain letters pass through the window object's key handling untaken.
        typeText(box, QStringLiteral("Ode No 7 Ωδή"));
        QCOMPARE(box->text(), QStringLiteral("Ode No 7 Ωδή"));
        // The form object holds its texts in the program's code page, so the expected text is
        // converted before comparing. Together with the line above this shows that widget and form
        // object agree.
        QCOMPARE(p.form().text("txtTitlos"), codepage::fromUtf8("Ode No 7 Ωδή"));
    }

    void aPickFillsTheOrchestraAndSavesTheEntry()
    {
        RunningProgram p;
        auto* combo = p.widget<QComboBox>("Combo4");
        const int index = combo->findText(QStringLiteral("Berliner Philharmoniker"));
        // findText gives -1 for a missing name; the test then stops here and does not go on to
        // click on an invalid index.
        QVERIFY(index >= 0);
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The popup has to be on screen before its rows are measured. QTRY_VERIFY keeps the event
        // loop running until it is, or fails after a timeout.
        QTRY_VERIFY(view->isVisible());
        const QRect cell = view->visualRect(view->model()->index(index, 0));
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the view around it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(p.widget<QLineEdit>("txtAlloi")->text(), QStringLiteral("Berliner Philharmoniker"));
        // entry(1) reads the record file from disk, so the pick alone must have saved the entry;
        // no save button is pressed.
        QCOMPARE(p.entry(1).shown(Field::Orchestra), std::string("Berliner Philharmoniker"));
        // The list's selection is cleared after the pick.
        QCOMPARE(combo->currentText(), QString());
    }

    void altXSavesTheEntryAndEnds()
    {
        RunningProgram p;
        auto* box = p.widget<QLineEdit>("txtOno");
        box->setFocus();
        // With the whole text selected, the first typed letter replaces it. Otherwise the new name
        // would be mixed with the composer already in the box.
        box->selectAll();
        typeText(box, QStringLiteral("Σκαλκώτας"));
        QTest::keyClick(p.window(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(p.app().ended());
        // The window is gone once the program has ended, while the fixture still owns the
        // application object, which is why ended() can be asked.
        QVERIFY(!p.window());
        QCOMPARE(p.entry(1).shown(Field::Composer), codepage::fromUtf8("Σκαλκώτας"));
    }

    // With the Greek keyboard layout the X key arrives as Chi; Alt+X is still Exit.
    void altXWorksWithTheGreekLayout()
    {
        RunningProgram p;
        auto* box = p.widget<QLineEdit>("txtOno");
        box->setFocus();
        box->selectAll();
        typeText(box, QStringLiteral("typed"));
        // The key code is the capital Chi and the text the small one; neither is Qt::Key_X. Only
        // the press is sent, so the exit must happen on the press without waiting for a release.
        QTest::sendKeyEvent(QTest::Press, p.window(), Qt::Key(0x03A7), QStringLiteral("\u03C7"), Qt::AltModifier);
        QVERIFY(p.app().ended());
        QCOMPARE(p.entry(1).shown(Field::Composer), std::string("typed"));
    }

    void theCloseBoxUnloadsWithoutSaving()
    {
        RunningProgram p;
        typeText(p.widget<QLineEdit>("txtSp"), QStringLiteral(" typed"));
        // The pointer is taken for the close() call alone. Afterwards the window is looked up
        // again by name, as the old pointer may no longer be valid.
        QMainWindow* w = p.window();
        w->close();
        QVERIFY(p.app().ended());
        QVERIFY(!p.window());
        QCOMPARE(p.entry(1).shown(Field::Cover), std::string("Deutsche Grammophon"));
    }

    void addShowsItsMessageAndAddsTheName()
    {
        RunningProgram p;
        auto* combo = p.widget<QComboBox>("Combo1");
        combo->lineEdit()->clear();
        typeText(combo->lineEdit(), QStringLiteral("Σκαλκώτας"));
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Must be set up before the click on Command1, which does not return until the box is
        // closed. The poll then fires inside the box's own loop, so the locals captured by
        // reference are still alive.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // Closing the box ends its loop and lets the click on Command1 return; the copies
            // taken above are what the checks use, as the box itself may be gone by then.
            box->button(QMessageBox::Ok)->click();
        });
        p.widget<QPushButton>("Command1")->click();
        QCOMPARE(text, QStringLiteral("Composer <Σκαλκώτας> has been added to the list"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, 1);
        QVERIFY(combo->findText(QStringLiteral("Σκαλκώτας")) >= 0);
        const std::string file = p.fileBytes("Composers.txt");
        const std::string line = codepage::fromUtf8("Σκαλκώτας") + "\r\n";
        // Only the end of the file is compared, so the new name must be its last line and end in
        // CR LF. The size test comes first because the subtraction would wrap round on a shorter
        // file.
        QVERIFY(file.size() >= line.size() && file.compare(file.size() - line.size(), line.size(), line) == 0);
    }

    // A handler's flood of captions and status texts: the window ends showing the last ones.
    void aLongLoopEndsShowingItsFinalCaption()
    {
        RunningProgram p;
        Form& form = p.form();
        form.onClick("cmdFindISBN", [&] {
            for (int i = 1; i <= 20000; ++i) {
                form.setCaption("Searching " + std::to_string(i));
                form.setStatus(2, "Entry " + std::to_string(i));
            }
        });
        p.widget<QPushButton>("cmdFindISBN")->click();
        // No events are processed between the click and this check, so the last caption must be in
        // place when the handler's click returns, not at some later repaint.
        QCOMPARE(p.window()->windowTitle(), QStringLiteral("Searching 20000"));
        QCOMPARE(p.window()->statusBar()->findChild<QLabel*>(QStringLiteral("panel2"))->text(),
                 QStringLiteral("Entry 20000"));
    }

    void messageBoxesCarryTheirButtonsAndDefault_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("secondDefault");
        QTest::addColumn<int>("expectedDefault");
        // The button pressed differs from the default in each row but the first, so an answer
        // taken from the default by mistake would show. In "YesNo second" the default is No, the
        // press Yes and the answer expected Yes.
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(MsgButtons::OK) << false << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                            << int(MsgResult::OK);
        QTest::newRow("OKCancel") << int(MsgButtons::OKCancel) << false << int(QMessageBox::Ok)
                                  << int(QMessageBox::Cancel) << int(MsgResult::Cancel);
        QTest::newRow("YesNo second") << int(MsgButtons::YesNo) << true << int(QMessageBox::No)
                                      << int(QMessageBox::Yes) << int(MsgResult::Yes);
        QTest::newRow("YesNoCancel") << int(MsgButtons::YesNoCancel) << false << int(QMessageBox::Yes)
                                     << int(QMessageBox::No) << int(MsgResult::No);
        QTest::newRow("YesNoCancel second") << int(MsgButtons::YesNoCancel) << true << int(QMessageBox::No)
                                            << int(QMessageBox::Cancel) << int(MsgResult::Cancel);
    }
    void messageBoxesCarryTheirButtonsAndDefault()
    {
        QFETCH(int, buttons);
        QFETCH(bool, secondDefault);
        QFETCH(int, expectedDefault);
        QFETCH(int, press);
        QFETCH(int, answer);
        RunningProgram p;
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int defaultButton = 0;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            // A box without a default button gives 0, which is the expected value of no row and so
            // fails the comparison below.
            defaultButton = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
            box->button(QMessageBox::StandardButton(press))->click();
        });
        const MsgResult result = p.platform().showMessage(codepage::fromUtf8("Ερώτηση\r\nline two"),
                                                          MsgButtons(buttons), MsgIcon::Question, "Melodrion 5.0x64",
                                                          secondDefault);
        QCOMPARE(int(result), answer);
        QCOMPARE(defaultButton, expectedDefault);
        // The message went in with CR LF between its lines, and the box must show it with a plain
        // line feed.
        QCOMPARE(text, QStringLiteral("Ερώτηση\nline two"));
        QCOMPARE(title, QStringLiteral("Melodrion 5.0x64"));
        QCOMPARE(icon, QMessageBox::Question);
    }

    void theInputBoxGivesTheTypedTextOrNothing()
    {
        RunningProgram p;
        const auto ask = [&](bool accept) {
            // Set up anew for each call, because the poll ends after the first box it finds.
            // accept is captured by value, as the callback lives on in the timer.
            whenModal([accept](QWidget* modal) {
                auto* edit = modal->findChild<QLineEdit*>();
                typeText(edit, QStringLiteral("Κάλλας"));
                QTest::keyClick(edit, accept ? Qt::Key_Return : Qt::Key_Escape);
            });
            return p.platform().askText("Find Composer:", "Melodrion 5.0x64");
        };
        QCOMPARE(ask(true), codepage::fromUtf8("Κάλλας"));
        // The name is typed in this run too, so Escape must discard a text that was really there,
        // not just return an empty box.
        QCOMPARE(ask(false), std::string());
    }
};

// Supplies main, which picks the platform before QApplication is built, since Qt reads that
// setting then. The moc file is included after the class because a Q_OBJECT class defined in a
// source file needs its generated code in the same unit.
MELODRION_QT_TEST_MAIN(RecordWindowTest)
#include "record_window_test.moc"
